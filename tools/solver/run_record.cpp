/*
 * Replays a puzzle without a display, using a given answer as its hint table, and reduces the run
 * to data the solver can compare. One path installs a trace callback that picks values out of each
 * text line while the run is going, then copies the final result once the runner returns. The
 * other path sets up the same run with no callback and keeps only a yes or no. Block names from
 * the puzzle and the trace are matched as text, so both sides must agree on the exact spelling.
 */
#include "tools/solver/run_record.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace hexheal::solver {

// The match is exact and case sensitive. The three stone names fold into one kind, and an unknown
// name gives Other, which is neither rot nor anti.
Kind kindFromName(const std::string& n) {
    static const std::pair<const char*, Kind> table[] = {
        {"DefaultRot", Kind::Default},
        {"GreenRot", Kind::Green},
        {"NormalRot", Kind::Normal},
        {"Normal2Rot", Kind::Normal2},
        {"FastRot", Kind::Fast},
        {"DevilRot", Kind::Devil},
        {"StoneRot", Kind::Stone},
        {"StoneRot2", Kind::Stone},
        {"StoneRot3", Kind::Stone},
        {"CrystalRot", Kind::Crystal},
        {"AntiNormalRot", Kind::AntiNormal},
        {"AntiNormal2Rot", Kind::AntiNormal2},
        {"AntiFastRot", Kind::AntiFast},
        {"AntiDevilRot", Kind::AntiDevil},
        {"AntiAntiDevilRot", Kind::AntiAntiDevil},
        {"AntiStoneRot", Kind::AntiStone},
    };
    for (const auto& [name, k] : table)
        if (n == name) return k;
    return Kind::Other;
}

// Stone is not counted as rot here, nor are Default, Green and Crystal.
bool isRot(Kind k) { return k == Kind::Normal || k == Kind::Normal2 || k == Kind::Fast || k == Kind::Devil; }

bool isAnti(Kind k) {
    return k == Kind::AntiNormal || k == Kind::AntiNormal2 || k == Kind::AntiFast || k == Kind::AntiDevil ||
           k == Kind::AntiAntiDevil || k == Kind::AntiStone;
}

// The anti kinds and Other share the token "a", so a token cannot always be turned back into its
// kind.
const char* kindToken(Kind k) {
    switch (k) {
        case Kind::Default:
            return "_";
        case Kind::Green:
            return "G";
        case Kind::Normal:
            return "N";
        case Kind::Normal2:
            return "M";
        case Kind::Fast:
            return "F";
        case Kind::Devil:
            return "V";
        case Kind::Stone:
            return "S";
        case Kind::Crystal:
            return "C";
        default:
            return "a";
    }
}

namespace {

// Reads the number after `"key":` in a compact trace line.
bool numberAfter(const std::string& line, const char* key, double& out) {
    // The key carries its quotes and colon, so searching for "t": cannot stop at "to":. The first
    // match in the line wins.
    const auto at = line.find(key);
    if (at == std::string::npos) return false;
    const char* p = line.c_str() + at + std::strlen(key);
    char* end = nullptr;
    out = std::strtod(p, &end);
    // strtod leaves end at p when it finds no number. A missing key returns earlier and leaves out
    // untouched, which is why callers start their values at 0.
    return end != p;
}

bool stringAfter(const std::string& line, const char* key, std::string& out) {
    const auto at = line.find(key);
    if (at == std::string::npos) return false;
    const auto start = at + std::strlen(key);
    const auto stop = line.find('"', start);
    if (stop == std::string::npos) return false;
    out.assign(line, start, stop - start);
    return true;
}

}  // namespace

// A crystal's own time is dropped: one at (3, 2) becomes {3, 2, 0, 1}, while a drop at (5, 4) and
// 1.5 s becomes {5, 4, 1.5, 0}. Drops keep the caller's order, as nothing is sorted here.
std::vector<std::array<float, 4>> hintTable(const std::vector<Action>& crystals, const std::vector<Action>& drops) {
    std::vector<std::array<float, 4>> out;
    for (const Action& c : crystals) out.push_back({float(c.x), float(c.y), 0.f, 1.f});
    for (const Action& d : drops) out.push_back({float(d.x), float(d.y), d.t, 0.f});
    return out;
}

