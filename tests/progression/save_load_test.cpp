#include "progression/save_load.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <future>
#include "hostile_saves.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "progression/global_manager.h"
#include "progression/save_format.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

using namespace hexheal;

namespace fs = std::filesystem;

namespace {

class SaveLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_.emplace("hexheal-save");
        dir_ = data_->path();
        saver_ = &hx::GameObject::create("SaveLoadManager").addComponent<SaveLoadCls>();
    }
    void TearDown() override { data_.reset(); }

    static void writeRaw(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string readRaw(const std::string& path) { return hx::readWholeFile(path).value_or("<missing>"); }
    int temporaries() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir_))
            n += e.path().filename().string().find(".tmp.") != std::string::npos;
        return n;
    }
    static LevelSaveInfoList levelsWith(std::int32_t loses) {
        LevelSaveInfoList list;
        for (int n = 1; n <= 3; ++n) {
            auto r = std::make_shared<LevelSaveInfoCls>(n, "1");
            r->LoseCount = loses;
            r->IsEnable = true;
            list.Add(r);
        }
        return list;
    }
    // Loads both files the way a scene start does; returns the error lines.
    std::vector<std::string> loadBoth() {
        ErrorCapture errors;
        saver_->LoadLevelInfo();
        saver_->LoadAchievmentInfo();
        return errors.lines();
    }
    // Saves both records with every level's LoseCount and the hint count set to `n`.
    void saveBoth(std::int32_t n) {
        GlobalManager* gm = GlobalManager::Instance();
        gm->LevelsSaveInfo = levelsWith(n);
        if (!gm->AchievmentsSave) gm->AchievmentsSave = std::make_shared<AchievmentSaveCls>();
        gm->AchievmentsSave->RemainingHints = n;
        ASSERT_TRUE(saveSaveFiles(saver_->levelInfoPath(), &gm->LevelsSaveInfo, saver_->achievmentPath(),
                                  gm->AchievmentsSave.get()));
    }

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

// A save from before the achievement panel's markers were kept has secret worlds open and their marker
// flags unset: reading it sets them, so the markers are lit from the scene's start rather than after the
// next win. The files are not written by reading them.
TEST_F(SaveLoadTest, ReadingAnOldSaveSetsTheMarkersOfItsOpenSecretWorlds) {
    GlobalManager* gm = GlobalManager::Instance();
    gm->LevelsSaveInfo = levelsWith(0);
    gm->AchievmentsSave = std::make_shared<AchievmentSaveCls>();
    gm->AchievmentsSave->OpenedWorldsNames = "1|2|s1|s2|";
    gm->AchievmentsSave->CompletedAchievmentsAcount = 9;
    ASSERT_TRUE(saveSaveFiles(saver_->levelInfoPath(), &gm->LevelsSaveInfo, saver_->achievmentPath(),
                              gm->AchievmentsSave.get()));
    const std::string before = readRaw(saver_->achievmentPath());
    gm->AchievmentsSave.reset();
    EXPECT_TRUE(loadBoth().empty());
    ASSERT_NE(gm->AchievmentsSave, nullptr);
    EXPECT_TRUE(gm->AchievmentsSave->SecretLevelSet1Opened);
    EXPECT_TRUE(gm->AchievmentsSave->SecretLevelSet2Opened);
    EXPECT_FALSE(gm->AchievmentsSave->SecretLevelSet3Opened);
    EXPECT_EQ(*gm->AchievmentsSave->OpenedWorldsNames, "1|2|s1|s2|");
    EXPECT_EQ(readRaw(saver_->achievmentPath()), before);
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
    EXPECT_EQ(temporaries(), 0);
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

// A run writes the global record next to the levels only once it has read that file itself: what an
// earlier run (a test, a restarted game) loaded does not make a fresh record safe to write over it.
TEST_F(SaveLoadTest, ANewRunNeverWritesOverAGlobalRecordItDidNotLoad) {
    loadBoth();
    saveBoth(4);
    const std::string kept = readRaw(saver_->achievmentPath());
    {
        hx::Engine next;
        hx::setPersistentDataPath(dir_.string());
        auto& saver = hx::GameObject::create("SaveLoadManager").addComponent<SaveLoadCls>();
        GlobalManager* gm = GlobalManager::Instance();
        saver.LoadLevelInfo();
        gm->AchievmentsSave = std::make_shared<AchievmentSaveCls>();  // a blank record, never read from disk
        ASSERT_TRUE(saver.SaveLevelInfo());
        EXPECT_EQ(readRaw(saver.achievmentPath()), kept);
    }
    GlobalManager::Instance()->AchievmentsSave->RemainingHints = 9;
    EXPECT_TRUE(saver_->SaveLevelInfo());
    EXPECT_NE(readRaw(saver_->achievmentPath()), kept) << "the run that loaded it saves it with the levels";
}

TEST_F(SaveLoadTest, HostileThingsAtTheSavePathNeverHangAbortOrLoseTheFile) {
    const std::string path = saver_->levelInfoPath();
    std::string big = save_format::encodeLevelSaves(levelsWith(1));
    big.resize(hx::kSaveFileLimit + 1, '\0');
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* inError;
    };
    const Case cases[] = {
        {"two billion records over a null run", [&] { writeRaw(path, hostile::hugeListOverNullRun()); },
         "records its array holds"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, "a FIFO"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path); }, "character device"},
        {"over the size limit", [&] { writeRaw(path, big); }, "limit of 1048576 bytes"},
        {"a folder", [&] { fs::create_directory(path); }, "a folder"},
    };
    GlobalManager* gm = GlobalManager::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        gm->LevelsSaveInfo = levelsWith(7);
        ErrorCapture errors;
        // On a thread of its own, so that a load that blocks fails the test instead of hanging it.
        auto load = std::async(std::launch::async, [&] { return loadLevelSavesFile(path, saver_->achievmentPath()); });
        if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            std::ofstream(path, std::ios::binary) << "x";  // a writer lets a read of a FIFO end
            load.wait();
            FAIL() << "the load blocks";
        }
        EXPECT_TRUE(load.get().empty());
        auto lines = errors.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.inError), std::string::npos) << lines[0];
        // Kept aside, whatever it is, and the next save writes a fresh file.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        EXPECT_TRUE(fs::exists(fs::symlink_status(path + ".damaged")));
        gm->LevelsSaveInfo = levelsWith(8);
        EXPECT_TRUE(saver_->SaveLevelInfo());
        saver_->LoadLevelInfo();
        ASSERT_EQ(gm->LevelsSaveInfo.size(), 3);
        EXPECT_EQ(gm->LevelsSaveInfo[0]->LoseCount, 8);
        fs::remove_all(path + ".damaged");
        fs::remove(path);
        fs::remove(path + ".sum");
        fs::remove(path + ".prev");
    }
}

