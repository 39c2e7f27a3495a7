#pragma once
// File services of the engine: whole-file reads, crash-safe whole-file writes, the player's data folder,
// the shipped content folder, the device identifier and the application version.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hx {

// Writes `bytes` to a temporary file in the same folder, flushes and fsyncs it, then renames it over
// `path` (and fsyncs the folder). A crash or a full disk at any point leaves either the old file or the
// new one, never a torn file. On failure returns false, leaves `path` untouched and fills `error`.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// A file written and synced under a temporary name ("<target>.tmp.XXXXXX") next to its target and
// not yet in place; several can be staged and then put in place one rename each.
struct StagedFile {
    std::string target;
    std::string temp;
};
std::optional<StagedFile> stageFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);
// Renames the temporary file over its target and syncs the folder (unless `syncFolder` is false,
// for a caller that renames several files and syncs once). On failure the temporary file is
// removed and the target is untouched.
bool commitStaged(const StagedFile& staged, std::string* error = nullptr, bool syncFolder = true);
// Makes the renames done in the folder holding `path` durable.
void syncFolderOf(const std::string& path);
void discardStaged(const StagedFile& staged);

// Makes `to` a second name of the file at `from`, replacing whatever `to` was in one rename; where
// the file system has no hard links the bytes are copied (atomically) instead. The folder is not
// synced.
bool linkOver(const std::string& from, const std::string& to, std::string* error = nullptr);

// Makes `to` a second name of the file at `from` without ever replacing an existing `to`; where the file
// system has no hard links the bytes are copied to `to` (which must not exist). Fails with EEXIST's
// message when `to` exists; *exists tells that case apart.
bool linkNew(const std::string& from, const std::string& to, std::string* error = nullptr, bool* exists = nullptr);

// An advisory lock (flock) on a folder, held while the object lives: one process at a time writes the
// files in it. Where the platform has no such locks (the browser) every lock is granted.
class FolderLock {
public:
    // Nothing, with *error saying why, when another process holds the folder or it cannot be opened.
    static std::optional<FolderLock> tryLock(const std::string& folder, std::string* error = nullptr);
    FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Removes the temporary files "<name>.tmp.XXXXXX" that writes of the given names left in `folder`
// when they never finished (a crash, a kill). Other files are never touched. Returns how many.
int removeStaleTemporaries(const std::string& folder, const std::vector<std::string>& names);

// Test seam: when set, writeFileAtomically fails after writing the temporary file and before the
// rename, the way a crash at that moment would leave things (the temporary file is removed); so
// does commitStaged. Set for the current engine's run (there must be one); a new engine starts without.
void setAtomicWriteFailureBeforeRename(bool fail);

// Test seam for crash tests: once `steps` more renames, links, fsyncs and unlinks of this layer have
// been done, every later one fails without touching the disk, the way a process killed at that moment
// leaves the folder (temporary files stay where they are). A negative count turns it off. Set for the
// current engine's run (there must be one); a new engine, the next start, starts without.
void setFailureAfterSteps(int steps);
// How many such steps this run has done since the failure point was last set (tests count the steps of a
// save this way), and whether the failure point has stopped one.
int fileStepsTaken();
bool fileStepFailureTripped();

// Runs after every successful writeFileAtomically with the path written (the browser build copies the
// save folder into the browser's own storage there). Set for the current engine's run (there must be
// one); a new engine starts without, and an empty function removes it.
void setAfterAtomicWrite(std::function<void(const std::string& path)> hook);

// Marks `folder` as a scratch folder of the current engine's run (one removed when the run ends, such as
// the saves of an author's run of one puzzle): files written straight into it are not synced to disk,
// since nothing there has to outlive a crash. Every other write, the player's own saves above all, is
// synced as ever. An empty folder clears the mark; a new engine starts without.
void setScratchFolder(std::string folder);
// Test seam: how many files and folders the current engine's run has synced to disk so far.
std::uint64_t syncsThisRun();

std::optional<std::string> readWholeFile(const std::string& path, std::string* error = nullptr);

// Limits for files the game reads from the player's data folder (saves, settings).
inline constexpr std::size_t kSaveFileLimit = std::size_t{1} << 20;
// Limit for a script of an author's run (--script): far above any script written by hand.
inline constexpr std::size_t kScriptFileLimit = std::size_t{16} << 20;

// Why a capped read gave no bytes.
enum class ReadFailure {
    None,
    Missing,     // nothing at the path (ENOENT, ENOTDIR)
    NotRegular,  // a folder, FIFO, socket or device: never read, never waited on
    TooLarge,    // a regular file of more than the limit; at most limit + 1 bytes were read
    Unreadable,  // there but cannot be read now (EACCES, EIO, EMFILE, ELOOP, ...)
};

// Reads a regular file of at most `maxBytes` bytes. Never blocks on a FIFO and never reads more
// than `maxBytes` + 1 bytes, whatever sits at the path. On failure returns nothing, sets *failure
// and fills *error with one line naming the path and the problem.
std::optional<std::string> readFileCapped(const std::string& path, std::size_t maxBytes, std::string* error = nullptr,
                                          ReadFailure* failure = nullptr);

// The per-user folder for save files, without a trailing slash. Order: the folder set for the current
// engine (setPersistentDataPath, --data-dir), env HEXHEAL_DATA_DIR, $XDG_DATA_HOME/hexheal,
// ~/.local/share/hexheal. Created when asked for. Returned by value: a reporting thread may read it
// while the main thread sets it.
std::string persistentDataPath();
// Sets the data folder of the current engine (there must be one); a new engine starts without.
void setPersistentDataPath(std::string path);

// The shipped content folder (puzzles, art, sound): env HEXHEAL_CONTENT_DIR, else ./content when it
// holds content/Levels, else the content/ folder of the source tree the program was built from.
std::string contentPath(std::string_view relative = {});

// Content the platform downloads while the game runs (the browser fetches sound and most pictures after
// its first frame): whether a content file missing now is still on its way, and so will come, rather than
// missing. Set by the platform for the current engine's run (there must be one); without it (the desktop,
// where every file is there from the start) nothing is on its way.
void setFileOnItsWay(std::function<bool(const std::string& path)> onItsWay);
bool fileOnItsWay(const std::string& path);

// A random identifier made once per data folder and kept there in "device-id".
std::string deviceUniqueIdentifier();

std::string applicationVersion();

}  // namespace hx
