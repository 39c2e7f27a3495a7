#include "progression/save_load.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "progression/global_manager.h"
#include "progression/nrbf.h"
#include "progression/save_format.h"
#include "progression/world_unlock.h"

namespace hexheal {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCheckFileLimit = 4096;
constexpr std::string_view kCheckHeader = "hexheal save check 1";

std::string checkPathOf(const std::string& path) { return path + ".sum"; }
std::string previousPathOf(const std::string& path) { return path + ".prev"; }

// One generation of a save as its check file lists it. Generation numbers grow with every save;
// the two files of a pair save carry the same number and the mark `pair`, so that a load can tell a
// half-done pair (one file has the number, the other does not) from a file saved on its own.
struct CheckEntry {
    std::uint64_t generation = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    bool pair = false;
};

std::string formatCheckFile(const std::vector<CheckEntry>& entries) {
    std::string out(kCheckHeader);
    out += "\n";
    for (const auto& e : entries) {
        char line[64];
        std::snprintf(line, sizeof line, "%llu %llu %08x %c\n", static_cast<unsigned long long>(e.generation),
                      static_cast<unsigned long long>(e.size), e.crc, e.pair ? 'p' : 's');
        out += line;
    }
    return out;
}

// Nothing when the text is not a check file of ours, in every detail.
std::optional<std::vector<CheckEntry>> parseCheckFile(const std::string& text) {
    std::vector<CheckEntry> entries;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kCheckHeader) return std::nullopt;
    while (std::getline(in, line)) {
        unsigned long long gen = 0, size = 0;
        unsigned crc = 0;
        char kind = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "%llu %llu %8x %c%n", &gen, &size, &crc, &kind, &used) != 4 ||
            static_cast<std::size_t>(used) != line.size() || (kind != 'p' && kind != 's'))
            return std::nullopt;
        entries.push_back({gen, size, crc, kind == 'p'});
    }
    if (entries.empty() || entries.size() > 2 || !text.ends_with('\n')) return std::nullopt;
    return entries;
}

// Whether the bytes decode as a save file of either kind.
bool decodesAsSave(const std::string& bytes) {
    std::string error;
    auto doc = nrbf::read(bytes, &error);
    if (!doc) return false;
    return save_format::isLevelSaves(*doc) ? save_format::decodeLevelSaves(*doc, &error).has_value()
                                           : save_format::decodeAchievments(*doc, &error).has_value();
}

// What is found at one of a save's two paths (the save or its previous generation).
struct Candidate {
    std::string path;
    hx::ReadFailure failure = hx::ReadFailure::Missing;
    std::string problem;
    std::string bytes;
    std::vector<CheckEntry> matches;  // the check file's entries these bytes are (equal saves share bytes)

    bool present() const { return failure == hx::ReadFailure::None; }
    bool verified() const { return present() && !matches.empty(); }
};

Candidate inspect(const std::string& path, const std::vector<CheckEntry>* entries) {
    Candidate c;
    c.path = path;
    c.failure = hx::ReadFailure::None;
    auto bytes = hx::readFileCapped(path, hx::kSaveFileLimit, &c.problem, &c.failure);
    if (!bytes) return c;
    c.bytes = std::move(*bytes);
    if (entries) {
        std::uint32_t crc = saveChecksum(c.bytes);
        for (const auto& e : *entries)
            if (e.size == c.bytes.size() && e.crc == crc) c.matches.push_back(e);
    }
    return c;
}

// A save file with its check file and previous generation, as they are on disk now.
struct SaveView {
    std::string path;
    std::optional<std::vector<CheckEntry>> entries;  // nothing: no check file, or an unusable one
    std::string checkProblem;                        // why an existing check file is not used
    Candidate current;
    Candidate previous;
};

SaveView look(const std::string& path) {
    SaveView v;
    v.path = path;
    std::string error;
    hx::ReadFailure why = hx::ReadFailure::None;
    if (auto text = hx::readFileCapped(checkPathOf(path), kCheckFileLimit, &error, &why)) {
        v.entries = parseCheckFile(*text);
        if (!v.entries) v.checkProblem = "its check file " + checkPathOf(path) + " is damaged and was ignored";
    } else if (why != hx::ReadFailure::Missing) {
        v.checkProblem = "its check file cannot be used (" + error + ")";
    }
    const std::vector<CheckEntry>* entries = v.entries ? &*v.entries : nullptr;
    v.current = inspect(path, entries);
    if (entries) v.previous = inspect(previousPathOf(path), entries);
    return v;
}

