#pragma once
// Temporary folders for tests: made fresh under the system's temporary folder and removed, with
// everything in them, when the test ends.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/files.h"
#include "platform/scratch_folder.h"

namespace hexheal::test {

class TempFolder {
public:
    explicit TempFolder(const std::string& tag = "hexheal-test") {
        std::string error;
        if (!folder_.make(tag, &error))
            throw std::runtime_error("cannot make a temporary folder for " + tag + ": " + error);
        path_ = folder_.path();
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    hx::ScratchFolder folder_;  // removes the folder and everything in it
    std::filesystem::path path_;
};

// A temporary folder that is the current engine's data folder (make it after the engine).
class TempDataFolder : public TempFolder {
public:
    explicit TempDataFolder(const std::string& tag = "hexheal-data") : TempFolder(tag) {
        hx::setPersistentDataPath(str());
    }
};

}  // namespace hexheal::test
