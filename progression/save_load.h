#pragma once
// Reads and writes the two save records of GlobalManager to the player's data folder.
//
// Files in the data folder, for each save file NAME:
//   NAME        the save itself, byte for byte the format other implementations read and write
//   NAME.sum    its check file: size and CRC-32 of each generation that may be at NAME or NAME.prev,
//               with the partner file's generation it was saved alongside, and a CRC of its own
//   NAME.prev   the previous good generation (a second name of the file it replaced)
//
// A save writes and syncs every new file under a temporary name first, then puts the check files,
// the previous generations and the saves in place, one rename each; whichever step a crash stops at,
// the next load gives both files from one save, never older than the last save that went through.
// One process at a time writes in a folder (an advisory lock held for the rest of the run).
//
// Loading, what can be found at a save's path:
// - nothing: the defaults of a missing file; with a previous generation its check file lists, that;
// - a file that exists but cannot be read now (permissions, I/O error, a path that cannot be
//   inspected): one error line; the defaults are used in memory, the file stays where it is and is
//   never written over; each later save looks again and writes once the file is gone;
// - a file that is damaged (unreadable content, not a regular file, over 1 MiB, one flipped bit from
//   what its check file lists): one error line; a copy is kept as "<name>.damaged" (".damaged.1", ...
//   when taken); the previous generation is loaded when it matches its check file, else the defaults,
//   and put in place; the other file keeps its progress;
// - a whole save its check file does not list, put there after it: loaded as it is, one line;
// - a file without a check file (an older one, or written by another program): read as it is.
// Stale temporary files of these names are removed the first time a folder is loaded.

#include <string>

#include "platform/component.h"
#include "progression/achievment_save.h"
#include "progression/level_save_info_list.h"

namespace hexheal {

class SaveLoadCls : public hx::Component {
public:
    std::string levelinfoFilename = "/OruLevelsInfoSave173.dat";
    std::string achievmentFilename = "/OruAchievmentSave173.dat";

    // Replace GlobalManager's LevelsSaveInfo / AchievmentsSave by what the file holds.
    void LoadLevelInfo();
    void LoadAchievmentInfo();
    // Write GlobalManager's records (the other record too, as a pair, when it has been loaded or
    // saved in this run); false (and one error in the log) when the asked-for file was not written,
    // in which case the old files and the records in memory stay as they were.
    bool SaveLevelInfo();
    bool SaveAchievmentInfo();

    std::string levelInfoPath() const;
    std::string achievmentPath() const;
};

// The same reads and writes without the component, for tools and tests. `partner` names the other
// save file of the pair, consulted to pick a consistent generation; empty for a file on its own.
LevelSaveInfoList loadLevelSavesFile(const std::string& path, const std::string& partner = {});
AchievmentSaveCls loadAchievmentsFile(const std::string& path, const std::string& partner = {});
bool saveLevelSavesFile(const std::string& path, const LevelSaveInfoList& list);
bool saveAchievmentsFile(const std::string& path, const AchievmentSaveCls& save);
// Both files as a pair; a null record leaves its file alone.
bool saveSaveFiles(const std::string& levelsPath, const LevelSaveInfoList* levels, const std::string& achievmentsPath,
                   const AchievmentSaveCls* achievments);
// Already encoded bytes of either file (the save tool), with its check file and previous generation.
bool saveSaveFileBytes(const std::string& path, const std::string& bytes);

// Moves a damaged file to the first free "<path>.damaged", "<path>.damaged.1", ...; never replaces
// an existing file. With `keepOriginal` the file stays where it is too (a second name), and a copy of
// the same bytes kept before is not made again. Returns the new path, or empty (and *error) when it
// could not be kept.
std::string keepDamagedFile(const std::string& path, std::string* error, bool keepOriginal = false);

// CRC-32 (the common polynomial 0xEDB88320) of the bytes, as the check files hold it.
std::uint32_t saveChecksum(std::string_view bytes);

}  // namespace hexheal
