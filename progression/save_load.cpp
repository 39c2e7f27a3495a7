#include "progression/save_load.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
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
constexpr std::string_view kCheckHeaderV1 = "hexheal save check 1";
constexpr std::string_view kCheckHeader = "hexheal save check 2";
constexpr std::size_t kMaxCheckEntries = 6;
constexpr std::string_view kLevelsName = "OruLevelsInfoSave173.dat";
constexpr std::string_view kAchievmentsName = "OruAchievmentSave173.dat";
// The partner generation of a save that went with whatever its partner held (an older check file's
// file saved on its own, or a partner that had no check file).
constexpr std::uint64_t kAnyGeneration = std::numeric_limits<std::uint64_t>::max();

std::string checkPathOf(const std::string& path) { return path + ".sum"; }
std::string previousPathOf(const std::string& path) { return path + ".prev"; }
std::string folderOfPath(const std::string& path) {
    fs::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : ".";
}
// The other file of the pair in the same folder, for a file saved on its own; empty for other names.
std::string partnerPathOf(const std::string& path) {
    fs::path p(path);
    const std::string name = p.filename().string();
    if (name == kLevelsName) return (p.parent_path() / std::string(kAchievmentsName)).string();
    if (name == kAchievmentsName) return (p.parent_path() / std::string(kLevelsName)).string();
    return {};
}

// One generation of a save as its check file lists it. Generation numbers grow with every save of
// either file; `with` is the partner's generation this one was saved alongside: the same number for
// the two files of a pair save, the partner's generation of the moment for a file saved on its own
// (0 when the partner had no file). A load takes two generations together only when the later one
// was saved alongside the earlier, so that the two files always come from one moment of the game.
struct CheckEntry {
    std::uint64_t generation = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    std::uint64_t with = kAnyGeneration;
};

// The check file: a header, one line per generation (newest first), and a last line with the CRC-32
// of everything before it, so that a damaged check file is never taken at its word.
std::string formatCheckFile(const std::vector<CheckEntry>& entries) {
    std::string out(kCheckHeader);
    out += "\n";
    for (const auto& e : entries) {
        char line[96];
        std::string with = e.with == kAnyGeneration ? "-" : std::to_string(e.with);
        std::snprintf(line, sizeof line, "%llu %llu %08x %s\n", static_cast<unsigned long long>(e.generation),
                      static_cast<unsigned long long>(e.size), e.crc, with.c_str());
        out += line;
    }
    char last[32];
    std::snprintf(last, sizeof last, "check %08x\n", saveChecksum(out));
    return out + last;
}

