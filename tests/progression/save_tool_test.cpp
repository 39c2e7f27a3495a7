// The hexheal-save tool, run as players and developers run it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "hostile_saves.h"
#include "platform/files.h"
#include "progression/save_format.h"
#include "tests/support/temp_folder.h"

using namespace hexheal;

namespace fs = std::filesystem;

namespace {

// Runs the built tool as a child process, so a test sees what a user at a shell sees: the exit
// code, the two output streams and the files left behind. Files are named through p(), which puts
// them in the fixture's temporary folder.
class SaveTool : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef HEXHEAL_SAVE_TOOL
        tool_ = HEXHEAL_SAVE_TOOL;
#else
        const char* build = std::getenv("HEXHEAL_BUILD_DIR");
        // Must come before the string is built from it, since a std::string made from a null
        // pointer is undefined. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_NE(build, nullptr) << "the build has no hexheal-save";
        tool_ = std::string(build) + "/hexheal-save";
#endif
        ASSERT_TRUE(fs::exists(tool_)) << tool_;
    }

    // The command goes through the shell, so args is shell text: single quotes hold inline JSON
    // together as one word, and a redirection such as "</dev/zero" works. Paths are put in
    // unquoted, so the temporary folder's path must hold no spaces or shell characters. The "out"
    // and "err" files are overwritten by each run.
    int run(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
        std::string o = p("out"), e = p("err");
        int rc = std::system((tool_ + " " + args + " >" + o + " 2>" + e).c_str());
        if (out) *out = hx::readWholeFile(o).value_or("");
        if (err) *err = hx::readWholeFile(e).value_or("");
        // std::system returns a wait status, not the exit code, so the code has to be taken out of
        // it. A shell that did not exit normally gives -1, which matches no code the tests expect.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string p(const std::string& name) { return (dir_ / name).string(); }
    // Overwrites in.dat in the test's folder. The check is an EXPECT because a fatal ASSERT cannot
    // be used in a function that returns a value; after a failure the caller still gets whatever
    // reached standard output.
    std::string dump(const std::string& bytes) {
        put("in.dat", bytes);
        std::string json, err;
        EXPECT_EQ(run("dump " + p("in.dat"), &json, &err), 0) << err;
        return json;
    }
    // Binary mode keeps the bytes as given. The stream is a temporary, closed at the end of the
    // statement, so the file is complete before the tool is started. A name may include a
    // subfolder, which must exist already.
    void put(const std::string& name, const std::string& bytes) { std::ofstream(p(name), std::ios::binary) << bytes; }

    std::string tool_;
    test::TempFolder dir_{"hexheal-tool"};
};