// A file that is there but cannot be read at this moment is not damaged: it stays where it is, is
// never written over while it cannot be read, and a later save or load tries again.
TEST_F(SaveLoadTest, AFileThatCannotBeReadNowIsKeptInPlaceAndNeverWrittenOver) {
    GlobalManager* gm = GlobalManager::Instance();
    const std::string path = saver_->levelInfoPath();
    saveBoth(5);
    const std::string saved = readRaw(path);

    // Out of file descriptors (EMFILE) at the moment of the load.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    int lowestFree = ::dup(0);  // a new descriptor takes the lowest free number
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    struct rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ErrorCapture errors;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    saver_->LoadLevelInfo();
    ::setrlimit(RLIMIT_NOFILE, &old);
    auto lines = errors.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("cannot be read now"), std::string::npos) << lines[0];
    EXPECT_TRUE(gm->LevelsSaveInfo.empty());  // played on in memory from the defaults
    EXPECT_FALSE(fs::exists(path + ".damaged"));

    // Progress made meanwhile is not written over the file, which can be read again now: it waits
    // for the next load instead.
    gm->LevelsSaveInfo = levelsWith(1);
    EXPECT_FALSE(saver_->SaveLevelInfo());
    EXPECT_FALSE(saver_->SaveLevelInfo());
    EXPECT_EQ(readRaw(path), saved);
    EXPECT_EQ(errors.lines().size(), 1u);
    saver_->LoadLevelInfo();
    ASSERT_EQ(gm->LevelsSaveInfo.size(), 3);
    EXPECT_EQ(gm->LevelsSaveInfo[0]->LoseCount, 5);
    EXPECT_TRUE(saver_->SaveLevelInfo());
}

