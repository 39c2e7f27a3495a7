#pragma once
// File services of the engine: whole-file reads, crash-safe whole-file writes, the player's data folder,
// the shipped content folder, the device identifier and the application version.

#include <optional>
#include <string>
#include <string_view>

namespace hx {

// Writes `bytes` to a temporary file in the same folder, flushes and fsyncs it, then renames it over
// `path` (and fsyncs the folder). A crash or a full disk at any point leaves either the old file or the
// new one, never a torn file. On failure returns false, leaves `path` untouched and fills `error`.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Test seam: when set, writeFileAtomically fails after writing the temporary file and before the
// rename, the way a crash at that moment would leave things (the temporary file is removed).
void setAtomicWriteFailureBeforeRename(bool fail);

std::optional<std::string> readWholeFile(const std::string& path, std::string* error = nullptr);

// The per-user folder for save files, without a trailing slash. Order: the folder set for the current
// engine (setPersistentDataPath, --data-dir), env HEXHEAL_DATA_DIR, $XDG_DATA_HOME/hexheal,
// ~/.local/share/hexheal. Created when asked for.
std::string persistentDataPath();
// Sets the data folder of the current engine (there must be one); a new engine starts without.
void setPersistentDataPath(std::string path);

// The shipped content folder (puzzles, art, sound): env HEXHEAL_CONTENT_DIR, else ./content when it
// holds content/Levels, else the content/ folder of the source tree the program was built from.
std::string contentPath(std::string_view relative = {});

// A random identifier made once per data folder and kept there in "device-id".
std::string deviceUniqueIdentifier();

std::string applicationVersion();

}  // namespace hx