TEST_F(SaveTool, DumpThenWriteReproducesOurFilesByteForByte) {
    // 0.1 has no exact binary form, so the dump needs enough digits to read back as the same
    // float. The smallest denormal turns into zero if the text is rounded too far, and the absent
    // string must not come back as an empty one.
    AchievmentSaveCls odd;
    odd.MusicVolume = 0.1f;
    odd.SFXVolume = std::numeric_limits<float>::denorm_min();
    odd.OpenedWorldsNames.reset();
    // Minus zero equals zero under ==, so only a comparison of bytes notices a lost sign. JSON has
    // no number for infinity, so the dump has to carry it in some other form that write reads
    // back.
    AchievmentSaveCls extreme;
    extreme.MusicVolume = -0.0f;
    extreme.SFXVolume = std::numeric_limits<float>::infinity();
    // Quotes, a backslash and a line break need escaping in JSON, and the last character takes
    // several bytes in UTF-8.
    extreme.OpenedWorldsNames = "1|\"quoted\"\\ \n 森|";

    std::vector<LevelSaveInfoList::Record> records;
    // The names alternate between "w0" and "w1", so equal names occur in several records. Record 0
    // stays plain, and the lines below give each of the other six one unusual value.
    for (int i = 0; i < 7; ++i) records.push_back(std::make_shared<LevelSaveInfoCls>(i, "w" + std::to_string(i % 2)));
    records[1]->WorldName.reset();
    records[2]->WorldName = "Ωmega";
    // A date is more than its ticks: the kind and the ambiguous-hour flag have to survive as well.
    // Record 4 takes the other extreme, a single tick.
    records[3]->LastWinDate = DateTime::fromTicks(638'000'000'000'000'000, DateTime::Kind::Local, true);
    records[4]->LastWinDate = DateTime::fromTicks(1, DateTime::Kind::Utc);
    records[5]->GreenCount = -5;
    records[6]->HiddenBlockFound = true;

    const std::string files[] = {save_format::encodeAchievments({}), save_format::encodeAchievments(odd),
                                 save_format::encodeAchievments(extreme), save_format::encodeLevelSaves({}),
                                 save_format::encodeLevelSaves(LevelSaveInfoList(records, 600, 12))};
    // The file goes from bytes to JSON and back to bytes. An ASSERT ends the whole test at the
    // first file that fails to dump or write, since the later steps would then read files left by
    // the previous round.
    for (const std::string& bytes : files) {
        put("in.dat", bytes);
        std::string json, err;
        ASSERT_EQ(run("dump " + p("in.dat"), &json, &err), 0) << err;
        put("in.json", json);
        // write takes the target first and the JSON source second.
        ASSERT_EQ(run("write " + p("back.dat") + " " + p("in.json"), nullptr, &err), 0) << err << json;
        EXPECT_EQ(hx::readWholeFile(p("back.dat")).value_or(""), bytes) << json;
    }
}

// The expected pieces include line breaks, indents and commas, so this test also fixes the layout
// of the dump. A change in spacing alone fails it.
TEST_F(SaveTool, DumpShowsFieldsByNameAndDatesWithTheirKind) {
    std::vector<LevelSaveInfoList::Record> records{std::make_shared<LevelSaveInfoCls>(3, std::nullopt)};
    records[0]->LastWinDate = DateTime::fromTicks(42, DateTime::Kind::Local, true);
    put("l.dat", save_format::encodeLevelSaves(LevelSaveInfoList(records, 4, 9)));
    std::string json;
    ASSERT_EQ(run("dump " + p("l.dat"), &json), 0);
    // The count comes from the single record, while 4 and 9 are the capacity and version given to
    // the list above. A capacity larger than the count is shown as it is.
    EXPECT_NE(json.find("\"count\": 1,\n  \"capacity\": 4,\n  \"version\": 9"), std::string::npos) << json;
    EXPECT_NE(json.find("\"LastWinDate\": {\"ticks\": 42, \"kind\": \"Local\", \"ambiguousDst\": true}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"WorldName\": null"), std::string::npos) << json;

    AchievmentSaveCls a;
    a.MusicVolume = 0.7f;
    put("a.dat", save_format::encodeAchievments(a));
    ASSERT_EQ(run("dump " + p("a.dat"), &json), 0);
    EXPECT_TRUE(json.starts_with("{\n  \"VeryFirstTimeLevelSelect\": true,")) << json;
    // The float nearest to 0.7 is about 0.69999999 when widened to a double. The dump has to print
    // the short form that reads back as the same float, not the widened digits.
    EXPECT_NE(json.find("\"MusicVolume\": 0.7,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"PerfectS2Puzzles\": false\n}"), std::string::npos) << json;
}

// Here the source argument is the JSON itself rather than a path. The result is compared with a
// default record that has one field set, so a field left out of the JSON must get its default
// value, not zero.
TEST_F(SaveTool, WriteFillsDefaults) {
    std::string err;
    ASSERT_EQ(run("write " + p("a.dat") + " '{\"RemainingHints\": 9}'", nullptr, &err), 0) << err;
    auto a = save_format::decodeAchievments(hx::readWholeFile(p("a.dat")).value_or(""), &err);
    ASSERT_TRUE(a) << err;
    AchievmentSaveCls expected;
    expected.RemainingHints = 9;
    EXPECT_EQ(*a, expected);

    // The "records" key makes this a levels file; the object above, without it, was written as
    // achievements.
    ASSERT_EQ(
        run("write " + p("l.dat") + " '{\"records\": [{\"LevelNumber\": 5, \"WorldName\": \"2\"}]}'", nullptr, &err), 0)
        << err;
    auto l = save_format::decodeLevelSaves(hx::readWholeFile(p("l.dat")).value_or(""), &err);
    ASSERT_TRUE(l) << err;
    ASSERT_EQ(l->size(), 1);
    // With no capacity in the JSON, the list gets the number of its records, here 1.
    EXPECT_EQ(l->capacity(), 1);
    EXPECT_EQ(*(*l)[0], LevelSaveInfoCls(5, "2"));
}

// Each case must end the same way: exit code 2, nothing on standard output and exactly one line on
// standard error. A script can then tell a failure from a dump without reading the text.
TEST_F(SaveTool, FailuresExitWithTwoAndOneLine) {
    put("junk.dat", "not a save");
    put("empty.dat", "");
    put("huge-list.dat", hostile::hugeListOverNullRun());
    // A good save padded with zeros to one byte past the limit, so the file begins like a valid
    // one and its length is what is out of bounds.
    std::string big = save_format::encodeAchievments({});
    big.resize(hx::kSaveFileLimit + 1, '\0');
    put("too-big.dat", big);
    fs::create_directory(p("folder.dat"));
    struct Case {
        const char* name;
        std::string args;
    };
    // The write cases aimed at the test's folder share the target x.dat, so a single check after
    // the loop covers them. The bad JSON case lacks its closing brace.
    const Case cases[] = {
        {"missing file", "dump " + p("nothing.dat")},
        {"random bytes", "dump " + p("junk.dat")},
        {"empty file", "dump " + p("empty.dat")},
        {"two billion records over a null run", "dump " + p("huge-list.dat")},
        {"over the size limit", "dump " + p("too-big.dat")},
        {"a folder", "dump " + p("folder.dat")},
        {"a device", "dump /dev/zero"},
        {"bad JSON", "write " + p("x.dat") + " '{\"records\": 5'"},
        {"unknown field", "write " + p("x.dat") + " '{\"RemainingHintz\": 1}'"},
        {"count disagrees", "write " + p("x.dat") + " '{\"count\": 2, \"records\": []}'"},
        {"a folder that does not exist", "write /nonexistent-folder/x.dat '{\"RemainingHints\": 1}'"},
        {"capacity too small", "write " + p("x.dat") + " '{\"capacity\": 0, \"records\": [{\"LevelNumber\": 1}]}'"},
        // Sources read with a cap: a FIFO is never waited on, a device never read.
        {"a FIFO as the source", "write " + p("x.dat") + " " + p("fifo.json")},
        {"a device as the source", "write " + p("x.dat") + " /dev/zero"},
        {"endless standard input", "write " + p("x.dat") + " - </dev/zero"},
    };
    // Nothing ever opens this FIFO for writing, so a tool that opened it in the ordinary blocking
    // way would hang, and the test with it.
    ASSERT_EQ(::mkfifo(p("fifo.json").c_str(), 0644), 0);
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(run(c.args, &out, &err), 2) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
    }
    // Checked after the loop, so that a target created by any refused write, even an empty one, is
    // noticed.
    EXPECT_FALSE(fs::exists(p("x.dat")));
    // An unknown command gives 1, which keeps a mistake in usage apart from the 2 of a command
    // that ran and failed.
    EXPECT_EQ(run("frobnicate"), 1);
}

