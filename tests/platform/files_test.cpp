#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("hexheal-files-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

TEST(AtomicWrite, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    std::string file = (dir.path / "save.dat").string();
    ASSERT_TRUE(hx::writeFileAtomically(file, std::string("first\0version", 13)));
    ASSERT_TRUE(hx::writeFileAtomically(file, "second"));
    EXPECT_EQ(hx::readWholeFile(file).value(), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);
}

TEST(AtomicWrite, AFailureBeforeTheRenameLeavesTheOldFileIntact) {
    TempDir dir;
    std::string file = (dir.path / "save.dat").string();
    ASSERT_TRUE(hx::writeFileAtomically(file, "old content"));
    hx::setAtomicWriteFailureBeforeRename(true);
    std::string error;
    bool ok = hx::writeFileAtomically(file, "new content that never lands", &error);
    hx::setAtomicWriteFailureBeforeRename(false);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(file), std::string::npos);
    EXPECT_EQ(hx::readWholeFile(file).value(), "old content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);
}

TEST(AtomicWrite, AnUnwritableFolderReportsAnErrorInsteadOfSuccess) {
    std::string error;
    EXPECT_FALSE(hx::writeFileAtomically("/nonexistent-folder/hexheal/save.dat", "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(hx::readWholeFile("/nonexistent-folder/hexheal/save.dat", &error));
}

TEST(DataFolder, AnOverrideIsUsedAndTheDeviceIdIsKeptThere) {
    TempDir dir;
    hx::Engine engine;
    hx::setPersistentDataPath(dir.path.string() + "/");
    EXPECT_EQ(hx::persistentDataPath(), dir.path.string());
    std::string id = hx::deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(hx::deviceUniqueIdentifier(), id);
    EXPECT_TRUE(fs::exists(dir.path / "device-id"));
    EXPECT_FALSE(hx::applicationVersion().empty());
}

TEST(DataFolder, BelongsToOneEngine) {
    TempDir dir;
    const std::string fallback = [] {
        hx::Engine plain;
        return hx::persistentDataPath();
    }();
    {
        hx::Engine engine;
        hx::setPersistentDataPath(dir.path.string());
        EXPECT_EQ(hx::persistentDataPath(), dir.path.string());
    }
    hx::Engine next;  // a fresh run starts from the environment again
    EXPECT_EQ(hx::persistentDataPath(), fallback);
    EXPECT_NE(hx::persistentDataPath(), dir.path.string());
}

}  // namespace
