#pragma once
// A fresh folder under the system's temporary folder for the files of one run (the saves of an author's
// run of one puzzle or of a picture), removed with everything in it when the folder object goes.

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace hx {

class ScratchFolder {
public:
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    // Makes the folder, named `tag` and six random characters; on failure fills `error` and returns false.
    bool make(const std::string& tag, std::string* error) {
        std::error_code ec;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        if (ec) {
            *error = "cannot find the temporary folder: " + ec.message();
            return false;
        }
        std::string pattern = (temp / (tag + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) {
            *error = "cannot make a scratch folder " + pattern + ": " + std::strerror(errno);
            return false;
        }
        path_ = pattern;
        return true;
    }
    // Empty until made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace hx