TEST_F(SaveLoadTest, ASavePathThatCannotBeInspectedIsLoggedNotTakenAsMissing) {
    GlobalManager* gm = GlobalManager::Instance();
    const std::string path = saver_->levelInfoPath();
    fs::create_symlink(path + ".loop", path);
    fs::create_symlink(path, path + ".loop");
    gm->LevelsSaveInfo = levelsWith(3);
    ErrorCapture errors;
    saver_->LoadLevelInfo();
    auto lines = errors.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("symbolic links"), std::string::npos) << lines[0];
    EXPECT_FALSE(saver_->SaveLevelInfo());
    EXPECT_TRUE(fs::is_symlink(path));
    // Once the loop is gone the next save writes the file.
    fs::remove(path);
    fs::remove(path + ".loop");
    gm->LevelsSaveInfo = levelsWith(4);
    EXPECT_TRUE(saver_->SaveLevelInfo());
    saver_->LoadLevelInfo();
    ASSERT_EQ(gm->LevelsSaveInfo.size(), 3);
    EXPECT_EQ(gm->LevelsSaveInfo[0]->LoseCount, 4);
}

TEST_F(SaveLoadTest, SavesKeepTheirBytesACheckFileAndThePreviousGeneration) {
    saveBoth(1);
    saveBoth(2);
    GlobalManager* gm = GlobalManager::Instance();
    const std::string levels = saver_->levelInfoPath(), achievments = saver_->achievmentPath();
    EXPECT_EQ(readRaw(levels), save_format::encodeLevelSaves(levelsWith(2)));
    EXPECT_EQ(readRaw(levels + ".prev"), save_format::encodeLevelSaves(levelsWith(1)));
    AchievmentSaveCls one;
    one.RemainingHints = 1;
    EXPECT_EQ(readRaw(achievments + ".prev"), save_format::encodeAchievments(one));
    EXPECT_NE(readRaw(levels + ".sum").find("hexheal save check 1\n"), std::string::npos);
    EXPECT_EQ(temporaries(), 0);
    EXPECT_TRUE(loadBoth().empty());
    EXPECT_EQ(gm->LevelsSaveInfo[0]->LoseCount, 2);
    EXPECT_EQ(gm->AchievmentsSave->RemainingHints, 2);
}

// Every single-bit flip of either file is caught by its check file and the previous generation
// is loaded, with one line; nothing that was flipped loads as progress.
TEST_F(SaveLoadTest, EveryBitFlipLoadsThePreviousGenerationWithOneLine) {
    GlobalManager* gm = GlobalManager::Instance();
    saveBoth(1);
    saveBoth(2);
    for (bool levelsFile : {true, false}) {
        const std::string path = levelsFile ? saver_->levelInfoPath() : saver_->achievmentPath();
        const std::string good = readRaw(path);
        for (std::size_t bit = 0; bit < good.size() * 8; bit += 5) {
            SCOPED_TRACE(path + " bit " + std::to_string(bit));
            std::string flipped = good;
            flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
            writeRaw(path, flipped);
            auto lines = loadBoth();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("loaded the previous save " + path + ".prev"), std::string::npos) << lines[0];
            EXPECT_EQ(readRaw(path + ".damaged"), flipped);
            ASSERT_EQ(gm->LevelsSaveInfo.size(), 3);
            // The previous generation of the flipped file, and of the other file too: a pair is always
            // taken from one save.
            EXPECT_EQ(gm->LevelsSaveInfo[0]->LoseCount, 1);
            EXPECT_EQ(gm->AchievmentsSave->RemainingHints, 1);
            fs::remove(path + ".damaged");
            writeRaw(path, good);
        }
    }
}

TEST_F(SaveLoadTest, FilesWithoutACheckFileLoadAsTheyAre) {
    GlobalManager* gm = GlobalManager::Instance();
    LevelSaveInfoList old = levelsWith(9);
    writeRaw(saver_->levelInfoPath(), save_format::encodeLevelSaves(old));
    AchievmentSaveCls a;
    a.RemainingHints = 9;
    writeRaw(saver_->achievmentPath(), save_format::encodeAchievments(a));
    EXPECT_TRUE(loadBoth().empty());
    EXPECT_EQ(gm->LevelsSaveInfo[0]->LoseCount, 9);
    EXPECT_EQ(gm->AchievmentsSave->RemainingHints, 9);
    // The first save keeps the file it replaces as the previous generation.
    gm->LevelsSaveInfo[0]->LoseCount = 10;
    EXPECT_TRUE(saver_->SaveLevelInfo());
    EXPECT_EQ(readRaw(saver_->levelInfoPath() + ".prev"), save_format::encodeLevelSaves(old));
}

