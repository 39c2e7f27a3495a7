#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "platform/engine.h"
#include "platform/log.h"

namespace fs = std::filesystem;

namespace hx {
namespace {

// Reads errno, so it has to run before any cleanup call that could overwrite it.
std::string errnoText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// write() may take only part of the bytes, so this loops on the rest; an interrupted call is
// simply tried again. Empty input succeeds without a write. On false, errno still holds the cause.
bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// What this run asked of every atomic write: the test failure point and the hook after the rename.
// Writes may come from any thread of the run.
struct AtomicWriteRun {
    std::atomic<bool> failBeforeRename{false};
    // The step failure point: how many steps may still go ahead (negative: no limit), how many went.
    std::mutex stepLock;
    int stepBudget = -1;
    int stepsTaken = 0;
    bool stepTripped = false;
    std::mutex lock;
    std::function<void(const std::string&)> afterWrite;
    fs::path scratchFolder;  // guarded by `lock`; empty: none
    std::atomic<std::uint64_t> syncs{0};
};

}  // namespace

void setAtomicWriteFailureBeforeRename(bool fail) {
    Engine::current().runState<AtomicWriteRun>().failBeforeRename = fail;
}

void setFailureAfterSteps(int steps) {
    auto& run = Engine::current().runState<AtomicWriteRun>();
    std::lock_guard lock(run.stepLock);
    run.stepBudget = steps;
    run.stepsTaken = 0;
    run.stepTripped = false;
}

int fileStepsTaken() {
    auto& run = Engine::current().runState<AtomicWriteRun>();
    std::lock_guard lock(run.stepLock);
    return run.stepsTaken;
}

bool fileStepFailureTripped() {
    auto& run = Engine::current().runState<AtomicWriteRun>();
    std::lock_guard lock(run.stepLock);
    return run.stepTripped;
}

namespace {
struct DownloadsRun {
    std::function<bool(const std::string&)> onItsWay;
};
}  // namespace

void setFileOnItsWay(std::function<bool(const std::string& path)> onItsWay) {
    Engine::current().runState<DownloadsRun>().onItsWay = std::move(onItsWay);
}

bool fileOnItsWay(const std::string& path) {
    Engine* engine = Engine::currentOrNull();
    if (!engine) return false;
    const auto& hook = engine->runState<DownloadsRun>().onItsWay;
    return hook && hook(path);
}

// Replaces the earlier hook; an empty function removes it. The hook runs on whichever thread did
// the write, after the rename.
void setAfterAtomicWrite(std::function<void(const std::string& path)> hook) {
    auto& run = Engine::current().runState<AtomicWriteRun>();
    std::lock_guard lock(run.lock);
    run.afterWrite = std::move(hook);
}

namespace {

constexpr const char* kStopped = "stopped by the test failure point";

// Whether one rename, link, fsync or unlink may go ahead (the step failure point); counts it when it may.
bool step() {
    Engine* engine = Engine::currentOrNull();
    if (!engine) return true;
    auto& run = engine->runState<AtomicWriteRun>();
    std::lock_guard lock(run.stepLock);
    if (run.stepTripped) return false;
    if (run.stepBudget >= 0 && run.stepsTaken >= run.stepBudget) {
        run.stepTripped = true;
        return false;
    }
    ++run.stepsTaken;
    return true;
}

bool stepsStopped() {
    Engine* engine = Engine::currentOrNull();
    if (!engine) return false;
    auto& run = engine->runState<AtomicWriteRun>();
    std::lock_guard lock(run.stepLock);
    return run.stepTripped;
}

void unlinkStep(const std::string& path) {
    if (step()) ::unlink(path.c_str());
}

// A bare name such as "save.json" has no parent, so it gives "." and the temporary file lands in
// the working folder next to its target.
fs::path folderOf(const std::string& path) {
    fs::path target(path);
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// "/a/b/./c/" and "/a/b/c" are one folder.
fs::path normalFolder(const fs::path& dir) {
    fs::path p = dir.lexically_normal();
    return p.has_filename() || !p.has_parent_path() ? p : p.parent_path();
}

void countSync() {
    if (Engine* engine = Engine::currentOrNull()) ++engine->runState<AtomicWriteRun>().syncs;
}

// Whether the folder is the run's scratch folder, whose files need not reach the disk.
bool isScratch(const fs::path& dir) {
    Engine* engine = Engine::currentOrNull();
    if (!engine) return false;
    auto& run = engine->runState<AtomicWriteRun>();
    std::lock_guard lock(run.lock);
    return !run.scratchFolder.empty() && normalFolder(dir) == run.scratchFolder;
}

void syncFolder(const fs::path& dir) {
    if (!step()) return;
    if (isScratch(dir)) return;
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);  // makes a rename itself durable
        ::close(dfd);
        countSync();
    }
}

}  // namespace

