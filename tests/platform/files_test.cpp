/*
 * Checks atomic file writing, size-limited reading and the data folder against real files in
 * temporary folders. Writes are judged by what they leave behind: the bytes read back, the number
 * of folder entries and the count of disk syncs. Limited reads are judged by the failure reason
 * they give. The failure point, the scratch folder and the data path belong to the running Engine,
 * so tests that set them create an Engine first, and some start another to see the setting gone.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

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
    // The length is given because the text holds a zero byte: 5 + 1 + 7 = 13. Built from the bare
    // literal, the string would end after "first".
    ASSERT_TRUE(hx::writeFileAtomically(file, std::string("first\0version", 13)));
    ASSERT_TRUE(hx::writeFileAtomically(file, "second"));
    EXPECT_EQ(hx::readWholeFile(file).value(), "second");
    // The distance between the iterators counts the folder's entries; 1 means that only save.dat
    // is there.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

TEST(AtomicWrite, AFailureBeforeTheRenameLeavesTheOldFileIntact) {
    TempDir dir;
    hx::Engine engine;  // the failure point is set for this run only
    std::string file = (dir.path() / "save.dat").string();
    ASSERT_TRUE(hx::writeFileAtomically(file, "old content"));
    // Set only after the first write, which has to succeed so that there is old content to keep.
    hx::setAtomicWriteFailureBeforeRename(true);
    std::string error;
    bool ok = hx::writeFileAtomically(file, "new content that never lands", &error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(file), std::string::npos);
    EXPECT_EQ(hx::readWholeFile(file).value(), "old content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

TEST(AtomicWrite, OnlyFilesStraightInTheRunsScratchFolderSkipTheDiskSync) {
    TempDir scratch, saves;
    fs::create_directory(scratch.path() / "sub");
    // Returns how many syncs one write added, as a difference, so earlier writes in the same run
    // do not matter. The read back shows that a write without syncs still delivers its bytes. The
    // checks are EXPECT because ASSERT returns without a value and cannot be used in a lambda that
    // returns one.
    auto syncsOfWriting = [](const fs::path& file, const std::string& bytes) {
        const std::uint64_t before = hx::syncsThisRun();
        EXPECT_TRUE(hx::writeFileAtomically(file.string(), bytes)) << file;
        EXPECT_EQ(hx::readWholeFile(file.string()).value_or(""), bytes) << file;
        return hx::syncsThisRun() - before;
    };
    {
        hx::Engine engine;
        EXPECT_EQ(syncsOfWriting(scratch / "a.dat", "before the mark"), 2u);  // the file and its folder
        // The extra "/./" names the same folder in another spelling, so a plain comparison of the
        // two strings would miss the match.
        hx::setScratchFolder(scratch.str() + "/./");
        EXPECT_EQ(syncsOfWriting(scratch / "a.dat", "scratch"), 0u);
        EXPECT_EQ(syncsOfWriting(saves / "a.dat", "the player's"), 2u);
        EXPECT_EQ(syncsOfWriting(scratch / "sub" / "a.dat", "below it"), 2u);
        hx::setScratchFolder("");
        EXPECT_EQ(syncsOfWriting(scratch / "a.dat", "mark cleared"), 2u);
        // The mark is left set when this run ends, so that the next run has something it must not
        // inherit.
        hx::setScratchFolder(scratch.str());
    }
    hx::Engine next;  // a new run starts without the mark
    EXPECT_EQ(syncsOfWriting(scratch / "a.dat", "next run"), 2u);
    // The two entries are a.dat and sub; the skipped syncs must not leave temporary files behind
    // either.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator{}), 2);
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
    // The path comes back without the trailing slash it was set with.
    EXPECT_EQ(hx::persistentDataPath(), dir.str());
    std::string id = hx::deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    // The second call must give the identifier already made, not draw a new one.
    EXPECT_EQ(hx::deviceUniqueIdentifier(), id);
    EXPECT_TRUE(fs::exists(dir.path() / "device-id"));
    EXPECT_FALSE(hx::applicationVersion().empty());
}

// Makes a file of exactly n bytes, or an empty one for 0. The stream closes on return, so the
// bytes are in the file before a test reads it.
void writeBytes(const fs::path& p, std::size_t n) {
    std::ofstream out(p, std::ios::binary);
    out << std::string(n, 'x');
}

TEST(CappedRead, TakesRegularFilesUpToTheLimitAndNothingElse) {
    TempDir dir;
    writeBytes(dir.path() / "empty", 0);
    writeBytes(dir.path() / "at-limit", 1000);
    writeBytes(dir.path() / "over-limit", 1001);
    fs::create_directory(dir.path() / "folder");
    // /dev/zero never reaches an end and reports no useful size, so it has to be refused by its
    // type. The link shows that the type of the target counts, not that of the link.
    fs::create_symlink("/dev/zero", dir.path() / "zero-link");
    // A link may be made before its target exists, which lets the two links point at each other.
    fs::create_symlink(dir.path() / "loop-b", dir.path() / "loop-a");
    fs::create_symlink(dir.path() / "loop-a", dir.path() / "loop-b");
    // The size is compared only for reads that succeed, and inError only for reads that fail.
    struct Case {
        const char* name;
        fs::path path;
        hx::ReadFailure expected;
        std::size_t size;
        const char* inError;
    };
    const Case cases[] = {
        {"empty file", dir.path() / "empty", hx::ReadFailure::None, 0, ""},
        {"exactly the limit", dir.path() / "at-limit", hx::ReadFailure::None, 1000, ""},
        {"one byte over", dir.path() / "over-limit", hx::ReadFailure::TooLarge, 0, "limit of 1000 bytes"},
        {"missing", dir.path() / "missing", hx::ReadFailure::Missing, 0, "No such file"},
        {"below a file", dir.path() / "empty" / "x", hx::ReadFailure::Missing, 0, "Not a directory"},
        {"folder", dir.path() / "folder", hx::ReadFailure::NotRegular, 0, "a folder"},
        {"/dev/zero", "/dev/zero", hx::ReadFailure::NotRegular, 0, "character device"},
        {"link to /dev/zero", dir.path() / "zero-link", hx::ReadFailure::NotRegular, 0, "character device"},
        {"link loop", dir.path() / "loop-a", hx::ReadFailure::Unreadable, 0, "symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Starts at a value other than None, so a successful read has to write None itself to
        // pass.
        hx::ReadFailure why = hx::ReadFailure::Missing;
        auto bytes = hx::readFileCapped(c.path.string(), 1000, &error, &why);
        EXPECT_EQ(why, c.expected);
        if (c.expected == hx::ReadFailure::None) {
            // Must be an ASSERT, since the next line looks into the optional and may not do so
            // when it is empty.
            ASSERT_TRUE(bytes);
            EXPECT_EQ(bytes->size(), c.size);
            EXPECT_TRUE(error.empty()) << error;
        } else {
            EXPECT_FALSE(bytes);
            EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
            EXPECT_NE(error.find(c.inError), std::string::npos) << error;
        }
    }
}

TEST(CappedRead, AFifoIsTurnedAwayAtOnceInsteadOfWaitedOn) {
    TempDir dir;
    std::string fifo = (dir.path() / "save.dat").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The read gets its own thread so that a blocked open cannot hang the test itself. The future
    // of std::async waits for its task when destroyed, so the reader has to be released on each
    // way out.
    auto read = std::async(std::launch::async, [&] {
        hx::ReadFailure why = hx::ReadFailure::None;
        std::string error;
        bool got = hx::readFileCapped(fifo, hx::kSaveFileLimit, &error, &why).has_value();
        return std::make_pair(got, why);
    });
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Give the blocked reader a writer so the test can end, then fail.
        int fd = ::open(fifo.c_str(), O_WRONLY);
        // Closing the write end gives the reader an end of file, so the wait below can finish.
        if (fd >= 0) ::close(fd);
        read.wait();
        FAIL() << "reading a FIFO blocked";
    }
    auto [got, why] = read.get();
    EXPECT_FALSE(got);
    EXPECT_EQ(why, hx::ReadFailure::NotRegular);
}

TEST(CappedRead, AFileWithoutReadPermissionIsUnreadableNotMissing) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permissions";
    TempDir dir;
    writeBytes(dir.path() / "locked", 10);
    // The permissions go only after the bytes are written, because opening the file for writing
    // would be refused too.
    fs::permissions(dir.path() / "locked", fs::perms::none);
    hx::ReadFailure why = hx::ReadFailure::None;
    EXPECT_FALSE(hx::readFileCapped((dir.path() / "locked").string(), 100, nullptr, &why));
    EXPECT_EQ(why, hx::ReadFailure::Unreadable);
}

// The folder is a process-wide value that the reporting thread reads while the main thread may
// set it; a reader must get a copy made under the lock, never a reference to a string being
// replaced.
TEST(DataFolder, ReadingItWhileAnotherThreadSetsItIsSafe) {
    hx::Engine engine;
    TempDir dir;
    const std::string shortPath = dir.str() + "/a";
    // The two paths differ by 199 characters, so a value mixed from both would match neither.
    const std::string longPath = dir.str() + "/" + std::string(200, 'b');
    // Set before the reader starts; otherwise its first read could return the default path and
    // count as a failure.
    hx::setPersistentDataPath(shortPath);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            std::string p = hx::persistentDataPath();
            if (p != shortPath && p != longPath) {
                ADD_FAILURE() << "read a path that was never set: " << p.size() << " bytes";
                break;
            }
        }
    });
    // Even rounds set the long path and odd ones the short path, so each call changes the value.
    for (int i = 0; i < 3000; ++i) hx::setPersistentDataPath(i % 2 ? shortPath : longPath);
    stop = true;
    // The join must come before the locals captured by reference go away, and a thread destroyed
    // while still joinable ends the process.
    reader.join();
}

TEST(DataFolder, BelongsToOneEngine) {
    TempDir dir;
    // The default path is taken from a run without an override, and that run is over before the
    // next one begins.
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
    // Without this check the test would also pass if the default happened to be the temporary
    // folder.
    EXPECT_NE(hx::persistentDataPath(), dir.str());
}

}  // namespace
