#include "progression/save_load.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "progression/global_manager.h"
#include "progression/save_format.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class SaveLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_.emplace("hexheal-save");
    dir_ = data_->path();
    saver_ = &hx::GameObject::create("SaveLoadManager").addComponent<SaveLoadCls>();
  }
  void TearDown() override {
    hx::setAtomicWriteFailureBeforeRename(false);
    data_.reset();
  }

  static void writeRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string readRaw(const std::string& path) { return hx::readWholeFile(path).value_or("<missing>"); }

  hx::Engine engine_;
  fs::path dir_;
  std::optional<hexheal::test::TempDataFolder> data_;
  SaveLoadCls* saver_ = nullptr;
};

TEST_F(SaveLoadTest, MissingFilesGiveDefaultsAndWriteNothing) {
  ErrorCapture errors;
  GlobalManager* gm = GlobalManager::Instance();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->AchievmentsSave, nullptr);
  EXPECT_EQ(gm->CurrentCampain, GlobalManager::Campaign::Orus);
  EXPECT_EQ(gm->StandardSizeForCanvasResizing.x, 1080.f);
  saver_->LoadLevelInfo();
  saver_->LoadAchievmentInfo();
  EXPECT_TRUE(gm->LevelsSaveInfo.empty());
  ASSERT_NE(gm->AchievmentsSave, nullptr);
  EXPECT_EQ(*gm->AchievmentsSave, AchievmentSaveCls{});
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_TRUE(errors.lines().empty());
}

TEST_F(SaveLoadTest, SavedRecordsComeBackAtTheNextLoad) {
  GlobalManager* gm = GlobalManager::Instance();
  saver_->LoadAchievmentInfo();
  gm->AchievmentsSave->RemainingHints = 5;
  auto rec = std::make_shared<LevelSaveInfoCls>(1, "1");
  rec->IsEnable = true;
  gm->LevelsSaveInfo.Add(rec);
  ASSERT_TRUE(saver_->SaveLevelInfo());
  ASSERT_TRUE(saver_->SaveAchievmentInfo());
  EXPECT_TRUE(fs::exists(dir_ / "OruLevelsInfoSave173.dat"));
  EXPECT_TRUE(fs::exists(dir_ / "OruAchievmentSave173.dat"));

  gm->AchievmentsSave->RemainingHints = 0;  // unsaved changes are dropped by the next load
  gm->LevelsSaveInfo = {};
  saver_->LoadLevelInfo();
  saver_->LoadAchievmentInfo();
  EXPECT_EQ(gm->AchievmentsSave->RemainingHints, 5);
  ASSERT_EQ(gm->LevelsSaveInfo.size(), 1);
  EXPECT_EQ(*gm->LevelsSaveInfo[0], *rec);
}

TEST_F(SaveLoadTest, ASaveInterruptedBeforeTheRenameLeavesTheOldFile) {
  GlobalManager* gm = GlobalManager::Instance();
  gm->LevelsSaveInfo.Add(std::make_shared<LevelSaveInfoCls>(1, "1"));
  ASSERT_TRUE(saver_->SaveLevelInfo());
  const std::string before = readRaw(saver_->levelInfoPath());

  gm->LevelsSaveInfo.Add(std::make_shared<LevelSaveInfoCls>(2, "1"));
  hx::setAtomicWriteFailureBeforeRename(true);
  ErrorCapture errors;
  EXPECT_FALSE(saver_->SaveLevelInfo());
  hx::setAtomicWriteFailureBeforeRename(false);
  ASSERT_EQ(errors.lines().size(), 1u);
  EXPECT_NE(errors.lines()[0].find(saver_->levelInfoPath()), std::string::npos);
  EXPECT_EQ(readRaw(saver_->levelInfoPath()), before);
  EXPECT_EQ(gm->LevelsSaveInfo.size(), 2);  // memory keeps the newer state

  saver_->LoadLevelInfo();
  EXPECT_EQ(gm->LevelsSaveInfo.size(), 1);
  // Only the save file is left in the folder: no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

TEST_F(SaveLoadTest, DamagedFilesGiveDefaultsOneErrorAndAKeptCopy) {
  std::mt19937 rng(7);
  std::string randomBytes(300, '\0');
  for (auto& c : randomBytes) c = static_cast<char>(rng());
  LevelSaveInfoList some;
  some.Add(std::make_shared<LevelSaveInfoCls>(1, "1"));
  const std::string goodLevels = save_format::encodeLevelSaves(some);
  const std::string goodAchievments = save_format::encodeAchievments({});

  struct Case {
    const char* name;
    bool levels;
    std::string bytes;
  };
  const Case cases[] = {
      {"truncated levels", true, goodLevels.substr(0, goodLevels.size() / 2)},
      {"truncated achievements", false, goodAchievments.substr(0, goodAchievments.size() - 1)},
      {"random bytes", true, randomBytes},
      {"empty levels", true, ""},
      {"empty achievements", false, ""},
      {"the other file's content", false, goodLevels},
  };
  GlobalManager* gm = GlobalManager::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.levels ? saver_->levelInfoPath() : saver_->achievmentPath();
    writeRaw(path, c.bytes);
    gm->LevelsSaveInfo = some;
    ErrorCapture errors;
    if (c.levels) {
      saver_->LoadLevelInfo();
      EXPECT_TRUE(gm->LevelsSaveInfo.empty());
    } else {
      saver_->LoadAchievmentInfo();
      ASSERT_NE(gm->AchievmentsSave, nullptr);
      EXPECT_EQ(*gm->AchievmentsSave, AchievmentSaveCls{});
    }
    auto lines = errors.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("damaged"), std::string::npos) << lines[0];
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(readRaw(path + ".damaged"), c.bytes);
    fs::remove(path + ".damaged");
  }
}

TEST_F(SaveLoadTest, EarlierDamagedCopiesAreNeverOverwritten) {
  const std::string path = saver_->levelInfoPath();
  for (int i = 0; i < 3; ++i) {
    writeRaw(path, "bad " + std::to_string(i));
    ErrorCapture errors;
    saver_->LoadLevelInfo();
    ASSERT_EQ(errors.lines().size(), 1u);
  }
  EXPECT_EQ(readRaw(path + ".damaged"), "bad 0");
  EXPECT_EQ(readRaw(path + ".damaged.1"), "bad 1");
  EXPECT_EQ(readRaw(path + ".damaged.2"), "bad 2");

  // After the damaged file was moved aside, a save writes a fresh file and keeps the copies.
  GlobalManager::Instance()->LevelsSaveInfo.Add(std::make_shared<LevelSaveInfoCls>(1, "1"));
  ASSERT_TRUE(saver_->SaveLevelInfo());
  EXPECT_EQ(readRaw(path + ".damaged"), "bad 0");
  saver_->LoadLevelInfo();
  EXPECT_EQ(GlobalManager::Instance()->LevelsSaveInfo.size(), 1);
}

TEST_F(SaveLoadTest, SavingAGlobalRecordThatWasNeverLoadedIsRefused) {
  ErrorCapture errors;
  EXPECT_FALSE(saver_->SaveAchievmentInfo());
  EXPECT_EQ(errors.lines().size(), 1u);
  EXPECT_FALSE(fs::exists(saver_->achievmentPath()));
}

}  // namespace
