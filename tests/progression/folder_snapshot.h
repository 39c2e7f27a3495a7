#pragma once
// Every file of a folder with its bytes and modification time, and putting them back as they were
// (the times too: damage on a disk keeps the time of the last write), for tests that try many
// changes to one state of a data folder.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/files.h"

namespace hexheal::test {

struct SavedFile {
    std::string bytes;
    std::filesystem::file_time_type when;
};
using FolderSnapshot = std::map<std::string, SavedFile>;  // by file name

inline FolderSnapshot snapshotOf(const std::filesystem::path& dir) {
    FolderSnapshot out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out[e.path().filename().string()] = {hx::readWholeFile(e.path().string()).value_or(""), e.last_write_time()};
    return out;
}

// Makes the folder hold exactly the snapshot's files again.
inline void restoreFolder(const std::filesystem::path& dir, const FolderSnapshot& saved) {
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
    for (const auto& [name, s] : saved) {
        std::ofstream(dir / name, std::ios::binary) << s.bytes;
        std::filesystem::last_write_time(dir / name, s.when);
    }
}

}  // namespace hexheal::test
