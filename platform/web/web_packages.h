#pragma once
// The page's later packages: what the first frame does not need (sound, story pages, level art) is
// downloaded after it by the page (index.html) and written into the virtual file system as each package
// arrives. The game asks here whether a package is in, so that a screen that needs one waits for it
// instead of showing a missing picture or playing silently.

#include <string>

namespace hx {

// Some package is still on its way (not in, and not given up after its retries).
bool webPackagesPending();
// The named package is in, or was given up (then its files are missing and say so when loaded), or it is
// not a package of this build (the list of packages read, without it).
bool webPackageSettled(const std::string& name);
bool webFileExists(const std::string& path);

}  // namespace hx