// Save paths of this run (the current engine's): those that exist but could not be read (never written
// over) and those loaded or written (safe to write as the other half of a pair). A new run knows none
// of them until it loads them itself.
struct PathState {
    std::mutex mutex;
    std::set<std::string> held;
    std::set<std::string> heldReadableLogged;
    std::set<std::string> known;
    std::set<std::string> cleanedFolders;
};
PathState& state() {
    // A tool that converts save files without an engine is one run of its own.
    static PathState withoutEngine;
    hx::Engine* engine = hx::Engine::currentOrNull();
    return engine ? engine->runState<PathState>() : withoutEngine;
}
bool isHeld(const std::string& path) {
    std::lock_guard lock(state().mutex);
    return state().held.count(path) > 0;
}
void setHeld(const std::string& path, bool held) {
    std::lock_guard lock(state().mutex);
    if (held) {
        state().held.insert(path);
        state().known.erase(path);
    } else {
        state().held.erase(path);
        state().heldReadableLogged.erase(path);
    }
}
void setKnown(const std::string& path) {
    std::lock_guard lock(state().mutex);
    state().known.insert(path);
}
bool isKnown(const std::string& path) {
    std::lock_guard lock(state().mutex);
    return state().known.count(path) > 0;
}

// Removes what unfinished writes of this save left in its folder, once per folder and run.
void cleanFolderOnce(const std::string& path) {
    fs::path p(path);
    std::string folder = p.has_parent_path() ? p.parent_path().string() : ".";
    {
        std::lock_guard lock(state().mutex);
        if (!state().cleanedFolders.insert(folder).second) return;
    }
    std::vector<std::string> names;
    for (const char* name : {"OruLevelsInfoSave173.dat", "OruAchievmentSave173.dat"})
        for (const char* suffix : {"", ".sum", ".prev"}) names.push_back(std::string(name) + suffix);
    std::string own = p.filename().string();
    for (const char* suffix : {"", ".sum", ".prev"}) names.push_back(own + suffix);
    names.push_back("device-id");  // written the same way by the engine
    int removed = hx::removeStaleTemporaries(folder, names);
    if (removed > 0)
        hx::Log::warning("Removed " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
                         " left in " + folder + " by saves that never finished");
}

// Which of the file's two generations to load: the newest that matches its check file and is
// whole. A generation saved as a pair is half-done when the partner's check file lists it (both
// check files are in place before either save is renamed) but no file of the partner holds it:
// a crash between the two renames thus gives back the previous pair. A partner saved on its own
// since no longer lists the generation, which is then whole. Nothing when none will do.
struct Choice {
    const Candidate* file = nullptr;
    CheckEntry entry;
};
std::optional<Choice> pick(const SaveView& self, const SaveView* partner) {
    auto partnerHas = [&](std::uint64_t generation) {
        for (const Candidate* theirs : {&partner->current, &partner->previous})
            for (const auto& e : theirs->present() ? theirs->matches : std::vector<CheckEntry>{})
                if (e.pair && e.generation == generation) return true;
        return false;
    };
    auto partnerLists = [&](std::uint64_t generation) {
        for (const auto& e : *partner->entries)
            if (e.pair && e.generation == generation) return true;
        return false;
    };
    std::optional<Choice> best;
    for (const Candidate* mine : {&self.current, &self.previous}) {
        if (!mine->verified()) continue;
        for (const auto& e : mine->matches) {
            bool whole =
                !e.pair || !partner || !partner->entries || !partnerLists(e.generation) || partnerHas(e.generation);
            if (whole && (!best || e.generation > best->entry.generation)) best = Choice{mine, e};
        }
    }
    return best;
}

std::string movedAside(const std::string& path) {
    std::string moveError;
    std::string kept = keepDamagedFile(path, &moveError);
    return kept.empty() ? "could not keep a copy: " + moveError : "kept it as " + kept;
}