// A value of the member's type that differs from `v`; `k` keeps the values of different fields apart.
template <class T>
T changed(const T& v, int k) {
    // With if constexpr only the branch for T is compiled, which lets one template serve types
    // that share no operators. With k = 2, an integer field of 3 becomes 1005. The last branch is
    // for the text fields, and 0.375 is exact in binary, so it adds no rounding of its own.
    if constexpr (std::is_same_v<T, bool>)
        return !v;
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return v + 1000 + k;
    else if constexpr (std::is_same_v<T, float>)
        return v + 0.375f + static_cast<float>(k);
    else if constexpr (std::is_same_v<T, DateTime>)
        return DateTime::fromTicks(638'000'000'000'000'000 + k, DateTime::Kind::Local);
    else
        return std::string("changed ") + std::to_string(k);
}

// The dump's fields by name, in the order shown.
nlohmann::ordered_json fieldsShown(const std::string& json, bool levels) {
    // ordered_json keeps the keys in the order of the text, while the plain json type sorts them
    // by name and would hide a wrong field order.
    auto j = nlohmann::ordered_json::parse(json);
    // Record 1 is the middle one of the three that the levels half of the test writes.
    return levels ? j.at("records").at(1) : j;
}

// Each field of the save records' tables changed on its own: the dump shows every field of the
// table by name in file order, the changed one alone differs from the dump of the unchanged
// record, and writing the dump back gives the same bytes, so its value went back into its own
// field. A field the JSON missed, showed under another name or read into another member fails.
TEST_F(SaveTool, EveryFieldOfTheTablesGoesThroughTheJsonOnItsOwn) {
    // Dumps the plain and the changed save, compares their fields, then writes the changed dump
    // back and compares bytes. The comparison of names catches a missing or misplaced field, the
    // list of differences a value shown under the wrong name, and the bytes a value read into the
    // wrong member.
    auto check = [&](const std::string& plainBytes, const std::string& changedBytes, const char* name,
                     const std::vector<std::string>& names, bool levels) {
        SCOPED_TRACE(name);
        auto plain = fieldsShown(dump(plainBytes), levels);
        std::string json = dump(changedBytes);
        auto shown = fieldsShown(json, levels);
        std::vector<std::string> keys, differing;
        for (const auto& [key, value] : shown.items()) {
            keys.push_back(key);
            // On a non-const object, plain[key] adds a null for a key it lacks, so a field with a
            // value that appears only in the changed dump is reported as differing.
            if (value != plain[key]) differing.push_back(key);
        }
        EXPECT_EQ(keys, names);
        EXPECT_EQ(differing, std::vector<std::string>{name}) << json;
        put("in.json", json);
        std::string err;
        // A fatal failure here returns from the lambda only, so the loops below still go on to the
        // next field.
        ASSERT_EQ(run("write " + p("back.dat") + " " + p("in.json"), nullptr, &err), 0) << err << json;
        EXPECT_EQ(hx::readWholeFile(p("back.dat")).value_or(""), changedBytes) << json;
    };

    std::vector<std::string> names;
    for (const auto& f : save_format::achievmentFields()) names.push_back(f.name);
    int k = 0;
    for (const auto& f : save_format::achievmentFields()) {
        AchievmentSaveCls a;
        // Each table entry holds a pointer to member in a variant. The visit passes it with its
        // real type, which is how changed() picks the branch for that field.
        std::visit([&](auto member) { a.*member = changed(a.*member, k); }, f.member);
        // k runs on through the second table without a reset, so values made from it stay distinct
        // across both record types.
        ++k;
        check(save_format::encodeAchievments({}), save_format::encodeAchievments(a), f.name, names, false);
    }

    // The changed record sits between two plain ones, so that its line is not the first or last.
    names.clear();
    for (const auto& f : save_format::levelFields()) names.push_back(f.name);
    // Neighbours, capacity and version are the same for each call, so two files made here differ
    // only through the middle record.
    auto list = [](const LevelSaveInfoCls& middle) {
        return save_format::encodeLevelSaves(
            LevelSaveInfoList({std::make_shared<LevelSaveInfoCls>(1, "1"), std::make_shared<LevelSaveInfoCls>(middle),
                               std::make_shared<LevelSaveInfoCls>(3, "2")},
                              3, 3));
    };
    const LevelSaveInfoCls plain(2, "1");
    for (const auto& f : save_format::levelFields()) {
        LevelSaveInfoCls r = plain;
        std::visit([&](auto member) { r.*member = changed(r.*member, k); }, f.member);
        ++k;
        check(list(plain), list(r), f.name, names, true);
    }
}

// Bad JSON is refused with one line that says what is wrong and where; the file is not written.
TEST_F(SaveTool, WriteRefusesBadJsonWithALineThatSaysWhy) {
    struct Case {
        const char* json;
        const char* line;
    };
    // Records are counted from 0, so the second one in a list is "record 1", and a nested field is
    // named by its full path. 2147483648 is one more than the largest 32-bit integer, and -3.5e38
    // lies just beyond the lowest float, about -3.4028e38.
    const Case cases[] = {
        {R"({"ShowAds": 1})", "ShowAds must be true or false"},
        {R"({"RemainingHints": 1.5})", "RemainingHints must be an integer"},
        {R"({"RemainingHints": 2147483648})", "RemainingHints is out of range"},
        {R"({"MusicVolume": "loud"})", "MusicVolume must be a number"},
        {R"({"OpenedWorldsNames": 5})", "OpenedWorldsNames must be a string or null"},
        {R"({"RemainingHintz": 1})", "unknown field \"RemainingHintz\" in the achievements object"},
        {R"({"records": [5]})", "record 0 is not an object"},
        {R"({"records": [{"LevelNumber": 1}, {"GreenCount": 1}]})", "record 1 has no LevelNumber"},
        {R"({"records": [{"LevelNumber": 1, "GreenCount": "3"}]})", "record 0.GreenCount must be an integer"},
        {R"({"records": [{"LevelNumber": 1, "Bogus": 1}]})", "unknown field \"Bogus\" in record 0"},
        {R"({"records": [{"LevelNumber": 1, "WorldName": 7}]})", "record 0.WorldName must be a string or null"},
        {R"({"records": [{"LevelNumber": 1, "LastWinDate": {"ticks": 1}}]})",
         "record 0.LastWinDate needs ticks and kind"},
        {R"({"records": [{"LevelNumber": 1, "LastWinDate": {"ticks": 1, "kind": "Mars"}}]})",
         "record 0.LastWinDate.kind must be Unspecified, Utc or Local"},
        {R"({"records": [{"LevelNumber": 1, "LastWinDate": {"ticks": -1, "kind": "Utc"}}]})",
         "record 0.LastWinDate.ticks is out of range"},
        {R"({"records": [], "extra": 1})", "unknown field \"extra\" in the levels object"},
        // A number past the largest float used to be written as infinity.
        {R"({"MusicVolume": 1e300})", "MusicVolume is out of range"},
        {R"({"SFXVolume": -3.5e38})", "SFXVolume is out of range"},
        // A name given twice used to keep the last value and drop the first without a word.
        {R"({"RemainingHints": 1, "RemainingHints": 5})", "field \"RemainingHints\" is given twice"},
        {R"({"records": [{"LevelNumber": 1, "LevelNumber": 2}]})", "field \"LevelNumber\" is given twice"},
    };
    for (const Case& c : cases) {
        put("in.json", c.json);
        std::string out, err;
        EXPECT_EQ(run("write " + p("x.dat") + " " + p("in.json"), &out, &err), 2) << c.json;
        // The whole line is compared: tool name, source path, reason and line break. Changing the
        // wording of a message means changing it here too.
        EXPECT_EQ(err, "hexheal-save: " + p("in.json") + ": " + c.line + "\n") << c.json;
        EXPECT_FALSE(fs::exists(p("x.dat"))) << c.json;
    }
    // The largest float is in range, and a number too small for a float rounds to zero as it should.
    put("in.json", R"({"MusicVolume": 3.4028235e38, "SFXVolume": 1e-50})");
    std::string err;
    ASSERT_EQ(run("write " + p("x.dat") + " " + p("in.json"), nullptr, &err), 0) << err;
    auto a = save_format::decodeAchievments(hx::readWholeFile(p("x.dat")).value_or(""), &err);
    ASSERT_TRUE(a) << err;
    // As a double, 3.4028235e38 is slightly above the largest float, about 3.40282347e38, but it
    // rounds to that float. A range check that compared the double with the maximum directly would
    // refuse it.
    EXPECT_EQ(a->MusicVolume, std::numeric_limits<float>::max());
    // 1e-50 is far below the smallest denormal float, about 1.4e-45.
    EXPECT_EQ(a->SFXVolume, 0.0f);
}

// A levels file the game would refuse (over its 1 MiB limit) is not written: the line says the limit.
TEST_F(SaveTool, WriteRefusesALevelsFileOverTheGamesLimit) {
    // Each record takes at most 23 characters of JSON with its comma, so the source stays near
    // 920,000 bytes, under the limit. It is the encoded save that is too large: 40,000 records
    // pass 1,048,576 bytes once they average about 27 bytes each.
    std::string json = "{\"records\": [";
    for (int n = 0; n < 40000; ++n)
        json += (n ? "," : "") + std::string("{\"LevelNumber\": ") + std::to_string(n) + "}";
    json += "]}";
    put("big.json", json);
    std::string out, err;
    EXPECT_EQ(run("write " + p("big.dat") + " " + p("big.json"), &out, &err), 2);
    EXPECT_NE(err.find("limit of 1048576 bytes"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(p("big.dat")));
}

// While the game holds the save folder, the tool writes nothing and says why.
TEST_F(SaveTool, WriteWaitsForNoOneAndSaysWhenTheGameHoldsTheFolder) {
    // The test process plays the game: it holds the lock on the same folder the tool is told to
    // write into.
    auto game = hx::FolderLock::tryLock(dir_.str());
    ASSERT_TRUE(game.has_value());
    std::string err;
    EXPECT_EQ(run("write " + p("OruAchievmentSave173.dat") + " '{\"RemainingHints\": 9}'", nullptr, &err), 2);
    EXPECT_NE(err.find("another process"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(p("OruAchievmentSave173.dat")));
    // Releases the lock. The same command then succeeds, which shows that the lock was the only
    // reason for the refusal.
    game.reset();
    EXPECT_EQ(run("write " + p("OruAchievmentSave173.dat") + " '{\"RemainingHints\": 9}'", nullptr, &err), 0) << err;
}

}  // namespace

// Moving progress from one computer to another: `export` writes both saves of a data folder as one
// file, `import` puts them into another folder; a foreign file is refused with one line and the
// folder stays as it was.
TEST_F(SaveTool, ExportAndImportMoveBothSavesAndRefuseAForeignFile) {
    const std::string from = p("from"), to = p("to");
    fs::create_directories(from);
    fs::create_directories(to);
    std::vector<LevelSaveInfoList::Record> records{std::make_shared<LevelSaveInfoCls>(1, "w1"),
                                                   std::make_shared<LevelSaveInfoCls>(2, "w1")};
    records[0]->GreenCount = 3;
    // Export and import are given just the folder, so the saves must carry exactly these file
    // names to be found.
    put("from/OruLevelsInfoSave173.dat", save_format::encodeLevelSaves(LevelSaveInfoList(records, 4, 2)));
    AchievmentSaveCls a;
    a.MusicVolume = 0.5f;
    put("from/OruAchievmentSave173.dat", save_format::encodeAchievments(a));

    std::string out, err;
    ASSERT_EQ(run("export " + from + " " + p("moved.txt"), &out, &err), 0) << err;
    ASSERT_EQ(run("import " + to + " " + p("moved.txt"), &out, &err), 0) << err;
    // Comparing bytes covers the list's capacity of 4 and version of 2 as well as its records.
    EXPECT_EQ(hx::readWholeFile(to + "/OruLevelsInfoSave173.dat"),
              hx::readWholeFile(from + "/OruLevelsInfoSave173.dat"));
    EXPECT_EQ(hx::readWholeFile(to + "/OruAchievmentSave173.dat"),
              hx::readWholeFile(from + "/OruAchievmentSave173.dat"));
    std::string exported;
    ASSERT_EQ(run("export " + from, &exported, &err), 0) << err;  // to standard output: the same file
    EXPECT_EQ(exported, hx::readWholeFile(p("moved.txt")).value_or(""));

    // Read after the good import, so the target folder holds real progress that a refused import
    // could damage.
    const auto before = hx::readWholeFile(to + "/OruLevelsInfoSave173.dat");
    // This is well-formed JSON with a plausible key, so parsing alone is not enough to accept a
    // file.
    put("foreign.txt", "{\"levels\": [1, 2, 3]}\n");
    EXPECT_EQ(run("import " + to + " " + p("foreign.txt"), &out, &err), 2);
    EXPECT_NE(err.find("not a Hexheal save"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(hx::readWholeFile(to + "/OruLevelsInfoSave173.dat"), before);
}