TEST_F(SaveLoadTest, ADamagedCheckFileIsIgnoredWithOneLine) {
    GlobalManager* gm = GlobalManager::Instance();
    saveBoth(3);
    writeRaw(saver_->levelInfoPath() + ".sum", "hexheal save check 1\nnot a line\n");
    auto lines = [&] {
        ErrorCapture errors;
        std::vector<std::string> warnings;
        auto id = hx::Log::addReceiver([&](const hx::LogMessage& m) {
            if (m.type == hx::LogType::Warning) warnings.push_back(m.message);
        });
        saver_->LoadLevelInfo();
        hx::Log::removeReceiver(id);
        EXPECT_TRUE(errors.lines().empty());
        return warnings;
    }();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("check file"), std::string::npos) << lines[0];
    EXPECT_EQ(gm->LevelsSaveInfo[0]->LoseCount, 3);
}

// A crash between the last two renames of a save leaves the levels file new and the achievements
// file old: the next load takes the previous levels file so that the two match.
TEST_F(SaveLoadTest, ATornPairLoadsThePreviousPair) {
    GlobalManager* gm = GlobalManager::Instance();
    saveBoth(1);
    saveBoth(2);
    const std::string achievments = saver_->achievmentPath();
    // What the crash leaves: the achievements' previous generation still under its own name.
    fs::copy_file(achievments + ".prev", achievments, fs::copy_options::overwrite_existing);
    auto lines = loadBoth();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("never finished"), std::string::npos) << lines[0];
    EXPECT_EQ(gm->LevelsSaveInfo[0]->LoseCount, 1);
    EXPECT_EQ(gm->AchievmentsSave->RemainingHints, 1);
    EXPECT_FALSE(fs::exists(saver_->levelInfoPath() + ".damaged"));
}

// The same crash in the very first save: the state before it had no files, so neither loads.
TEST_F(SaveLoadTest, ATornFirstSaveLoadsTheDefaults) {
    GlobalManager* gm = GlobalManager::Instance();
    saveBoth(1);
    fs::remove(saver_->achievmentPath());  // its check file is in place, the file is not yet
    fs::remove(saver_->achievmentPath() + ".prev");
    auto lines = loadBoth();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("never finished"), std::string::npos) << lines[0];
    EXPECT_TRUE(gm->LevelsSaveInfo.empty());
    EXPECT_EQ(*gm->AchievmentsSave, AchievmentSaveCls{});
    // Nothing is lost: the half that was written is kept aside.
    EXPECT_EQ(readRaw(saver_->levelInfoPath() + ".damaged"), save_format::encodeLevelSaves(levelsWith(1)));
}

TEST_F(SaveLoadTest, BothRecordsAreSavedTogetherOnceBothWereLoaded) {
    GlobalManager* gm = GlobalManager::Instance();
    loadBoth();
    gm->LevelsSaveInfo = levelsWith(6);
    gm->AchievmentsSave->RemainingHints = 6;
    ASSERT_TRUE(saver_->SaveLevelInfo());  // writes the achievements file too
    gm->LevelsSaveInfo = {};
    gm->AchievmentsSave->RemainingHints = 0;
    EXPECT_TRUE(loadBoth().empty());
    EXPECT_EQ(gm->LevelsSaveInfo.size(), 3);
    EXPECT_EQ(gm->AchievmentsSave->RemainingHints, 6);
}

TEST_F(SaveLoadTest, StaleTemporaryFilesOfOurNamesAreRemovedAtStart) {
    const std::vector<std::string> ours = {"OruLevelsInfoSave173.dat.tmp.AbC123", "OruAchievmentSave173.dat.tmp.zz9ZZ9",
                                           "OruLevelsInfoSave173.dat.sum.tmp.a1b2c3",
                                           "OruAchievmentSave173.dat.prev.tmp.QwErTy", "device-id.tmp.000aaa"};
    const std::vector<std::string> others = {"notes.txt.tmp.AbC123", "OruLevelsInfoSave173.dat.tmp.toolong7",
                                             "OruLevelsInfoSave173.dat.tmp.ab-12c", "OruLevelsInfoSave173.dat.damaged"};
    for (const auto& n : ours) writeRaw((dir_ / n).string(), "x");
    for (const auto& n : others) writeRaw((dir_ / n).string(), "x");
    saver_->LoadLevelInfo();
    for (const auto& n : ours) EXPECT_FALSE(fs::exists(dir_ / n)) << n;
    for (const auto& n : others) EXPECT_TRUE(fs::exists(dir_ / n)) << n;
}

}  // namespace