// Reads the save at `path`; see the header for what each finding gives.
template <class T, class Decode>
T loadSave(const std::string& path, const std::string& partnerPath, T defaults, Decode decode) {
    cleanFolderOnce(path);
    SaveView self = look(path);
    const Candidate& cur = self.current;

    if (cur.failure == hx::ReadFailure::Missing) {
        setHeld(path, false);
        setKnown(path);
        return defaults;
    }
    if (cur.failure == hx::ReadFailure::Unreadable) {
        setHeld(path, true);
        hx::Log::error("Save file " + path + " exists but cannot be read now (" + cur.problem +
                       "); left it in place and will not write over it; playing on without it and trying "
                       "again at the next save");
        return defaults;
    }
    setHeld(path, false);
    setKnown(path);

    std::string problem;
    const Candidate* fallback = nullptr;  // the previous generation, should the current file not do
    if (!self.entries) {
        // No check file: the file is taken as it is, as it always was.
        if (cur.present()) {
            if (auto result = decode(cur.bytes, &problem)) {
                if (!self.checkProblem.empty())
                    hx::Log::warning("Save file " + path + ": " + self.checkProblem + "; loaded the file as it is");
                return std::move(*result);
            }
        } else {
            problem = cur.problem;  // not a regular file, or over the size limit
        }
    } else {
        std::optional<SaveView> partner;
        if (!partnerPath.empty()) partner = look(partnerPath);
        auto choice = pick(self, partner ? &*partner : nullptr);
        const Candidate* chosen = choice ? choice->file : nullptr;
        if (chosen == &cur) {
            if (auto result = decode(cur.bytes, &problem)) return std::move(*result);
            fallback = self.previous.verified() ? &self.previous : nullptr;
        } else if (chosen && cur.verified()) {
            // The current file is sound, only newer than its partner: it stays where it is.
            std::string prevProblem;
            if (auto result = decode(chosen->bytes, &prevProblem)) {
                // A damaged partner has a line of its own; only two sound files of different saves get one.
                if (partner && partner->current.verified())
                    hx::Log::error("Save files " + path + " and " + partnerPath +
                                   " were left by a save that never finished; loaded the previous save " +
                                   chosen->path + " so that the two match");
                return std::move(*result);
            }
            if (auto result = decode(cur.bytes, &problem)) return std::move(*result);
        } else {
            fallback = chosen;
            if (!cur.present()) {
                problem = cur.problem;
            } else if (chosen) {
                problem = "it does not match its check file " + checkPathOf(path);
            } else if (cur.verified()) {
                // Half of a pair save that never finished, and nothing earlier: the state before that
                // save. The file is sound, so a copy is kept all the same.
                hx::Log::error("Save files " + path + " and " + partnerPath +
                               " were left by a save that never finished and " + path + " has no earlier save; " +
                               movedAside(path) + "; starting from the defaults");
                return defaults;
            } else {
                // Neither generation matches (a damaged check file, or another program wrote the save):
                // the file as it is beats the defaults.
                if (auto result = decode(cur.bytes, &problem)) {
                    hx::Log::error("Save file " + path + " does not match its check file " + checkPathOf(path) +
                                   " and there is no previous save that does; loaded the file as it is");
                    return std::move(*result);
                }
            }
        }
    }

    // Damaged, or not the bytes that were saved: keep it aside, then the previous generation.
    std::string where = movedAside(path);
    if (fallback) {
        std::string prevProblem;
        if (auto result = decode(fallback->bytes, &prevProblem)) {
            hx::Log::error("Save file " + path + " is damaged and was not loaded (" + problem + "); " + where +
                           "; loaded the previous save " + fallback->path);
            return std::move(*result);
        }
    }
    hx::Log::error("Save file " + path + " is damaged and was not loaded (" + problem + "); " + where +
                   "; starting from the defaults");
    return defaults;
}

struct SaveJob {
    std::string path;
    std::string bytes;
};

