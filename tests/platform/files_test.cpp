#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct TempDir : hexheal::test::TempFolder {
    TempDir() : TempFolder("hexheal-files") {}
};

TEST(AtomicWrite, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    std::string file = (dir.path() / "save.dat").string();
    ASSERT_TRUE(hx::writeFileAtomically(file, std::string("first\0version", 13)));
    ASSERT_TRUE(hx::writeFileAtomically(file, "second"));
    EXPECT_EQ(hx::readWholeFile(file).value(), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

TEST(AtomicWrite, AFailureBeforeTheRenameLeavesTheOldFileIntact) {
    TempDir dir;
    std::string file = (dir.path() / "save.dat").string();
    ASSERT_TRUE(hx::writeFileAtomically(file, "old content"));
    hx::setAtomicWriteFailureBeforeRename(true);
    std::string error;
    bool ok = hx::writeFileAtomically(file, "new content that never lands", &error);
    hx::setAtomicWriteFailureBeforeRename(false);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(file), std::string::npos);
    EXPECT_EQ(hx::readWholeFile(file).value(), "old content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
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
    hx::setPersistentDataPath(dir.str() + "/");
    EXPECT_EQ(hx::persistentDataPath(), dir.str());
    std::string id = hx::deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(hx::deviceUniqueIdentifier(), id);
    EXPECT_TRUE(fs::exists(dir.path() / "device-id"));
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
        hx::setPersistentDataPath(dir.str());
        EXPECT_EQ(hx::persistentDataPath(), dir.str());
    }
    hx::Engine next;  // a fresh run starts from the environment again
    EXPECT_EQ(hx::persistentDataPath(), fallback);
    EXPECT_NE(hx::persistentDataPath(), dir.str());
}

}  // namespace