void setScratchFolder(std::string folder) {
    auto& run = Engine::current().runState<AtomicWriteRun>();
    std::lock_guard lock(run.lock);
    run.scratchFolder = folder.empty() ? fs::path() : normalFolder(folder);
}

std::uint64_t syncsThisRun() { return Engine::current().runState<AtomicWriteRun>().syncs; }

std::optional<StagedFile> stageFile(const std::string& path, std::string_view bytes, std::string* error) {
    auto fail = [&](std::string text) -> std::optional<StagedFile> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    fs::path target(path);
    if (stepsStopped()) return fail("cannot write " + path + ": " + kStopped);
    std::string tmpPath = (folderOf(path) / (target.filename().string() + ".tmp.XXXXXX")).string();
    int fd = ::mkstemp(tmpPath.data());
    if (fd < 0) return fail(errnoText("cannot create a temporary file for", path));
    const bool sync = !isScratch(folderOf(path));
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, 0644) == 0;
    bool stopped = ok && !step();
    ok = ok && !stopped && (!sync || ::fsync(fd) == 0);
    if (ok && sync) countSync();
    std::string writeError = stopped ? "cannot sync " + tmpPath + ": " + kStopped
                             : ok    ? ""
                                     : errnoText("cannot write", tmpPath);
    if (::close(fd) != 0 && ok) {
        ok = false;
        writeError = errnoText("cannot close", tmpPath);
    }
    if (!ok) {
        unlinkStep(tmpPath);
        return fail(writeError);
    }
    return StagedFile{path, tmpPath};
}

void syncFolderOf(const std::string& path) { syncFolder(folderOf(path)); }

bool commitStaged(const StagedFile& staged, std::string* error, bool sync) {
    auto fail = [&](std::string text) {
        unlinkStep(staged.temp);
        if (error) *error = std::move(text);
        return false;
    };
    // Without an engine (a tool that only converts files) there is neither a failure point nor a hook.
    Engine* engine = Engine::currentOrNull();
    AtomicWriteRun* run = engine ? &engine->runState<AtomicWriteRun>() : nullptr;
    if (run && run->failBeforeRename)
        return fail("write of " + staged.target + " stopped before the rename (test failure point)");
    if (!step()) {
        if (error) *error = "cannot rename the temporary file over " + staged.target + ": " + kStopped;
        return false;
    }
    if (::rename(staged.temp.c_str(), staged.target.c_str()) != 0)
        return fail(errnoText("cannot rename the temporary file over", staged.target));
    if (sync) syncFolder(folderOf(staged.target));
    if (run) {
        std::function<void(const std::string&)> afterWrite;
        {
            std::lock_guard lock(run->lock);
            afterWrite = run->afterWrite;
        }
        if (afterWrite) afterWrite(staged.target);
    }
    return true;
}

void discardStaged(const StagedFile& staged) { unlinkStep(staged.temp); }

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    auto staged = stageFile(path, bytes, error);
    return staged && commitStaged(*staged, error);
}

