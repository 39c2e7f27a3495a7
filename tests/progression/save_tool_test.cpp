// The hexheal-save tool, run as players and developers run it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/files.h"
#include "progression/save_format.h"
#include "hostile_saves.h"

using namespace hexheal;

namespace fs = std::filesystem;

namespace {

class SaveTool : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef HEXHEAL_SAVE_TOOL
    tool_ = HEXHEAL_SAVE_TOOL;
#else
    const char* build = std::getenv("HEXHEAL_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "the build has no hexheal-save";
    tool_ = std::string(build) + "/hexheal-save";
#endif
    ASSERT_TRUE(fs::exists(tool_)) << tool_;
    dir_ = fs::temp_directory_path() /
           ("hexheal-tool-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  int run(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
    std::string o = p("out"), e = p("err");
    int rc = std::system((tool_ + " " + args + " >" + o + " 2>" + e).c_str());
    if (out) *out = hx::readWholeFile(o).value_or("");
    if (err) *err = hx::readWholeFile(e).value_or("");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string p(const std::string& name) { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(p(name), std::ios::binary) << bytes;
  }

  std::string tool_;
  fs::path dir_;
};

TEST_F(SaveTool, DumpThenWriteReproducesOurFilesByteForByte) {
  AchievmentSaveCls odd;
  odd.MusicVolume = 0.1f;
  odd.SFXVolume = std::numeric_limits<float>::denorm_min();
  odd.OpenedWorldsNames.reset();
  AchievmentSaveCls extreme;
  extreme.MusicVolume = -0.0f;
  extreme.SFXVolume = std::numeric_limits<float>::infinity();
  extreme.OpenedWorldsNames = "1|\"quoted\"\\ \n 森|";

  std::vector<LevelSaveInfoList::Record> records;
  for (int i = 0; i < 7; ++i) records.push_back(std::make_shared<LevelSaveInfoCls>(i, "w" + std::to_string(i % 2)));
  records[1]->WorldName.reset();
  records[2]->WorldName = "Ωmega";
  records[3]->LastWinDate = DateTime::fromTicks(638'000'000'000'000'000, DateTime::Kind::Local, true);
  records[4]->LastWinDate = DateTime::fromTicks(1, DateTime::Kind::Utc);
  records[5]->GreenCount = -5;
  records[6]->HiddenBlockFound = true;

  const std::string files[] = {save_format::encodeAchievments({}), save_format::encodeAchievments(odd),
                               save_format::encodeAchievments(extreme), save_format::encodeLevelSaves({}),
                               save_format::encodeLevelSaves(LevelSaveInfoList(records, 600, 12))};
  for (const std::string& bytes : files) {
    put("in.dat", bytes);
    std::string json, err;
    ASSERT_EQ(run("dump " + p("in.dat"), &json, &err), 0) << err;
    put("in.json", json);
    ASSERT_EQ(run("write " + p("back.dat") + " " + p("in.json"), nullptr, &err), 0) << err << json;
    EXPECT_EQ(hx::readWholeFile(p("back.dat")).value_or(""), bytes) << json;
  }
}

TEST_F(SaveTool, DumpShowsFieldsByNameAndDatesWithTheirKind) {
  std::vector<LevelSaveInfoList::Record> records{std::make_shared<LevelSaveInfoCls>(3, std::nullopt)};
  records[0]->LastWinDate = DateTime::fromTicks(42, DateTime::Kind::Local, true);
  put("l.dat", save_format::encodeLevelSaves(LevelSaveInfoList(records, 4, 9)));
  std::string json;
  ASSERT_EQ(run("dump " + p("l.dat"), &json), 0);
  EXPECT_NE(json.find("\"count\": 1,\n  \"capacity\": 4,\n  \"version\": 9"), std::string::npos) << json;
  EXPECT_NE(json.find("\"LastWinDate\": {\"ticks\": 42, \"kind\": \"Local\", \"ambiguousDst\": true}"),
            std::string::npos) << json;
  EXPECT_NE(json.find("\"WorldName\": null"), std::string::npos) << json;

  AchievmentSaveCls a;
  a.MusicVolume = 0.7f;
  put("a.dat", save_format::encodeAchievments(a));
  ASSERT_EQ(run("dump " + p("a.dat"), &json), 0);
  EXPECT_TRUE(json.starts_with("{\n  \"VeryFirstTimeLevelSelect\": true,")) << json;
  EXPECT_NE(json.find("\"MusicVolume\": 0.7,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"PerfectS2Puzzles\": false\n}"), std::string::npos) << json;
}

TEST_F(SaveTool, WriteFillsDefaults) {
  std::string err;
  ASSERT_EQ(run("write " + p("a.dat") + " '{\"RemainingHints\": 9}'", nullptr, &err), 0) << err;
  auto a = save_format::decodeAchievments(hx::readWholeFile(p("a.dat")).value_or(""), &err);
  ASSERT_TRUE(a) << err;
  AchievmentSaveCls expected;
  expected.RemainingHints = 9;
  EXPECT_EQ(*a, expected);

  ASSERT_EQ(run("write " + p("l.dat") + " '{\"records\": [{\"LevelNumber\": 5, \"WorldName\": \"2\"}]}'",
                nullptr, &err), 0) << err;
  auto l = save_format::decodeLevelSaves(hx::readWholeFile(p("l.dat")).value_or(""), &err);
  ASSERT_TRUE(l) << err;
  ASSERT_EQ(l->size(), 1);
  EXPECT_EQ(l->capacity(), 1);
  EXPECT_EQ(*(*l)[0], LevelSaveInfoCls(5, "2"));
}

TEST_F(SaveTool, FailuresExitWithTwoAndOneLine) {
  put("junk.dat", "not a save");
  put("empty.dat", "");
  put("huge-list.dat", hostile::hugeListOverNullRun());
  std::string big = save_format::encodeAchievments({});
  big.resize(hx::kSaveFileLimit + 1, '\0');
  put("too-big.dat", big);
  fs::create_directory(p("folder.dat"));
  struct Case {
    const char* name;
    std::string args;
  };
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
  };
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_EQ(run(c.args, &out, &err), 2) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
  }
  EXPECT_FALSE(fs::exists(p("x.dat")));
  EXPECT_EQ(run("frobnicate"), 1);
}

}  // namespace