// Writes the jobs' files as one save; see the header. Returns for each job whether it was written.
std::vector<bool> writeSaves(std::vector<SaveJob> jobs) {
    std::vector<bool> written(jobs.size(), false);
    struct Plan {
        std::size_t job = 0;
        SaveView view;
        std::optional<CheckEntry> previous;  // the generation the new check file keeps
        bool promote = false;                // the current file becomes the previous generation
        std::optional<hx::StagedFile> save, check;
    };
    std::vector<Plan> plans;
    std::uint64_t newest = 0;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const std::string& path = jobs[j].path;
        if (isHeld(path)) {
            // Written only once whatever could not be read has gone; a file readable again waits for the
            // next load, so that its progress is not replaced by what was played without it.
            hx::ReadFailure why = hx::ReadFailure::None;
            auto again = hx::readFileCapped(path, hx::kSaveFileLimit, nullptr, &why);
            if (why != hx::ReadFailure::Missing) {
                std::lock_guard lock(state().mutex);
                if (again && state().heldReadableLogged.insert(path).second)
                    hx::Log::warning(
                        "Save file " + path +
                        " can be read again; it is loaded at the next start of a scene and not written over before");
                continue;
            }
            setHeld(path, false);
        }
        Plan plan;
        plan.job = j;
        plan.view = look(path);
        if (plan.view.entries)
            for (const auto& e : *plan.view.entries) newest = std::max(newest, e.generation);
        plans.push_back(std::move(plan));
    }
    if (plans.empty()) return written;
    const bool pair = plans.size() == 2;
    // The previous generation kept is what a load would take now: the last whole save.
    for (std::size_t k = 0; k < plans.size(); ++k) {
        Plan& plan = plans[k];
        const Candidate& cur = plan.view.current;
        const SaveView* partner = pair ? &plans[1 - k].view : nullptr;
        if (plan.view.entries) {
            auto keep = pick(plan.view, partner);
            if (keep) plan.previous = keep->entry;
            plan.promote = keep && keep->file == &cur;
        } else if (cur.present() && decodesAsSave(cur.bytes)) {
            plan.previous = CheckEntry{0, cur.bytes.size(), saveChecksum(cur.bytes), false};
            plan.promote = true;
        }
    }

    const std::uint64_t generation = newest + 1;
    std::string error;
    auto fail = [&](const std::string& what) {
        for (auto& p : plans) {
            if (p.save) hx::discardStaged(*p.save);
            if (p.check) hx::discardStaged(*p.check);
        }
        hx::Log::error(what);
        return std::vector<bool>(jobs.size(), false);
    };
    for (auto& p : plans) {
        const SaveJob& job = jobs[p.job];
        p.save = hx::stageFile(job.path, job.bytes, &error);
        if (!p.save) return fail("Could not save " + job.path + ": " + error + "; the previous file is unchanged");
        std::vector<CheckEntry> entries{{generation, job.bytes.size(), saveChecksum(job.bytes), pair}};
        if (p.previous) entries.push_back(*p.previous);
        p.check = hx::stageFile(checkPathOf(job.path), formatCheckFile(entries), &error);
        if (!p.check) return fail("Could not save " + job.path + ": " + error + "; the previous file is unchanged");
    }
    // From here every file in place matches its check file, whichever rename a crash stops at.
    // The folder is synced once after each step, so that the steps reach the disk in this order.
    for (auto& p : plans) {
        if (!hx::commitStaged(*p.check, &error, false)) {
            p.check.reset();
            return fail("Could not save " + jobs[p.job].path + ": " + error + "; the previous file is unchanged");
        }
        p.check.reset();
    }
    hx::syncFolderOf(jobs[plans[0].job].path);
    bool linked = false;
    for (auto& p : plans)
        if (p.promote) {
            linked = true;
            if (!hx::linkOver(p.view.path, previousPathOf(p.view.path), &error))
                hx::Log::warning("The previous save " + previousPathOf(p.view.path) + " was not kept: " + error);
        }
    if (linked) hx::syncFolderOf(jobs[plans[0].job].path);
    bool failed = false;
    for (auto& p : plans) {
        const std::string& path = jobs[p.job].path;
        if (failed) {
            hx::discardStaged(*p.save);
            continue;
        }
        if (hx::commitStaged(*p.save, &error, false)) {
            written[p.job] = true;
            setKnown(path);
        } else {
            failed = true;
            hx::Log::error("Could not save " + path + ": " + error + "; the previous file is unchanged");
        }
    }
    hx::syncFolderOf(jobs[plans[0].job].path);
    return written;
}