bool linkOver(const std::string& from, const std::string& to, std::string* error) {
    fs::path target(to);
    std::random_device rd;
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix;
        for (int i = 0; i < 6; ++i) suffix += kChars[rd() % 62];
        std::string tmp = (folderOf(to) / (target.filename().string() + ".tmp." + suffix)).string();
        if (!step()) {
            if (error) *error = "cannot link " + from + ": " + kStopped;
            return false;
        }
        if (::link(from.c_str(), tmp.c_str()) == 0) {
            if (!step()) {
                if (error) *error = "cannot rename a new name over " + to + ": " + kStopped;
                return false;
            }
            if (::rename(tmp.c_str(), to.c_str()) != 0) {
                if (error) *error = errnoText("cannot rename a new name over", to);
                unlinkStep(tmp);
                return false;
            }
            return true;
        }
        if (errno == EEXIST) continue;
        if (errno == EPERM || errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EMLINK) {
            // No hard links here: a copy does the same job at the cost of the bytes.
            auto bytes = readFileCapped(from, std::size_t{64} << 20, error);
            return bytes && writeFileAtomically(to, *bytes, error);
        }
        if (error) *error = errnoText("cannot link", from);
        return false;
    }
    if (error) *error = "cannot find a free temporary name for " + to;
    return false;
}

bool linkNew(const std::string& from, const std::string& to, std::string* error, bool* exists) {
    if (exists) *exists = false;
    if (!step()) {
        if (error) *error = "cannot link " + from + " as " + to + ": " + kStopped;
        return false;
    }
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    int e = errno;
    if (e == EEXIST) {
        if (exists) *exists = true;
        if (error) *error = to + " exists already";
        return false;
    }
    if (e == EPERM || e == EXDEV || e == ENOSYS || e == EOPNOTSUPP || e == EMLINK) {
        // No hard links here: a copy under a name checked to be free.
        std::error_code ec;
        if (fs::exists(fs::symlink_status(to, ec))) {
            if (exists) *exists = true;
            if (error) *error = to + " exists already";
            return false;
        }
        auto bytes = readFileCapped(from, std::size_t{64} << 20, error);
        return bytes && writeFileAtomically(to, *bytes, error);
    }
    if (error) *error = "cannot link " + from + " as " + to + ": " + std::strerror(e);
    return false;
}

std::optional<FolderLock> FolderLock::tryLock(const std::string& folder, std::string* error) {
#if defined(__EMSCRIPTEN__)
    (void)folder;
    (void)error;
    return FolderLock(-1);  // one page runs the game; the browser has no such locks
#else
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = errnoText("cannot open the folder", folder);
        return std::nullopt;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        int e = errno;
        ::close(fd);
        if (error)
            *error = e == EWOULDBLOCK ? "another process is using the folder " + folder + " (it holds its lock)"
                                      : "cannot lock the folder " + folder + ": " + std::strerror(e);
        return std::nullopt;
    }
    return FolderLock(fd);
#endif
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

int removeStaleTemporaries(const std::string& folder, const std::vector<std::string>& names) {
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        for (const auto& name : names) {
            const std::string prefix = name + ".tmp.";
            if (file.size() != prefix.size() + 6 || !file.starts_with(prefix)) continue;
            bool ours = std::all_of(file.begin() + static_cast<std::ptrdiff_t>(prefix.size()), file.end(),
                                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
            std::error_code removeError;
            if (ours && it->is_regular_file(removeError) && step() && fs::remove(it->path(), removeError)) ++removed;
        }
    }
    return removed;
}

// Has no size limit and does not check the kind of file; readFileCapped does both. An empty file
// gives an empty string, not a failure.
std::optional<std::string> readWholeFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    return std::move(ss).str();
}

namespace {

const char* fileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "not a regular file";
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}
}  // namespace