RunRecord runWithHints(const PuzzleFile& puzzle, const std::vector<Action>& crystals, const std::vector<Action>& drops,
                       double fps, double seconds) {
    // The hints and messages are changed on a copy, so the caller's puzzle stays as it was.
    auto file = std::make_shared<PuzzleFile>(puzzle);
    file->hints = hintTable(crystals, drops);
    // A solver run needs no message window: the driver would only press it away.
    file->startMessages.clear();

    RunRecord rec;
    // Marks the cells that start as plants, indexed x + y * cols. A cell that turns Green only
    // later is not marked, so losing it does not count as a plant loss.
    std::vector<char> plantCell(static_cast<std::size_t>(puzzle.cols * puzzle.rows), 0);
    for (int y = 0; y < puzzle.rows; ++y)
        for (int x = 0; x < puzzle.cols; ++x)
            if (puzzle.tileAt(x, y) == "GreenRot") plantCell[static_cast<std::size_t>(x + y * puzzle.cols)] = 1;

    HeadlessRunOptions opt;
    opt.puzzle = file;
    opt.fps = fps;
    opt.seconds = seconds;
    // A hint run that got stuck (a refused drop leaves the clock at 0) must not spin for long.
    opt.maxFrames = static_cast<std::int64_t>(std::ceil(seconds * fps)) + 4000;
    opt.hintRun = true;
    std::string kindFrom, kindTo;
    opt.trace = [&](const std::string& line) {
        // The compared length must equal the literal's length. Including the closing quote keeps a
        // longer event name from matching.
        if (line.compare(0, 12, "{\"ev\":\"cell\"") == 0) {
            double t = 0, x = 0, y = 0;
            numberAfter(line, "\"t\":", t);
            numberAfter(line, "\"x\":", x);
            numberAfter(line, "\"y\":", y);
            stringAfter(line, "\"from\":\"", kindFrom);
            stringAfter(line, "\"to\":\"", kindTo);
            CellEvent e{float(t), int(x), int(y), kindFromName(kindFrom), kindFromName(kindTo)};
            // Keeps the smallest time: starting from infinity, losses at 4.2 and then 3.9 leave
            // 3.9.
            if (e.from == Kind::Green && plantCell[static_cast<std::size_t>(e.x + e.y * puzzle.cols)] &&
                e.t < rec.firstPlantLoss)
                rec.firstPlantLoss = e.t;
            rec.events.push_back(e);
        } else if (line.compare(0, 12, "{\"ev\":\"drop\"") == 0) {
            if (line.find("\"ok\":true") != std::string::npos) {
                ++rec.dropsAccepted;
                double t = 0, x = 0, y = 0;
                numberAfter(line, "\"t\":", t);
                numberAfter(line, "\"x\":", x);
                numberAfter(line, "\"y\":", y);
                rec.dropsMade.push_back({int(x), int(y), float(t)});
            } else
                ++rec.dropsRefused;
        } else if (line.compare(0, 15, "{\"ev\":\"crystal\"") == 0) {
            if (line.find("\"ok\":true") != std::string::npos)
                ++rec.crystalsPlaced;
            else
                ++rec.crystalsRefused;
        }
    };
    HeadlessRunResult r = runPuzzleHeadless(opt);
    rec.outcome = r.result;
    rec.rating = r.rating;
    rec.endTime = r.time;
    rec.dropsLeft = r.drops;
    rec.cleaned = r.cleaned;
    return rec;
}

bool winsPerfectly(const PuzzleFile& puzzle, const std::vector<Action>& crystals, const std::vector<Action>& drops,
                   double fps, double seconds) {
    auto file = std::make_shared<PuzzleFile>(puzzle);
    file->hints = hintTable(crystals, drops);
    file->startMessages.clear();
    HeadlessRunOptions opt;
    opt.puzzle = file;
    opt.fps = fps;
    opt.seconds = seconds;
    // The limit matches the traced run's, so both judge an answer alike: 40 s at 60 frames per
    // second gives 2400 + 4000 = 6400 frames.
    opt.maxFrames = static_cast<std::int64_t>(std::ceil(seconds * fps)) + 4000;
    opt.hintRun = true;
    const HeadlessRunResult r = runPuzzleHeadless(opt);
    // This is the same test as RunRecord::perfect(), and the two must change together.
    return r.result == HeadlessRunResult::Outcome::Won && r.rating == 3;
}

}  // namespace hexheal::solver
