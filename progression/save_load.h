#pragma once
// Reads and writes the two save records of GlobalManager to the player's data folder.
//
// Saves replace the file atomically (temporary file in the same folder, then rename), so a crash
// or a full disk during a save leaves the previous file whole. A file that exists but cannot be
// read is moved aside as "<name>.damaged" (".damaged.1", ".damaged.2", ... when that is taken),
// one error naming the file and the problem goes to the log, and the defaults of a missing file
// are used; the scene start-up goes on.

#include <string>

#include "platform/component.h"
#include "progression/achievment_save.h"
#include "progression/level_save_info_list.h"

class SaveLoadCls : public hx::Component {
 public:
  std::string levelinfoFilename = "/OruLevelsInfoSave173.dat";
  std::string achievmentFilename = "/OruAchievmentSave173.dat";

  // Replace GlobalManager's LevelsSaveInfo / AchievmentsSave by what the file holds.
  void LoadLevelInfo();
  void LoadAchievmentInfo();
  // Write GlobalManager's records; false (and one error in the log) when the write failed, in
  // which case the old file and the records in memory stay as they were.
  bool SaveLevelInfo();
  bool SaveAchievmentInfo();

  std::string levelInfoPath() const;
  std::string achievmentPath() const;
};

// The same reads and writes without the component, for tools and tests. A damaged file is handled
// as described above.
LevelSaveInfoList loadLevelSavesFile(const std::string& path);
AchievmentSaveCls loadAchievmentsFile(const std::string& path);
bool saveLevelSavesFile(const std::string& path, const LevelSaveInfoList& list);
bool saveAchievmentsFile(const std::string& path, const AchievmentSaveCls& save);

// Moves a damaged file to the first free "<path>.damaged", "<path>.damaged.1", ...; never replaces
// an existing file. Returns the new path, or empty (and *error) when it could not be moved.
std::string keepDamagedFile(const std::string& path, std::string* error);