std::optional<std::string> readFileCapped(const std::string& path, std::size_t maxBytes, std::string* error,
                                          ReadFailure* failure) {
    auto fail = [&](ReadFailure why, std::string text) -> std::optional<std::string> {
        if (failure) *failure = why;
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    auto failErrno = [&](const char* what) {
        // Saved first, because building the message may change errno.
        int e = errno;
        ReadFailure why = (e == ENOENT || e == ENOTDIR) ? ReadFailure::Missing : ReadFailure::Unreadable;
        return fail(why, std::string(what) + " " + path + ": " + std::strerror(e));
    };
    if (failure) *failure = ReadFailure::None;

    // Looked at before opening, so that opening a device (which may have side effects) never happens.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return failErrno("cannot inspect");
    if (!S_ISREG(st.st_mode))
        return fail(ReadFailure::NotRegular, path + " is " + fileKind(st.st_mode) + ", not a regular file");

    // O_NONBLOCK: should the path turn into a FIFO between the stat and the open, the open still
    // returns at once and the fstat below turns it away.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failErrno("cannot open");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Judges the file actually opened, since the path may have been replaced after the first look.
    if (::fstat(fd, &st) != 0) return failErrno("cannot inspect");
    if (!S_ISREG(st.st_mode))
        return fail(ReadFailure::NotRegular, path + " is " + fileKind(st.st_mode) + ", not a regular file");
    auto tooLarge = [&](std::uint64_t size) {
        return fail(ReadFailure::TooLarge, path + " is larger than the limit of " + std::to_string(maxBytes) +
                                               " bytes (" + std::to_string(size) + " bytes)");
    };
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return tooLarge(static_cast<std::uint64_t>(st.st_size));

    // The size may change while we read; the read stops one byte past the limit whatever happens.
    std::string bytes;
    // The spare byte lets the end be noticed without growing: a 10-byte file gets an 11-byte
    // buffer, the first read fills 10 and the second returns 0.
    bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), maxBytes) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > maxBytes) return tooLarge(have);
            // Doubles for a file that grew, but never beyond one byte over the limit: with a limit
            // of 100, 11 goes to 22, 44, 88 and then 101. Filling that last byte proves the file
            // too large.
            bytes.resize(std::min(maxBytes + 1, bytes.size() * 2));
        }
        ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failErrno("cannot read");
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have > maxBytes) return tooLarge(have);
    bytes.resize(have);
    return bytes;
}

// The first non-empty source wins: this run's folder, then the three environment variables in
// turn, then a folder under the working directory. A variable set to nothing counts as unset.
// Failure to create the folder is not reported here; it shows when a file is written.
std::string persistentDataPath() {
    Engine* engine = Engine::currentOrNull();
    std::string path = engine ? engine->dataFolder() : std::string();
    if (!path.empty()) {
        // the folder set for this run
    } else if (const char* env = std::getenv("HEXHEAL_DATA_DIR"); env && *env) {
        path = env;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        path = std::string(xdg) + "/hexheal";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        path = std::string(home) + "/.local/share/hexheal";
    } else {
        path = "./hexheal-data";
    }
    path = withoutTrailingSlash(std::move(path));
    std::error_code ec;
    fs::create_directories(path, ec);
    return path;
}

// Needs a live engine. An empty path brings back the default search of persistentDataPath.
void setPersistentDataPath(std::string path) {
    path = withoutTrailingSlash(std::move(path));
    std::error_code ec;
    fs::create_directories(path, ec);
    Engine::current().setDataFolder(std::move(path));
}

std::string contentPath(std::string_view relative) {
    std::string base;
    if (const char* env = std::getenv("HEXHEAL_CONTENT_DIR"); env && *env) {
        // Taken as given, without checking that the folder exists.
        base = env;
    } else if (fs::exists("content/Levels")) {
        base = "content";
    } else {
        base = std::string(HEXHEAL_SOURCE_DIR) + "/content";
    }
    if (relative.empty()) return base;
    return base + "/" + std::string(relative);
}

std::string deviceUniqueIdentifier() {
    // Without the lock, two threads asking for the first time could each make and return a
    // different id.
    static std::mutex m;
    std::lock_guard lock(m);
    const std::string path = persistentDataPath() + "/device-id";
    // Only the first 32 characters count, so a trailing newline does no harm. A missing, shorter
    // or oversized file leads to a new id that replaces it.
    if (auto existing = readFileCapped(path, 4096); existing && existing->size() >= 32) {
        return existing->substr(0, 32);
    }
    std::random_device rd;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id += kHex[rd() % 16];
    std::string err;
    // The id is still returned, but the next call finds no file and makes another.
    if (!writeFileAtomically(path, id, &err)) Log::warning("device id not kept: " + err);
    return id;
}

std::string applicationVersion() { return HEXHEAL_VERSION; }

}  // namespace hx