std::string bytesOf(const LevelSaveInfoList& list) { return save_format::encodeLevelSaves(list); }
std::string bytesOf(const AchievmentSaveCls& save) { return save_format::encodeAchievments(save); }

}  // namespace

std::uint32_t saveChecksum(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) crc = table[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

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

LevelSaveInfoList loadLevelSavesFile(const std::string& path, const std::string& partner) {
    return loadSave(path, partner, LevelSaveInfoList{}, [](const std::string& bytes, std::string* error) {
        return save_format::decodeLevelSaves(bytes, error);
    });
}

AchievmentSaveCls loadAchievmentsFile(const std::string& path, const std::string& partner) {
    return loadSave(path, partner, AchievmentSaveCls{}, [](const std::string& bytes, std::string* error) {
        return save_format::decodeAchievments(bytes, error);
    });
}

bool saveSaveFiles(const std::string& levelsPath, const LevelSaveInfoList* levels, const std::string& achievmentsPath,
                   const AchievmentSaveCls* achievments) {
    std::vector<SaveJob> jobs;
    if (levels) jobs.push_back({levelsPath, bytesOf(*levels)});
    if (achievments) jobs.push_back({achievmentsPath, bytesOf(*achievments)});
    auto written = writeSaves(std::move(jobs));
    return std::all_of(written.begin(), written.end(), [](bool b) { return b; });
}

bool saveLevelSavesFile(const std::string& path, const LevelSaveInfoList& list) {
    return saveSaveFiles(path, &list, {}, nullptr);
}

bool saveAchievmentsFile(const std::string& path, const AchievmentSaveCls& save) {
    return saveSaveFiles({}, nullptr, path, &save);
}

bool saveSaveFileBytes(const std::string& path, const std::string& bytes) {
    auto written = writeSaves({{path, bytes}});
    return !written.empty() && written[0];
}

std::string SaveLoadCls::levelInfoPath() const { return hx::persistentDataPath() + levelinfoFilename; }
std::string SaveLoadCls::achievmentPath() const { return hx::persistentDataPath() + achievmentFilename; }

void SaveLoadCls::LoadLevelInfo() {
    GlobalManager* gm = GlobalManager::Instance();
    if (!gm) return;
    gm->LevelsSaveInfo = loadLevelSavesFile(levelInfoPath(), achievmentPath());
}

void SaveLoadCls::LoadAchievmentInfo() {
    GlobalManager* gm = GlobalManager::Instance();
    if (!gm) return;
    gm->AchievmentsSave = std::make_shared<AchievmentSaveCls>(loadAchievmentsFile(achievmentPath(), levelInfoPath()));
    MarkOpenedSecretWorlds(*gm->AchievmentsSave);  // in memory; written with the next save
}

bool SaveLoadCls::SaveLevelInfo() {
    GlobalManager* gm = GlobalManager::Instance();
    if (!gm) return false;
    const std::string levels = levelInfoPath(), achievments = achievmentPath();
    std::vector<SaveJob> jobs{{levels, bytesOf(gm->LevelsSaveInfo)}};
    if (gm->AchievmentsSave && isKnown(achievments)) jobs.push_back({achievments, bytesOf(*gm->AchievmentsSave)});
    return writeSaves(std::move(jobs))[0];
}

bool SaveLoadCls::SaveAchievmentInfo() {
    GlobalManager* gm = GlobalManager::Instance();
    if (!gm) return false;
    if (!gm->AchievmentsSave) {
        hx::Log::error("Could not save " + achievmentPath() + ": the global record was never loaded");
        return false;
    }
    const std::string levels = levelInfoPath(), achievments = achievmentPath();
    // The levels file goes first so that both files of a save are written in the same order.
    std::vector<SaveJob> jobs;
    if (isKnown(levels)) jobs.push_back({levels, bytesOf(gm->LevelsSaveInfo)});
    jobs.push_back({achievments, bytesOf(*gm->AchievmentsSave)});
    return writeSaves(std::move(jobs)).back();
}

}  // namespace hexheal
