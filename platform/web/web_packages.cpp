/*
 * Answers questions about downloads from a table that page script keeps on Module, one state per
 * package name, where "in" and "failed" are final and other values mean still coming. The C++
 * functions only turn the scripts' 0 or 1 into a bool.
 */
#include "platform/web/web_packages.h"

#include <emscripten.h>

#include <filesystem>
#include <system_error>

namespace {

// clang-format off
EM_JS(int, hx_packages_pending, (void), {
    var p = Module.hexhealPackages;
    if (!p) return 0;
    for (var name in p) if (p[name] !== "in" && p[name] !== "failed") return 1;
    return 0;
});

EM_JS(int, hx_package_settled, (const char* name), {
    var p = Module.hexhealPackages;
    if (p && p.index !== undefined && p.index !== "failed") return 0;  // the list of packages is still coming
    var state = p ? p[UTF8ToString(name)] : undefined;
    return state === undefined || state === "in" || state === "failed" ? 1 : 0;
});
// clang-format on

}  // namespace

namespace hx {

bool webPackagesPending() { return hx_packages_pending() != 0; }

bool webPackageSettled(const std::string& name) { return hx_package_settled(name.c_str()) != 0; }

// With the error_code overload, a lookup that fails gives false instead of throwing.
bool webFileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace hx
