#include "progression/save_load.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/log.h"
#include "progression/global_manager.h"
#include "progression/save_format.h"

namespace {

// Reads the file at `path` with `decode`; on a missing file the defaults, on a damaged one the
// defaults after moving it aside and logging.
template <class T, class Decode>
T loadOrDefault(const std::string& path, T defaults, Decode decode) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return defaults;

  std::string problem;
  std::optional<T> result;
  if (std::filesystem::is_directory(status)) {
    problem = "it is a folder, not a file";
  } else if (auto bytes = hx::readWholeFile(path, &problem)) {
    result = decode(*bytes, &problem);
  }
  if (result) return std::move(*result);

  std::string moveError;
  std::string kept = keepDamagedFile(path, &moveError);
  std::string where = kept.empty() ? "; could not keep a copy: " + moveError : "; kept it as " + kept;
  hx::Log::error("Save file " + path + " is damaged and was not loaded (" + problem + ")" + where +
                 "; starting from the defaults");
  return defaults;
}

bool saveBytes(const std::string& path, const std::string& bytes) {
  std::string error;
  if (hx::writeFileAtomically(path, bytes, &error)) return true;
  hx::Log::error("Could not save " + path + ": " + error + "; the previous file is unchanged");
  return false;
}

}  // namespace

std::string keepDamagedFile(const std::string& path, std::string* error) {
  for (int n = 0; n < 10000; ++n) {
    std::string target = path + ".damaged" + (n == 0 ? "" : "." + std::to_string(n));
    // A hard link never replaces an existing name, so an earlier copy is never overwritten.
    if (::link(path.c_str(), target.c_str()) == 0) {
      if (::unlink(path.c_str()) != 0) {
        if (error) *error = std::string("could not remove ") + path + ": " + std::strerror(errno);
        return target;  // the copy exists; the damaged file stays too
      }
      return target;
    }
    if (errno == EEXIST) continue;
    // Folders and file systems without hard links: rename into a name checked to be free.
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) continue;
    std::filesystem::rename(path, target, ec);
    if (!ec) return target;
    if (error) *error = ec.message();
    return {};
  }
  if (error) *error = "too many damaged copies already";
  return {};
}

LevelSaveInfoList loadLevelSavesFile(const std::string& path) {
  return loadOrDefault(path, LevelSaveInfoList{}, [](const std::string& bytes, std::string* error) {
    return save_format::decodeLevelSaves(bytes, error);
  });
}

AchievmentSaveCls loadAchievmentsFile(const std::string& path) {
  return loadOrDefault(path, AchievmentSaveCls{}, [](const std::string& bytes, std::string* error) {
    return save_format::decodeAchievments(bytes, error);
  });
}

bool saveLevelSavesFile(const std::string& path, const LevelSaveInfoList& list) {
  return saveBytes(path, save_format::encodeLevelSaves(list));
}

bool saveAchievmentsFile(const std::string& path, const AchievmentSaveCls& save) {
  return saveBytes(path, save_format::encodeAchievments(save));
}

std::string SaveLoadCls::levelInfoPath() const { return hx::persistentDataPath() + levelinfoFilename; }
std::string SaveLoadCls::achievmentPath() const { return hx::persistentDataPath() + achievmentFilename; }

void SaveLoadCls::LoadLevelInfo() {
  GlobalManager* gm = GlobalManager::Instance();
  if (!gm) return;
  gm->LevelsSaveInfo = loadLevelSavesFile(levelInfoPath());
}

void SaveLoadCls::LoadAchievmentInfo() {
  GlobalManager* gm = GlobalManager::Instance();
  if (!gm) return;
  gm->AchievmentsSave = std::make_shared<AchievmentSaveCls>(loadAchievmentsFile(achievmentPath()));
}

bool SaveLoadCls::SaveLevelInfo() {
  GlobalManager* gm = GlobalManager::Instance();
  if (!gm) return false;
  return saveLevelSavesFile(levelInfoPath(), gm->LevelsSaveInfo);
}

bool SaveLoadCls::SaveAchievmentInfo() {
  GlobalManager* gm = GlobalManager::Instance();
  if (!gm) return false;
  if (!gm->AchievmentsSave) {
    hx::Log::error("Could not save " + achievmentPath() + ": the global record was never loaded");
    return false;
  }
  return saveAchievmentsFile(achievmentPath(), *gm->AchievmentsSave);
}
