#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

std::atomic<bool> gFailBeforeRename{false};

std::string errnoText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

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

}  // namespace

void setAtomicWriteFailureBeforeRename(bool fail) { gFailBeforeRename = fail; }

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    fs::path target(path);
    fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string tmpl = (dir / (target.filename().string() + ".tmp.XXXXXX")).string();
    std::string tmpPath = tmpl;
    int fd = ::mkstemp(tmpPath.data());
    if (fd < 0) return fail(errnoText("cannot create a temporary file for", path));
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    std::string writeError = ok ? "" : errnoText("cannot write", tmpPath);
    if (::close(fd) != 0 && ok) {
        ok = false;
        writeError = errnoText("cannot close", tmpPath);
    }
    if (ok && gFailBeforeRename) {
        ok = false;
        writeError = "write of " + path + " stopped before the rename (test failure point)";
    }
    if (!ok) {
        ::unlink(tmpPath.c_str());
        return fail(writeError);
    }
    ::chmod(tmpPath.c_str(), 0644);
    if (::rename(tmpPath.c_str(), path.c_str()) != 0) {
        std::string text = errnoText("cannot rename the temporary file over", path);
        ::unlink(tmpPath.c_str());
        return fail(text);
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);  // makes the rename itself durable
        ::close(dfd);
    }
    return true;
}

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
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}
}  // namespace

std::string persistentDataPath() {
    std::string path;
    if (Engine* engine = Engine::currentOrNull(); engine && !engine->dataFolder().empty()) {
        path = engine->dataFolder();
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

void setPersistentDataPath(std::string path) {
    path = withoutTrailingSlash(std::move(path));
    std::error_code ec;
    fs::create_directories(path, ec);
    Engine::current().setDataFolder(std::move(path));
}

std::string contentPath(std::string_view relative) {
    std::string base;
    if (const char* env = std::getenv("HEXHEAL_CONTENT_DIR"); env && *env) {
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
    static std::mutex m;
    std::lock_guard lock(m);
    const std::string path = persistentDataPath() + "/device-id";
    if (auto existing = readWholeFile(path); existing && existing->size() >= 32) {
        return existing->substr(0, 32);
    }
    std::random_device rd;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id += kHex[rd() % 16];
    std::string err;
    if (!writeFileAtomically(path, id, &err)) Log::warning("device id not kept: " + err);
    return id;
}

std::string applicationVersion() { return HEXHEAL_VERSION; }

}  // namespace hx