bool parseNumber(const std::string& text, std::uint64_t* value) {
    if (text.empty() || text.size() > 19 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return false;
    *value = std::stoull(text);
    return true;
}

// Nothing when the text is not a check file of ours, in every detail. Check files of the first kind
// ("hexheal save check 1": lines "<generation> <size> <crc> <p|s>", no CRC line of their own) still
// load: `p` is a pair save (its partner has the same generation), `s` a file saved on its own.
std::optional<std::vector<CheckEntry>> parseCheckFile(const std::string& text) {
    if (!text.ends_with('\n')) return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.empty()) return std::nullopt;
    const bool first = lines[0] == kCheckHeaderV1;
    if (!first && lines[0] != kCheckHeader) return std::nullopt;
    std::size_t end = lines.size();
    if (!first) {
        // The last line holds the CRC-32 of all the bytes before it.
        unsigned crc = 0;
        int used = 0;
        const std::string& last = lines.back();
        if (std::sscanf(last.c_str(), "check %8x%n", &crc, &used) != 1 ||
            static_cast<std::size_t>(used) != last.size() || last.size() != 14)
            return std::nullopt;
        if (saveChecksum(std::string_view(text).substr(0, text.size() - last.size() - 1)) != crc) return std::nullopt;
        --end;
    }
    std::vector<CheckEntry> entries;
    for (std::size_t i = 1; i < end; ++i) {
        std::istringstream fields(lines[i]);
        std::string gen, size, crc, with, extra;
        if (!(fields >> gen >> size >> crc >> with) || (fields >> extra)) return std::nullopt;
        CheckEntry e;
        if (!parseNumber(gen, &e.generation) || !parseNumber(size, &e.size) || crc.size() != 8 ||
            !std::all_of(crc.begin(), crc.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
            return std::nullopt;
        e.crc = static_cast<std::uint32_t>(std::stoul(crc, nullptr, 16));
        if (first) {
            if (with != "p" && with != "s") return std::nullopt;
            e.with = with == "p" ? e.generation : kAnyGeneration;
        } else if (with != "-" && !parseNumber(with, &e.with)) {
            return std::nullopt;
        }
        entries.push_back(e);
    }
    if (entries.empty() || entries.size() > kMaxCheckEntries) return std::nullopt;
    return entries;
}

// The table of CRC-32 (the common polynomial 0xEDB88320): the register after one byte, from zero.
const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// CRC-32 is linear: for two byte strings of one length, the XOR of their CRCs depends only on the XOR
// of the strings. So whether `bytes` is one flipped bit away from the generation `e` can be told from
// the CRCs alone: a flipped bit at byte i, bit j, moves the CRC by the register that bit leaves after
// the bytes that follow it. A file that is so is damage, however well it reads.
bool oneBitFrom(std::string_view bytes, const CheckEntry& e) {
    if (bytes.size() != e.size) return false;
    const std::uint32_t syndrome = saveChecksum(bytes) ^ e.crc;
    if (syndrome == 0) return false;
    const auto& table = crcTable();
    std::array<std::uint32_t, 8> reg{};
    for (int j = 0; j < 8; ++j) reg[j] = table[1u << j];  // the register after a byte holding only that bit
    for (std::size_t after = 0; after < bytes.size(); ++after) {
        for (auto& c : reg) {
            if (c == syndrome) return true;
            c = table[c & 0xFF] ^ (c >> 8);  // one zero byte more
        }
    }
    return false;
}

std::optional<bool> levelsKindOf(const std::string& bytes) {
    std::string error;
    auto doc = nrbf::read(bytes, &error);
    if (!doc) return std::nullopt;
    return save_format::isLevelSaves(*doc);
}

// Whether the bytes decode as a whole save of the given kind; *problem says why not.
bool decodesAs(bool levels, const std::string& bytes, std::string* problem) {
    std::string error;
    bool ok = levels ? save_format::decodeLevelSaves(bytes, &error).has_value()
                     : save_format::decodeAchievments(bytes, &error).has_value();
    if (!ok && problem) *problem = error;
    return ok;
}

std::optional<std::int64_t> modifiedNanoseconds(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// What is found at one of a save's two paths (the save or its previous generation).
struct Candidate {
    std::string path;
    hx::ReadFailure failure = hx::ReadFailure::Missing;
    std::string problem;
    std::string bytes;
    bool decodes = false;
    std::vector<CheckEntry>
        matches;  // the check file's entries these bytes are (equal saves share bytes), newest first

    bool present() const { return failure == hx::ReadFailure::None; }
    bool verified() const { return present() && decodes && !matches.empty(); }
};

Candidate inspect(const std::string& path, bool levels, const std::vector<CheckEntry>* entries) {
    Candidate c;
    c.path = path;
    c.failure = hx::ReadFailure::None;
    auto bytes = hx::readFileCapped(path, hx::kSaveFileLimit, &c.problem, &c.failure);
    if (!bytes) return c;
    c.bytes = std::move(*bytes);
    c.decodes = decodesAs(levels, c.bytes, &c.problem);
    if (entries) {
        std::uint32_t crc = saveChecksum(c.bytes);
        for (const auto& e : *entries)
            if (e.size == c.bytes.size() && e.crc == crc) c.matches.push_back(e);
        std::sort(c.matches.begin(), c.matches.end(),
                  [](const CheckEntry& a, const CheckEntry& b) { return a.generation > b.generation; });
    }
    return c;
}

// A save file with its check file and previous generation, as they are on disk now.
struct SaveView {
    std::string path;
    bool levels = true;
    std::optional<std::vector<CheckEntry>> entries;  // nothing: no check file, or an unusable one
    std::string checkText;
    std::string checkProblem;  // why an existing check file is not used
    std::optional<std::int64_t> checkModified;
    Candidate current;
    Candidate previous;

    std::uint64_t newestGeneration() const {
        std::uint64_t n = 0;
        if (entries)
            for (const auto& e : *entries) n = std::max(n, e.generation);
        return n;
    }
};

SaveView look(const std::string& path, bool levels) {
    SaveView v;
    v.path = path;
    v.levels = levels;
    std::string error;
    hx::ReadFailure why = hx::ReadFailure::None;
    if (auto text = hx::readFileCapped(checkPathOf(path), kCheckFileLimit, &error, &why)) {
        v.checkText = *text;
        v.entries = parseCheckFile(*text);
        v.checkModified = modifiedNanoseconds(checkPathOf(path));
        if (!v.entries) v.checkProblem = "its check file " + checkPathOf(path) + " is damaged and was ignored";
    } else if (why != hx::ReadFailure::Missing) {
        v.checkProblem = "its check file cannot be used (" + error + ")";
    }
    const std::vector<CheckEntry>* entries = v.entries ? &*v.entries : nullptr;
    v.current = inspect(path, levels, entries);
    if (entries) v.previous = inspect(previousPathOf(path), levels, entries);
    return v;
}

// Save paths of this run (the current engine's): those that exist but could not be read (never written
// over) and those loaded or written (safe to write as the other half of a pair). A new run knows none
// of them until it loads them itself. The folder lock is held for the rest of the run once taken.
struct PathState {
    std::mutex mutex;
    std::set<std::string> held;
    std::set<std::string> heldReadableLogged;
    std::set<std::string> known;
    std::set<std::string> cleanedFolders;
    std::map<std::string, hx::FolderLock> locks;
    // What a save path held when this run loaded it without the folder's lock: it is written only while
    // it still holds that, so that what another process saved meanwhile is never replaced.
    std::map<std::string, std::string> loadedWithoutLock;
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

// Takes the lock of the save folder for the rest of the run, once; false (and *why) while another
// process holds it.
bool holdFolder(const std::string& folder, std::string* why) {
    std::lock_guard lock(state().mutex);
    if (state().locks.count(folder)) return true;
    auto taken = hx::FolderLock::tryLock(folder, why);
    if (!taken) return false;
    state().locks.emplace(folder, std::move(*taken));
    return true;
}

std::string fingerprintOf(const SaveView& v) {
    return std::to_string(static_cast<int>(v.current.failure)) + " " + std::to_string(v.current.bytes.size()) + " " +
           std::to_string(saveChecksum(v.current.bytes)) + " " + std::to_string(saveChecksum(v.checkText));
}

// Removes what unfinished writes of this save left in its folder, once per folder and run (only with
// the folder's lock: another process's writes in progress look the same).
void cleanFolderOnce(const std::string& path) {
    fs::path p(path);
    std::string folder = folderOfPath(path);
    {
        std::lock_guard lock(state().mutex);
        if (!state().cleanedFolders.insert(folder).second) return;
    }
    std::vector<std::string> names;
    for (std::string_view name : {kLevelsName, kAchievmentsName})
        for (const char* suffix : {"", ".sum", ".prev"}) names.push_back(std::string(name) + suffix);
    std::string own = p.filename().string();
    for (const char* suffix : {"", ".sum", ".prev"}) names.push_back(own + suffix);
    names.push_back("device-id");  // written the same way by the engine
    int removed = hx::removeStaleTemporaries(folder, names);
    if (removed > 0)
        hx::Log::warning("Removed " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
                         " left in " + folder + " by saves that never finished");
}

// What a save's path holds, as a load sees it.
enum class Found {
    Missing,     // nothing there
    Unreadable,  // there, but cannot be read now
    Unchecked,   // a whole save without a (usable) check file: taken as it is
    Verified,    // a whole save that its check file lists
    Damaged,     // not a whole save, or one flipped bit from what the check file lists
    CopiedIn,    // a whole save that its check file does not list, put there after it: taken as it is
};

// One thing a load may take for a save: a file under one of its check file's generations, a file as
// it is (no generation known), or the defaults (file null: generation 0, saved alongside nothing).
struct Option {
    const Candidate* file = nullptr;
    std::optional<CheckEntry> entry = CheckEntry{0, 0, 0, 0};
};

// Whether two options, one of each file, come from one moment of the game: the later was saved
// alongside the earlier (a pair save gives both the same generation). An unknown generation goes
// with anything.
bool together(const Option& a, const Option& b) {
    if (!a.entry || !b.entry) return true;
    const CheckEntry& x = *a.entry;
    const CheckEntry& y = *b.entry;
    if (x.generation == y.generation) return x.with == y.generation && y.with == x.generation;
    const CheckEntry& later = x.generation > y.generation ? x : y;
    const CheckEntry& earlier = x.generation > y.generation ? y : x;
    return later.with == kAnyGeneration || later.with == earlier.generation;
}

std::uint64_t generationOf(const Option& o) { return o.entry ? o.entry->generation : 0; }

// One save file as a load decides it.
struct Side {
    const SaveView* view = nullptr;
    Found found = Found::Missing;
    std::string problem;          // why a damaged file is damaged
    std::vector<Option> options;  // best first; the defaults last
    Option chosen;
    bool recover = false;   // the chosen bytes (or the defaults) are put in place as a save of their own, with a
                            // sound check file
    bool keepCopy = false;  // the current file is kept aside first
    bool torn = false;      // a sound newer file was passed over so that the pair matches
};

Side classify(const SaveView& v) {
    Side s;
    s.view = &v;
    const Candidate& cur = v.current;
    if (cur.failure == hx::ReadFailure::Missing) {
        s.found = Found::Missing;
    } else if (cur.failure == hx::ReadFailure::Unreadable) {
        s.found = Found::Unreadable;
    } else if (!cur.present() || !cur.decodes) {
        s.found = Found::Damaged;
        s.problem = cur.problem;
    } else if (!v.entries) {
        s.found = Found::Unchecked;
    } else if (!cur.matches.empty()) {
        s.found = Found::Verified;
    } else {
        // A whole save its check file does not list: damage when it is one flipped bit from a listed
        // generation and not written since the check file; otherwise someone put it there on purpose.
        bool newer = false;
        if (auto m = modifiedNanoseconds(cur.path); m && v.checkModified) newer = *m > *v.checkModified;
        bool flipped = false;
        for (const auto& e : *v.entries) flipped = flipped || (!newer && oneBitFrom(cur.bytes, e));
        s.found = newer || !flipped ? Found::CopiedIn : Found::Damaged;
        if (s.found == Found::Damaged) s.problem = "it does not match its check file " + checkPathOf(v.path);
    }
    if (s.found == Found::Unchecked || s.found == Found::CopiedIn) s.options.push_back({&cur, std::nullopt});
    for (const Candidate* c : {&cur, &v.previous})
        if (c->verified())
            for (const auto& e : c->matches) s.options.push_back({c, e});
    // A file as it is first, then generations newest first (the current file before the previous one
    // when both hold one generation). A full order, so that a plain sort does.
    std::sort(s.options.begin(), s.options.end(), [&](const Option& a, const Option& b) {
        if (!a.entry || !b.entry) return !a.entry && b.entry;
        if (a.entry->generation != b.entry->generation) return a.entry->generation > b.entry->generation;
        return a.file == &cur && b.file != &cur;
    });
    s.options.push_back(Option{});
    s.chosen = s.options.front();
    return s;
}

// Which generation of each file to take. Damage, a missing file with a previous generation or a file
// copied in is a matter of that file alone: the other keeps its newest. Otherwise the newest pair
// that comes from one moment is taken, so that a crash in the middle of a pair save gives the pair
// before it.
void resolve(Side& a, Side* b) {
    auto alone = [](const Side& s) {
        return s.found == Found::Damaged || s.found == Found::CopiedIn || s.found == Found::Unreadable ||
               s.found == Found::Unchecked || (s.found == Found::Missing && (s.options.size() > 1 || !s.view->entries));
    };
    a.chosen = a.options.front();
    if (b) b->chosen = b->options.front();
    if (b && !alone(a) && !alone(*b)) {
        std::optional<std::pair<std::size_t, std::size_t>> best;
        auto score = [&](std::size_t i, std::size_t j) {
            std::uint64_t x = generationOf(a.options[i]), y = generationOf(b->options[j]);
            return std::pair(std::max(x, y), std::min(x, y));
        };
        for (std::size_t i = 0; i < a.options.size(); ++i)
            for (std::size_t j = 0; j < b->options.size(); ++j)
                if (together(a.options[i], b->options[j]) && (!best || score(i, j) > score(best->first, best->second)))
                    best = std::pair(i, j);
        // Nothing but the defaults on both sides while both files are sound saves whose check files
        // share no generation: they never were a pair (moved here from two places), and each is taken
        // as it is. A pair save lists one generation in both check files, so our own never look so.
        bool shared = false;
        for (const auto& x : *a.view->entries)
            for (const auto& y : *b->view->entries) shared = shared || x.generation == y.generation;
        const bool strangers = a.found == Found::Verified && b->found == Found::Verified && !shared;
        if (best && !(strangers && !a.options[best->first].file && !b->options[best->second].file)) {
            a.chosen = a.options[best->first];
            b->chosen = b->options[best->second];
        }
        for (Side* s : {&a, b}) s->torn = s->found == Found::Verified && s->chosen.file != s->options.front().file;
    }
    for (Side* s : {&a, b}) {
        if (!s) continue;
        s->keepCopy = s->found == Found::Damaged && s->view->current.failure != hx::ReadFailure::Missing;
        s->recover = s->found == Found::Damaged || s->found == Found::CopiedIn ||
                     (s->found == Found::Missing && s->options.size() > 1) ||
                     (s->found == Found::Unchecked && !s->view->checkProblem.empty());
    }
}

// The option of a side that a save keeps as the previous generation: what a load takes now, but our
// own newest generation where a copied-in file is taken (it stays as the new save).
Option keptPrevious(const Side& s) {
    if (s.found != Found::CopiedIn) return s.chosen;
    for (const auto& o : s.options)
        if (o.file && o.entry) return o;
    return Option{};
}

struct SaveJob {
    std::string path;
    std::string bytes;
    bool levels = true;
};

std::string namesOf(const std::vector<SaveJob>& jobs, const std::vector<std::size_t>& which) {
    std::string out;
    for (std::size_t k = 0; k < which.size(); ++k) out += (k == 0 ? "" : " and ") + jobs[which[k]].path;
    return out;
}

// Writes the jobs' files as one save; see the header. Returns for each job whether it was written.
std::vector<bool> writeSaves(const std::vector<SaveJob>& jobs) {
    std::vector<bool> written(jobs.size(), false);
    std::vector<std::size_t> active;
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
        active.push_back(j);
    }
    if (active.empty()) return written;
    const std::string names = namesOf(jobs, active);
    const bool pair = active.size() == 2;
    const std::string unchanged = pair ? "both files are unchanged" : "the previous file is unchanged";

    // One process at a time writes in a save folder.
    std::string why;
    if (!holdFolder(folderOfPath(jobs[active[0]].path), &why)) {
        hx::Log::error("Could not save " + names + ": " + why + "; " + unchanged);
        return written;
    }

    std::vector<SaveView> views;
    views.reserve(active.size());
    for (std::size_t j : active) views.push_back(look(jobs[j].path, jobs[j].levels));
    for (const SaveView& v : views) {
        std::lock_guard lock(state().mutex);
        auto it = state().loadedWithoutLock.find(v.path);
        if (it == state().loadedWithoutLock.end()) continue;
        if (it->second != fingerprintOf(v)) {
            hx::Log::error("Could not save " + names + ": another process saved " + v.path +
                           " since this run loaded it; " + unchanged +
                           " and are loaded again at the next start of a scene");
            return written;
        }
        state().loadedWithoutLock.erase(it);
    }
    std::optional<SaveView> partnerView;
    if (!pair)
        if (std::string other = partnerPathOf(views[0].path); !other.empty())
            partnerView = look(other, !views[0].levels);

    std::vector<Side> sides;
    for (const SaveView& v : views) sides.push_back(classify(v));
    std::optional<Side> partnerSide;
    if (partnerView) partnerSide = classify(*partnerView);
    resolve(sides[0], pair ? &sides[1] : partnerSide ? &*partnerSide : nullptr);

    std::uint64_t newest = 0;
    for (const SaveView& v : views) newest = std::max(newest, v.newestGeneration());
    if (partnerView) newest = std::max(newest, partnerView->newestGeneration());
    auto generationWith = [](const Option& o) { return o.entry ? o.entry->generation : kAnyGeneration; };

    // The previous generation each file keeps is what a load takes now. Where the two kept are not known
    // to go together (one came from a previous generation after damage, or has no generation yet), it
    // is listed under a new generation saved alongside the other, so that a crash at any step of this
    // save still gives that pair back.
    struct Plan {
        std::size_t job = 0;
        const SaveView* view = nullptr;
        Option keep;
        std::optional<CheckEntry> kept;
        bool promote = false;  // the current file becomes the previous generation
        std::optional<hx::StagedFile> save, check;
    };
    std::vector<Plan> plans;
    for (std::size_t k = 0; k < views.size(); ++k) {
        Plan p;
        p.job = active[k];
        p.view = &views[k];
        p.keep = keptPrevious(sides[k]);
        if (p.keep.file) p.kept = p.keep.entry;
        p.promote = p.keep.file == &views[k].current;
        plans.push_back(std::move(p));
    }
    auto label = [&](Plan& p, std::uint64_t with) {
        p.kept = CheckEntry{++newest, p.keep.file->bytes.size(), saveChecksum(p.keep.file->bytes), with};
    };
    std::uint64_t partnerGeneration = kAnyGeneration;
    if (pair) {
        bool need[2] = {plans[0].keep.file && !plans[0].kept, plans[1].keep.file && !plans[1].kept};
        if (!need[0] && !need[1] && !together(plans[0].keep, plans[1].keep)) {
            const bool first = plans[0].keep.file && (!plans[1].keep.file || sides[1].found == Found::Verified);
            need[first ? 0 : 1] = true;
        }
        if (need[0] && need[1]) {
            label(plans[0], kAnyGeneration);
            label(plans[1], plans[0].kept->generation);
        } else {
            for (int k : {0, 1})
                if (need[k]) label(plans[k], plans[1 - k].kept ? plans[1 - k].kept->generation : 0);
        }
    } else if (partnerSide) {
        // A partner that cannot be read now goes with whatever it turns out to hold.
        partnerGeneration =
            partnerSide->found == Found::Unreadable ? kAnyGeneration : generationWith(partnerSide->chosen);
        Plan& p = plans[0];
        if (p.keep.file && (!p.kept || !together(p.keep, partnerSide->chosen))) label(p, partnerGeneration);
    } else if (plans[0].keep.file && !plans[0].kept) {
        label(plans[0], kAnyGeneration);
    }
    const std::uint64_t generation = ++newest;

    auto discardAll = [&] {
        for (auto& p : plans) {
            if (p.save) hx::discardStaged(*p.save);
            if (p.check) hx::discardStaged(*p.check);
            p.save.reset();
            p.check.reset();
        }
    };
    auto fail = [&](const std::string& path, const std::string& what, const std::string& outcome) {
        discardAll();
        if (pair)
            hx::Log::error("Could not save " + names + ": " + path + " failed (" + what + "); " + outcome);
        else
            hx::Log::error("Could not save " + path + ": " + what + "; " + outcome);
        return std::vector<bool>(jobs.size(), false);
    };
    std::string error;
    for (auto& p : plans) {
        const SaveJob& job = jobs[p.job];
        std::vector<CheckEntry> entries{
            {generation, job.bytes.size(), saveChecksum(job.bytes), pair ? generation : partnerGeneration}};
        if (p.kept) entries.push_back(*p.kept);
        // Whatever else is at the save's two paths now stays listed, so that every file in place matches
        // this check file whichever step a crash stops at.
        for (const Candidate* c : {&p.view->current, &p.view->previous})
            if (c->verified()) entries.push_back(c->matches.front());
        std::vector<CheckEntry> listed;
        for (const auto& e : entries)
            if (std::none_of(listed.begin(), listed.end(),
                             [&](const CheckEntry& l) { return l.generation == e.generation; }))
                listed.push_back(e);
        // Generations are unique here, so a plain sort gives one order.
        std::sort(listed.begin(), listed.end(),
                  [](const CheckEntry& a, const CheckEntry& b) { return a.generation > b.generation; });
        if (listed.size() > kMaxCheckEntries) listed.resize(kMaxCheckEntries);
        p.save = hx::stageFile(job.path, job.bytes, &error);
        if (!p.save) return fail(job.path, error, unchanged);
        p.check = hx::stageFile(checkPathOf(job.path), formatCheckFile(listed), &error);
        if (!p.check) return fail(job.path, error, unchanged);
    }
    // The folder is synced once after each step, so that the steps reach the disk in this order.
    for (auto& p : plans) {
        bool ok = hx::commitStaged(*p.check, &error, false);
        p.check.reset();
        if (!ok) return fail(jobs[p.job].path, error, unchanged);
    }
    hx::syncFolderOf(jobs[plans[0].job].path);
    bool linked = false;
    for (auto& p : plans)
        if (p.promote) {
            linked = true;
            if (!hx::linkOver(p.view->path, previousPathOf(p.view->path), &error))
                return fail(jobs[p.job].path,
                            "keeping the previous save " + previousPathOf(p.view->path) + ": " + error, unchanged);
        }
    if (linked) hx::syncFolderOf(jobs[plans[0].job].path);
    // A file whose current content is not a sound save goes first: until the other is in place too, a
    // load pairs its new generation with nothing and keeps taking what it takes now.
    std::vector<Plan*> order;
    for (std::size_t k = 0; k < plans.size(); ++k)
        if (sides[k].found != Found::Verified) order.push_back(&plans[k]);
    for (std::size_t k = 0; k < plans.size(); ++k)
        if (sides[k].found == Found::Verified) order.push_back(&plans[k]);
    for (std::size_t k = 0; k < order.size(); ++k) {
        Plan& p = *order[k];
        bool ok = hx::commitStaged(*p.save, &error, false);
        p.save.reset();
        if (!ok)
            return fail(jobs[p.job].path, error,
                        k == 0 ? unchanged
                               : jobs[order[0]->job].path +
                                     " was written and the next start loads the save before "
                                     "this one for both");
    }
    hx::syncFolderOf(jobs[plans[0].job].path);
    for (auto& p : plans) {
        written[p.job] = true;
        setKnown(jobs[p.job].path);
    }
    return written;
}

std::string bytesOf(const LevelSaveInfoList& list) { return save_format::encodeLevelSaves(list); }
std::string bytesOf(const AchievmentSaveCls& save) { return save_format::encodeAchievments(save); }

// Reads the save at `path`; see the header for what each finding gives.
template <class T, class Decode>
T loadSave(const std::string& path, const std::string& partnerPath, bool levels, T defaults, Decode decode) {
    std::string lockProblem;
    const bool locked = holdFolder(folderOfPath(path), &lockProblem);
    if (locked) cleanFolderOnce(path);
    SaveView self = look(path, levels);
    const Candidate& cur = self.current;

    if (cur.failure == hx::ReadFailure::Unreadable) {
        setHeld(path, true);
        hx::Log::error("Save file " + path + " exists but cannot be read now (" + cur.problem +
                       "); left it in place and will not write over it; playing on without it and trying "
                       "again at the next save");
        return defaults;
    }
    setHeld(path, false);
    setKnown(path);
    {
        std::lock_guard lock(state().mutex);
        if (locked)
            state().loadedWithoutLock.erase(path);
        else
            state().loadedWithoutLock[path] = fingerprintOf(self);
    }

    std::optional<SaveView> partner;
    if (!partnerPath.empty()) partner = look(partnerPath, !levels);
    Side me = classify(self);
    std::optional<Side> other;
    if (partner) other = classify(*partner);
    resolve(me, other ? &*other : nullptr);

    const Option& chosen = me.chosen;
    std::optional<T> result;
    std::string problem;
    if (chosen.file) result = decode(chosen.file->bytes, &problem);
    const std::string prev = previousPathOf(path);
    const std::string from =
        chosen.file ? "loaded the previous save " + chosen.file->path : "starting from the defaults";
    std::string where;
    if (me.keepCopy) {
        if (!locked) {
            where = "left it in place (" + lockProblem + ")";
        } else {
            std::string moveError;
            // A regular file stays in place until the save below replaces it, so that a crash meanwhile
            // finds the same; anything else (a folder, a FIFO) cannot be replaced and is moved aside.
            std::string kept = keepDamagedFile(path, &moveError, cur.failure != hx::ReadFailure::NotRegular);
            where = kept.empty() ? "could not keep a copy: " + moveError : "kept it as " + kept;
        }
    }
    switch (me.found) {
        case Found::Damaged:
            hx::Log::error("Save file " + path + " is damaged and was not loaded (" + me.problem + "); " + where +
                           "; " + from);
            break;
        case Found::Missing:
            if (me.recover)
                hx::Log::error("Save file " + path + " is missing; " + from + " that its check file " +
                               checkPathOf(path) + " lists");
            break;
        case Found::CopiedIn:
            hx::Log::warning("Save file " + path + " does not match its check file " + checkPathOf(path) +
                             " but reads as a whole save written after it (copied in, or by another program); loaded "
                             "it as it is" +
                             (keptPrevious(me).file ? " and kept the earlier save as " + prev : std::string()));
            break;
        case Found::Unchecked:
            if (!self.checkProblem.empty())
                hx::Log::warning("Save file " + path + ": " + self.checkProblem + "; loaded the file as it is");
            break;
        case Found::Verified:
            if (me.torn)
                hx::Log::error("Save files " + path + " and " + partnerPath +
                               " were left by a save that never finished; " +
                               (chosen.file ? from + " so that the two match"
                                            : path + " has no earlier save; starting from the defaults"));
            else if (self.previous.present() && !self.previous.verified()) {
                // Every previous generation a save leaves is listed, so this one is damaged: it is kept aside,
                // out of the way of the next starts.
                std::string moveError, kept = locked ? keepDamagedFile(prev, &moveError) : std::string();
                hx::Log::warning("The previous save " + prev + " does not match its check file " + checkPathOf(path) +
                                 " and is not used; " +
                                 (kept.empty() ? "left it in place" + (locked ? " (" + moveError + ")" : std::string())
                                               : "kept it as " + kept));
            }
            break;
        case Found::Unreadable:
            break;
    }
    if (chosen.file && !result) {
        // Only a file that decoded is ever chosen; should it not, the defaults beat throwing it at the game.
        hx::Log::error("Save file " + chosen.file->path + " could not be loaded (" + problem +
                       "); starting from the defaults");
    }
    T value = result ? std::move(*result) : std::move(defaults);
    // What was taken is put in place as a save of its own (the damaged file kept aside, the one copied
    // in listed), so that the next start finds a sound file and takes the same.
    if (me.recover && locked) writeSaves({{path, chosen.file ? chosen.file->bytes : bytesOf(value), levels}});
    return value;
}

}  // namespace

std::uint32_t saveChecksum(std::string_view bytes) {
    const auto& table = crcTable();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) crc = table[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string keepDamagedFile(const std::string& path, std::string* error, bool keepOriginal) {
    std::optional<std::string> bytes;
    if (keepOriginal) bytes = hx::readFileCapped(path, hx::kSaveFileLimit);
    for (int n = 0; n < 10000; ++n) {
        std::string target = path + ".damaged" + (n == 0 ? "" : "." + std::to_string(n));
        bool exists = false;
        std::string linkError;
        // A new name never replaces an existing one, so an earlier copy is never overwritten.
        if (hx::linkNew(path, target, &linkError, &exists)) {
            if (keepOriginal) return target;
            if (::unlink(path.c_str()) != 0 && error)
                *error = std::string("could not remove ") + path + ": " + std::strerror(errno);
            return target;  // the copy exists; should the unlink fail, the damaged file stays too
        }
        if (!exists && !keepOriginal) {
            // A folder, or no hard links here: rename into a name checked to be free.
            std::error_code ec;
            if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) continue;
            std::filesystem::rename(path, target, ec);
            if (!ec) return target;
            if (error) *error = ec.message();
            return {};
        }
        if (!exists) {
            if (error) *error = linkError;
            return {};
        }
        // The same bytes kept already (a load that found the same damage before): no second copy.
        if (bytes && hx::readFileCapped(target, hx::kSaveFileLimit) == bytes) return target;
    }
    if (error) *error = "too many damaged copies already";
    return {};
}

LevelSaveInfoList loadLevelSavesFile(const std::string& path, const std::string& partner) {
    return loadSave(path, partner, true, LevelSaveInfoList{}, [](const std::string& bytes, std::string* error) {
        return save_format::decodeLevelSaves(bytes, error);
    });
}

AchievmentSaveCls loadAchievmentsFile(const std::string& path, const std::string& partner) {
    return loadSave(path, partner, false, AchievmentSaveCls{}, [](const std::string& bytes, std::string* error) {
        return save_format::decodeAchievments(bytes, error);
    });
}

bool saveSaveFiles(const std::string& levelsPath, const LevelSaveInfoList* levels, const std::string& achievmentsPath,
                   const AchievmentSaveCls* achievments) {
    std::vector<SaveJob> jobs;
    if (levels) jobs.push_back({levelsPath, bytesOf(*levels), true});
    if (achievments) jobs.push_back({achievmentsPath, bytesOf(*achievments), false});
    auto written = writeSaves(jobs);
    return std::all_of(written.begin(), written.end(), [](bool b) { return b; });
}

bool saveLevelSavesFile(const std::string& path, const LevelSaveInfoList& list) {
    return saveSaveFiles(path, &list, {}, nullptr);
}

bool saveAchievmentsFile(const std::string& path, const AchievmentSaveCls& save) {
    return saveSaveFiles({}, nullptr, path, &save);
}

bool saveSaveFileBytes(const std::string& path, const std::string& bytes) {
    auto written = writeSaves({{path, bytes, levelsKindOf(bytes).value_or(true)}});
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
    std::vector<SaveJob> jobs{{levels, bytesOf(gm->LevelsSaveInfo), true}};
    if (gm->AchievmentsSave && isKnown(achievments))
        jobs.push_back({achievments, bytesOf(*gm->AchievmentsSave), false});
    return writeSaves(jobs)[0];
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
    if (isKnown(levels)) jobs.push_back({levels, bytesOf(gm->LevelsSaveInfo), true});
    jobs.push_back({achievments, bytesOf(*gm->AchievmentsSave), false});
    return writeSaves(jobs).back();
}

}  // namespace hexheal
