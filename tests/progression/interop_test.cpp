// Checks the save files against the platform's own serializer (Mono's BinaryFormatter) through a
// small C# program of ours: files it writes must read back to the same values, files we write
// must read there to the same values, and where both sides share equal strings the bytes match.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <variant>

#include "platform/files.h"
#include "progression/save_format.h"
#include "tests/support/temp_folder.h"

using namespace hexheal;

namespace fs = std::filesystem;

namespace {

// Expanding this list with a printing macro gives one text line per name, so the order here is the
// order of the lines. The tests compare that text as a single string with what the fixture prints,
// so both sides must keep the same order. A field left out here would be missing from our text and
// from the input handed to the fixture.
#define HX_ACHIEVMENT_FIELDS(X)                                                                                  \
    X(VeryFirstTimeLevelSelect)                                                                                  \
    X(VeryFirstTimeAchievmentPanel) X(VeryFirstTimeGamePlayed) X(VeryFirstTimeHiddenBlockFound) X(MusicVolume)   \
        X(SFXVolume) X(LastStoryActivatedPageNumber) X(ShowenRateWindow1) X(ShowenRateWindow2) X(RemainingHints) \
            X(ShowAds) X(OpenedWorldsNames) X(AchievmentTotalCount) X(CompletedAchievmentsAcount)                \
                X(SecretLevelSet1Opened) X(SecretLevelSet2Opened) X(SecretLevelSet3Opened) X(FirstPerfectLevel)  \
                    X(Win1LevelAtFirstTry) X(Died10TimeInOneLevel) X(OneWorldAllPerfect) X(Win50PerfectLevel)    \
                        X(Win10LevelsWith1ExtraDrop) X(Win20LevelsInOneDay) X(Clean20000BlocksInWinningGames)    \
                            X(Clean40000BlocksInWinningGames) X(CleanedBlocksCountInwinningGames)                \
                                X(SeventhyLevelsPerfect) X(HiddenBlock15Found) X(PerfectS2Puzzles)

// The fixture's text form (see dotnet/SaveFixture.cs).
std::string text(bool b) { return b ? "1" : "0"; }
std::string text(std::int32_t i) { return std::to_string(i); }
// Floats travel as the decimal form of their bit pattern, which makes the comparison exact and
// keeps rounding in number formatting out of it: 1.0f becomes "1065353216".
std::string text(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return std::to_string(u);
}
// The leading mark keeps an absent string ("~") apart from an empty one ("="). Hex digits keep
// spaces, newlines and non-ASCII bytes out of the space-separated lines, so "A1" becomes "=4131".
std::string text(const std::optional<std::string>& s) {
    if (!s) return "~";
    static const char* hex = "0123456789ABCDEF";
    std::string out = "=";
    // The loop variable must be unsigned: with a signed char, a UTF-8 byte such as 0xC3 would be
    // negative and index before the start of the digit table.
    for (unsigned char c : *s) out += {hex[c >> 4], hex[c & 15]};
    return out;
}

std::string text(const AchievmentSaveCls& a) {
    std::string out = "achievements\n";
// The macro argument serves twice, as the printed name and as the member access, and the member's
// type then picks the matching text() overload.
#define HX_LINE(f) out += std::string(#f) + " " + text(a.f) + "\n";
    HX_ACHIEVMENT_FIELDS(HX_LINE)
#undef HX_LINE
    return out;
}

// The first line carries capacity and version because the file stores them besides the records;
// levels(3, 4) starts with "levels 4 6". The record count is not written, it shows in the number
// of lines that follow.
std::string text(const LevelSaveInfoList& list) {
    std::string out = "levels " + std::to_string(list.capacity()) + " " + std::to_string(list.version()) + "\n";
    for (const auto& r : list)
        out += text(r->LevelNumber) + " " + text(r->GreenCount) + " " + text(r->LoseCount) + " " + text(r->IsEnable) +
               " " + text(r->MostDropsRemainingWhenWinning) + " " + std::to_string(r->LastWinDate.raw()) + " " +
               text(r->WorldName) + " " + text(r->HintEnabled) + " " + text(r->HiddenBlockFound) + "\n";
    return out;
}

// When `shared` is false the values are still compared in both directions, but the byte comparison
// is left out, because equal names written as separate objects give a different file from ours.
struct LevelsCase {
    LevelSaveInfoList list;
    bool shared = true;  // equal world names are one string object on the .NET side
};

// The alternative held by the variant decides which encoder, decoder and text() overload a test
// uses; the name labels failures through SCOPED_TRACE.
struct Case {
    std::string name;
    std::variant<AchievmentSaveCls, LevelsCase> value;
};

// Builds predictable records whose fields cycle with different periods, so neighbouring records
// differ. For i = 5 that gives level 6 in world "1", GreenCount 1, LoseCount 35, a closed record
// and a date. The world name changes every 12 records, so longer lists repeat names, which is what
// the shared-string cases need.
LevelsCase levels(std::int32_t count, std::int32_t capacity, bool shared = true) {
    std::vector<LevelSaveInfoList::Record> records;
    for (std::int32_t i = 0; i < count; ++i) {
        auto r = std::make_shared<LevelSaveInfoCls>(i + 1, std::to_string(i / 12 + 1));
        r->GreenCount = i % 4;
        r->LoseCount = i * 7;
        r->IsEnable = i % 2 == 0;
        r->MostDropsRemainingWhenWinning = i % 5;
        r->HintEnabled = i % 3 == 0;
        r->HiddenBlockFound = i % 7 == 0;
        // One record in four gets a date, made distinct by adding i; the others keep the default,
        // so both forms appear in one list.
        if (i % 4 == 1) r->LastWinDate = DateTime::fromTicks(638'400'000'000'000'000 + i, DateTime::Kind::Local);
        records.push_back(r);
    }
    // The version is count + 3 so that it cannot be mistaken for the count in the file.
    return {LevelSaveInfoList(std::move(records), capacity, count + 3), shared};
}

// Both value tests walk this list, so a case added here is checked in both directions.
std::vector<Case> cases() {
    std::vector<Case> out;
    out.push_back({"defaults", AchievmentSaveCls{}});
    AchievmentSaveCls all;
// Negating the default gives a changed value whichever way the default stands, so a field that is
// never written or read back cannot pass by luck. This suits the boolean fields; the numbers and
// the string are set by hand below.
#define HX_FLIP(f) all.f = decltype(all.f)(!AchievmentSaveCls{}.f);
    HX_FLIP(VeryFirstTimeLevelSelect)
    HX_FLIP(VeryFirstTimeAchievmentPanel) HX_FLIP(VeryFirstTimeGamePlayed) HX_FLIP(VeryFirstTimeHiddenBlockFound)
        HX_FLIP(ShowenRateWindow1) HX_FLIP(ShowenRateWindow2) HX_FLIP(ShowAds) HX_FLIP(SecretLevelSet1Opened)
            HX_FLIP(SecretLevelSet2Opened) HX_FLIP(SecretLevelSet3Opened) HX_FLIP(FirstPerfectLevel)
                HX_FLIP(Win1LevelAtFirstTry) HX_FLIP(Died10TimeInOneLevel) HX_FLIP(OneWorldAllPerfect)
                    HX_FLIP(Win50PerfectLevel) HX_FLIP(Win10LevelsWith1ExtraDrop) HX_FLIP(Win20LevelsInOneDay)
                        HX_FLIP(Clean20000BlocksInWinningGames) HX_FLIP(Clean40000BlocksInWinningGames)
                            HX_FLIP(SeventhyLevelsPerfect) HX_FLIP(HiddenBlock15Found) HX_FLIP(PerfectS2Puzzles)
#undef HX_FLIP
                                all.MusicVolume = 0.1f;
    // Neither volume is exact in binary, so a detour through rounded decimal text would change the
    // bits and show up in the comparison.
    all.SFXVolume = 0.33333334f;
    all.LastStoryActivatedPageNumber = 13;
    all.RemainingHints = -2;
    all.OpenedWorldsNames = "1|2|3|4|c1|s1|b1|";
    all.AchievmentTotalCount = 12345678;
    all.CompletedAchievmentsAcount = 11;
    all.CleanedBlocksCountInwinningGames = 2147483647;
    out.push_back({"every field changed", all});
    // Absent and empty are separate cases because the optional string must keep the difference:
    // one prints "~", the other "=".
    AchievmentSaveCls noWorlds;
    noWorlds.OpenedWorldsNames.reset();
    out.push_back({"opened worlds absent", noWorlds});
    AchievmentSaveCls emptyWorlds;
    emptyWorlds.OpenedWorldsNames = "";
    out.push_back({"opened worlds empty", emptyWorlds});

    out.push_back({"no records", levels(0, 0)});
    out.push_back({"one record", levels(1, 4)});
    out.push_back({"three records capacity 4", levels(3, 4)});
    out.push_back({"five records capacity 8", levels(5, 8)});
    // The capacity beyond the count is a tail of null slots, and the two long lists put it on both
    // sides of 255, where the null run changes its record form: 600 - 300 = 300 needs the long
    // form, 512 - 300 = 212 fits the short one.
    out.push_back({"300 records capacity 600", levels(300, 600)});
    out.push_back({"300 records capacity 512", levels(300, 512)});
    out.push_back({"names written fresh each time", levels(30, 32, false)});

    // The records are changed in place through their shared pointers after the list is built.
    // Count and capacity are both 4, so this case has no null tail.
    LevelsCase odd = levels(4, 4);
    odd.list[0]->WorldName.reset();
    odd.list[1]->WorldName = "Wüste Ωmega 森";
    odd.list[2]->WorldName = "";
    odd.list[0]->LastWinDate = DateTime::fromTicks(630'000'000'000'000'000, DateTime::Kind::Unspecified);
    odd.list[1]->LastWinDate = DateTime::fromTicks(638'000'000'000'000'123, DateTime::Kind::Utc);
    odd.list[2]->LastWinDate = DateTime::fromTicks(DateTime::kMaxTicks, DateTime::Kind::Local);
    odd.list[3]->LastWinDate = DateTime::fromTicks(638'000'000'000'000'000, DateTime::Kind::Local, true);
    out.push_back({"absent, non-ASCII and empty names; every date kind", odd});
    return out;
}

// CMake leaves a value ending in NOTFOUND when its search for a program fails, so that ending
// counts as not configured. Two usual folders are tried next, and an empty result tells SetUp that
// there is no runtime.
std::string mono() {
    std::string configured = HEXHEAL_MONO;
    if (!configured.ends_with("NOTFOUND") && fs::exists(configured)) return configured;
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/"})
        if (fs::exists(std::string(dir) + "mono")) return std::string(dir) + "mono";
    return {};
}

class Interop : public ::testing::Test {
protected:
    // A missing tool skips the test on a developer's machine but fails it where the CI variable is
    // set, so the build server cannot pass without having run these checks. Either way the test
    // body does not run.
    void SetUp() override {
        if (mono().empty() || !fs::exists(HEXHEAL_SAVE_FIXTURE)) {
            std::string why = mono().empty() ? "mono is not installed" : "the C# fixture was not built (mcs missing?)";
            if (std::getenv("CI")) FAIL() << why << "; CI must run the interop tests";
            GTEST_SKIP() << why;
        }
    }

    // Runs the fixture; returns its standard output, fails the test on a non-zero exit.
    std::string fixture(const std::string& args) {
        // The command goes through the shell with unquoted paths, so the temporary folder and the
        // file names must contain no spaces or shell characters. Each call overwrites the output
        // files of the one before.
        std::string out = (dir_ / "stdout").string();
        std::string err = (dir_ / "stderr").string();
        std::string cmd = mono() + " " + HEXHEAL_SAVE_FIXTURE + " " + args + " >" + out + " 2>" + err;
        int rc = std::system(cmd.c_str());
        std::string output = hx::readWholeFile(out).value_or("");
        // This check does not stop the test, so the output is still returned and the caller's own
        // comparison fails as well; the fixture's error text is added to the message.
        EXPECT_EQ(rc, 0) << cmd << "\n" << hx::readWholeFile(err).value_or("");
        return output;
    }

    std::string path(const std::string& name) { return (dir_ / name).string(); }

    // GoogleTest builds a new fixture object for each test, so tests do not share this folder; the
    // cases inside one test reuse the same file names in it.
    test::TempFolder dir_{"hexheal-interop"};
};

// The text form goes to the fixture, which serializes it; our decoder must give the same text
// back, and encoding the decoded value again must reproduce the fixture's bytes.
TEST_F(Interop, FilesTheirSerializerWritesReadBackToTheSameValues) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::string expected, input;
        if (auto* a = std::get_if<AchievmentSaveCls>(&c.value)) {
            expected = input = text(*a);
        } else {
            const auto& l = std::get<LevelsCase>(c.value);
            expected = input = text(l.list);
            // The flag goes at the end of the first line, as in "levels 4 6 shared". It is an
            // instruction to the fixture, so `expected` stays without it.
            if (l.shared) input.insert(input.find('\n'), " shared");
        }
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the fixture opens it.
        std::ofstream(path("in.txt"), std::ios::binary) << input;
        fixture("write " + path("theirs.dat") + " " + path("in.txt"));
        std::string bytes = hx::readWholeFile(path("theirs.dat")).value_or("");
        std::string error;
        if (std::holds_alternative<AchievmentSaveCls>(c.value)) {
            auto back = save_format::decodeAchievments(bytes, &error);
            // This must be a fatal check because the lines below dereference the result; it also
            // ends the loop, so later cases do not run.
            ASSERT_TRUE(back) << error;
            EXPECT_EQ(text(*back), expected);
            EXPECT_EQ(save_format::encodeAchievments(*back), bytes) << "our bytes differ";
        } else {
            auto back = save_format::decodeLevelSaves(bytes, &error);
            ASSERT_TRUE(back) << error;
            EXPECT_EQ(text(*back), expected);
            if (std::get<LevelsCase>(c.value).shared) {
                EXPECT_EQ(save_format::encodeLevelSaves(*back), bytes) << "our bytes differ";
            }
        }
    }
}

// The expected text comes from the original value and the actual text from the fixture, so a
// mistake that our encoder and decoder share cannot cancel itself out here.
TEST_F(Interop, FilesWeWriteReadThereToTheSameValues) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::string bytes, expected;
        if (auto* a = std::get_if<AchievmentSaveCls>(&c.value)) {
            bytes = save_format::encodeAchievments(*a);
            expected = text(*a);
        } else {
            const auto& l = std::get<LevelsCase>(c.value);
            bytes = save_format::encodeLevelSaves(l.list);
            expected = text(l.list);
        }
        ASSERT_TRUE(hx::writeFileAtomically(path("ours.dat"), bytes));
        EXPECT_EQ(fixture("read " + path("ours.dat")), expected);
    }
}

TEST_F(Interop, OurFilesBeginWithTheHeaderAndLibraryName) {
    // The lengths are passed explicitly because the bytes contain zeros, at which a plain C string
    // would end. The last byte before the name, 0x46, is its length of 70 characters.
    const std::string expected =
        std::string("\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x01\x00\x00\x00\x00\x00\x00\x00", 17) +
        std::string("\x0C\x02\x00\x00\x00\x46", 6) +
        "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    for (const std::string& bytes :
         {save_format::encodeAchievments({}), save_format::encodeLevelSaves(levels(3, 4).list)}) {
        EXPECT_EQ(bytes.substr(0, expected.size()), expected);
    }
    // And theirs too.
    std::ofstream(path("in.txt")) << text(AchievmentSaveCls{});
    fixture("write " + path("theirs.dat") + " " + path("in.txt"));
    EXPECT_TRUE(hx::readWholeFile(path("theirs.dat")).value_or("").starts_with(expected));
}

}  // namespace
