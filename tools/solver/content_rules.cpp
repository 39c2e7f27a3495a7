/*
 * Checks a campaign's puzzles by replaying their hint tables, searching for unwanted answers and
 * simulating the progress of a fresh save. The checks split a hint table into crystals and drops
 * with answerOf and replay it through runWithHints or winsPerfectly. The event trace of a run then
 * tells which cells held which kind at a given moment. The results of playBest are gathered by the
 * caller and handed together to unreachable, since unlocking depends on the whole set. The lesson
 * and first-drop checks work on one puzzle at a time, changing a copy of it or of its answer and
 * asking whether it still wins.
 */
#include "tools/solver/content_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "progression/achievment_rules.h"
#include "progression/level_save_lookup.h"
#include "progression/world_unlock.h"
#include "simulation/brush_shapes.h"
#include "tools/solver/fairness.h"
#include "tools/solver/puzzle_solver.h"

namespace hexheal::solver {

namespace {

constexpr double kFps = 60.0;
// The replays and the solver searches here all get this same length, so a win found by one is
// comparable with a win found by another.
constexpr double kSeconds = 40.0;

// The six neighbours of a cell: odd rows sit half a cell toward +x.
std::vector<std::pair<int, int>> neighbours(int x, int y) {
    // Column of the left one of the two cells above, and likewise below. For (3, 1), an odd row, l
    // is 3 and the upper pair is (3, 0) and (4, 0); for (3, 2) l is 2 and the pair is (2, 1) and
    // (3, 1). Results may lie outside the map, so callers must look them up rather than index with
    // them.
    const int l = (y & 1) ? x : x - 1;
    return {{x - 1, y}, {x + 1, y}, {l, y - 1}, {l + 1, y - 1}, {l, y + 1}, {l + 1, y + 1}};
}

// The position (0, 0) is read as "no hidden block".
bool hasHidden(const PuzzleFile& p) { return p.hiddenBlock.x != 0 || p.hiddenBlock.y != 0; }

std::string numbersText(const std::vector<int>& n) {
    if (n.empty()) return "";
    std::string s = n.size() == 1 ? "puzzle " : "puzzles ";
    // Expects ascending numbers without duplicates, or the span would not prove a run. {4, 5, 6}
    // spans 3 and holds 3, giving "puzzles 4-6"; {4, 6, 7} spans 4 and is listed in full. A run of
    // two is listed as well, as "puzzles 4, 5".
    const bool run = n.back() - n.front() + 1 == static_cast<int>(n.size());
    if (run && n.size() > 2) return s + std::to_string(n.front()) + "-" + std::to_string(n.back());
    for (std::size_t i = 0; i < n.size(); ++i) s += (i ? ", " : "") + std::to_string(n[i]);
    return s;
}

// The map's kinds at a moment of a run: every painted cell starts as empty ground and takes the kinds the
// trace reports up to (not including) `before`.
std::map<std::pair<int, int>, Kind> kindsBefore(const PuzzleFile& p, const RunRecord& run, float before) {
    std::map<std::pair<int, int>, Kind> k;
    for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.cols; ++x)
            if (p.painted(x, y)) k[{x, y}] = Kind::Default;
    // Needs the events in time order, because the first one at or after `before` ends the scan.
    // Leaving out events of that very moment matters to callers that pass a drop's own time: they
    // get the kind the drop landed on, not what it turned the cell into.
    for (const CellEvent& e : run.events) {
        if (e.t >= before) break;
        k[{e.x, e.y}] = e.to;
    }
    return k;
}

}  // namespace

// ---- everything can be reached ------------------------------------------------------------------------

PuzzlePlay playBest(const PuzzleFile& puzzle) {
    std::vector<Action> crystals, drops;
    answerOf(puzzle, crystals, drops);
    const RunRecord run = runWithHints(puzzle, crystals, drops, kFps, kSeconds);
    PuzzlePlay play;
    play.number = puzzle.number;
    play.world = puzzle.world;
    // A rating of 0 marks a puzzle its own answer does not win. The other fields are filled in
    // even then, so readers must check the rating before they count them.
    play.rating = run.outcome == HeadlessRunResult::Outcome::Won ? run.rating : 0;
    play.dropsLeft = run.dropsLeft;
    play.cleaned = run.cleaned;
    if (hasHidden(puzzle))
        for (const CellEvent& e : run.events)
            if (e.x == puzzle.hiddenBlock.x && e.y == puzzle.hiddenBlock.y && isAnti(e.to)) play.hiddenFound = true;
    return play;
}

std::vector<std::string> unreachable(const std::vector<PuzzlePlay>& plays) {
    // byNumber keeps pointers into this copy, so it must not be resized or reordered after the
    // loop below has filled the map.
    std::vector<PuzzlePlay> sorted = plays;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    std::vector<LevelTemplateInfo> levels;
    std::map<int, const PuzzlePlay*> byNumber;
    for (const PuzzlePlay& p : sorted) {
        levels.push_back({std::to_string(p.number), p.world});
        byNumber[p.number] = &p;
    }
    // A new save, as the first visit of level select leaves it: puzzle 1 and the first bonus puzzle open.
    AchievmentSaveCls save;
    LevelSaveInfoList saves;
    makeAllLevelSavesInfos(saves, levels);
    std::shared_ptr<LevelSaveInfoCls> firstBonus;
    for (const auto& rec : saves) {
        if (rec->LevelNumber == 1) rec->IsEnable = true;
        if (rec->WorldName == "b1" && (!firstBonus || rec->LevelNumber < firstBonus->LevelNumber)) firstBonus = rec;
    }
    if (firstBonus) firstBonus->IsEnable = true;
    // A fixed moment instead of the real clock, so the result does not depend on the day the check
    // is run.
    const DateTime now = DateTime::fromTicks(DateTime::kUnixEpochTicks + DateTime::kTicksPerSecond * 1'800'000'000LL,
                                             DateTime::Kind::Local);
    auto record = [&](int n) { return GetLeveLSaveInfo(saves, levels, n); };

    // No Surrender: the first puzzle lost ten times before it is won.
    if (auto r = record(1)) r->LoseCount = 10;

    std::set<int> played;
    int bestCleaned = 0;
    // Achievements are judged first, so OpenNewWorld works on the save as the judging left it. The
    // same order is kept after each win below.
    auto judge = [&] {
        JudgeAchievments(save, saves, now);
        OpenNewWorld(save, saves, levels);
    };
    judge();
    // Repeats until a pass changes nothing. A puzzle is played at most once, so the passes that
    // play something are limited by the number of puzzles.
    for (bool changed = true; changed;) {
        changed = false;
        // Walks a copy of the list, so the rule calls inside cannot disturb the iteration. The
        // records themselves are shared: a puzzle enabled during the pass is played in this pass
        // if it comes later in the list, otherwise in the next one.
        for (const auto& rec : std::vector<LevelSaveInfoList::Record>(saves.begin(), saves.end())) {
            if (!rec->IsEnable || played.count(rec->LevelNumber) || !byNumber.count(rec->LevelNumber)) continue;
            const PuzzlePlay& p = *byNumber[rec->LevelNumber];
            // Marked before the rating is looked at, so a puzzle that opens but is not won is
            // tried once and is not reported later as closed.
            played.insert(p.number);
            changed = true;
            if (p.rating <= 0) continue;  // a puzzle its own answer does not win opens nothing
            rec->HiddenBlockFound = p.hiddenFound;
            rec->GreenCount = std::max(rec->GreenCount, p.rating);
            rec->MostDropsRemainingWhenWinning = std::max(rec->MostDropsRemainingWhenWinning, p.dropsLeft);
            rec->LastWinDate = now;
            save.CleanedBlocksCountInwinningGames += p.cleaned;
            bestCleaned = std::max(bestCleaned, p.cleaned);
            JudgeAchievments(save, saves, now);
            // The next puzzle of the same world opens with a win.
            if (auto it = byNumber.find(p.number + 1); it != byNumber.end() && it->second->world == p.world)
                if (auto next = record(p.number + 1)) next->IsEnable = true;
            // Runs after the judging and after the next puzzle is enabled, so it sees all that
            // this win has changed.
            OpenNewWorld(save, saves, levels);
        }
        // Blocks healed in winning games: a won puzzle played again as often as the count needs.
        if (!changed && bestCleaned > 0 && !save.Clean40000BlocksInWinningGames) {
            // Sets the total directly instead of replaying a win many times. It happens only once
            // ordinary play has stalled and some win has healed at least one block. The figure
            // must be high enough for the judging to set the flag tested above, because this
            // branch repeats as long as the flag is unset.
            save.CleanedBlocksCountInwinningGames = std::max(save.CleanedBlocksCountInwinningGames, 50000);
            judge();
            changed = true;
        }
    }

    std::vector<std::string> out;
    std::map<std::string, std::vector<int>> closedWorlds, closedPuzzles;
    for (const PuzzlePlay& p : sorted) {
        // A puzzle in a closed world is reported only with its world; the second list is for
        // puzzles left unplayed in a world that did open. Walking `sorted` gives both lists the
        // ascending order numbersText needs.
        if (!IsWorldOpened(save, p.world))
            closedWorlds[p.world].push_back(p.number);
        else if (!played.count(p.number))
            closedPuzzles[p.world].push_back(p.number);
    }
    std::string missing;
    for (const auto& row : kAchievmentRows)
        if (!(save.*row.flag)) missing += std::string(missing.empty() ? "" : "; ") + "\"" + row.massage + "\"";
    const std::string counts = std::to_string(save.CompletedAchievmentsAcount) + " of 12 achievements";
    for (const auto& [world, numbers] : closedWorlds)
        out.push_back(numbersText(numbers) + " (world " + world +
                      "): everything can be reached: the world never opens for a new save playing every open puzzle "
                      "the best way (" +
                      counts + " completed" + (missing.empty() ? "" : ", never " + missing) + ")");
    for (const auto& [world, numbers] : closedPuzzles)
        out.push_back(numbersText(numbers) + " (world " + world +
                      "): everything can be reached: never opens, although the world does");
    for (const auto& row : kAchievmentRows)
        if (!(save.*row.flag)) {
            std::string why;
            if (row.flag == &AchievmentSaveCls::HiddenBlock15Found) {
                std::vector<int> hiddenClosed;
                int found = 0;
                for (const PuzzlePlay& p : sorted) {
                    // A find counts only if the puzzle was opened and won. Finds in puzzles that
                    // never opened are listed separately, to show which closed puzzles hold the
                    // missing blocks.
                    if (p.hiddenFound && p.rating > 0 && played.count(p.number)) ++found;
                    if (p.hiddenFound && !played.count(p.number)) hiddenClosed.push_back(p.number);
                }
                why = ": " + std::to_string(found) + " of 24 hidden blocks found in wins" +
                      (hiddenClosed.empty()
                           ? ""
                           : "; the others lie in " + numbersText(hiddenClosed) +
                                 (hiddenClosed.size() == 1 ? ", which never opens" : ", which never open"));
            }
            out.push_back(std::string("achievement \"") + row.massage +
                          "\": everything can be reached: never completed by a new save playing every open puzzle "
                          "the best way" +
                          why);
        }
    return out;
}

// ---- a lesson needs its lesson ------------------------------------------------------------------------

std::string lessonOf(const PuzzleFile& puzzle) {
    static const std::pair<const char*, const char*> pictures[] = {
        {"tutorial_portal", "portal"}, {"tutorial_crystal", "crystal"}, {"tutorial_kinds", "kinds"},
        {"tutorial_fast", "fast"},     {"tutorial_devil", "devil"},     {"tutorial_wave", "wave"},
        {"tutorial_stone", "stone"},
    };
    // The first message with a known picture decides, so a puzzle has at most one lesson even if
    // several pictures appear.
    for (const auto& m : puzzle.startMessages)
        for (const auto& [picture, lesson] : pictures)
            if (m.sprite == picture) return lesson;
    return "";
}

// "Portal" and "StoneRot" stand for whole families and match by prefix, so all portal groups or
// stone variants are replaced together. Other names must match exactly.
PuzzleFile repainted(const PuzzleFile& puzzle, const std::string& from, const std::string& to) {
    PuzzleFile out = puzzle;
    for (auto& t : out.tiles)
        if (t == from || (from == "Portal" && t.rfind("Portal_", 0) == 0) ||
            (from == "StoneRot" && t.rfind("StoneRot", 0) == 0))
            t = to;
    return out;
}

bool rotCrossedAPortal(const PuzzleFile& puzzle, const RunRecord& run) {
    // The full tile name is the group: two portals are partners when their names are equal.
    std::map<std::pair<int, int>, std::string> group;
    for (int y = 0; y < puzzle.rows; ++y)
        for (int x = 0; x < puzzle.cols; ++x)
            if (puzzle.tileAt(x, y).rfind("Portal_", 0) == 0) group[{x, y}] = puzzle.tileAt(x, y);
    std::map<std::pair<int, int>, Kind> now;    // the kinds after every event so far
    std::map<std::pair<int, int>, Kind> prior;  // the kinds before the events of the current moment
    float moment = -1.f;
    for (const CellEvent& e : run.events) {
        // The snapshot is renewed only when the time changes, so cells that turn in the same
        // moment cannot count as each other's source. If portal A takes rot at 1.0 s and its
        // partner B at 1.5 s, `prior` holds A when B is judged; if both turn at 1.0 s, it holds
        // neither.
        if (e.t != moment) {
            prior = now;
            moment = e.t;
        }
        now[{e.x, e.y}] = e.to;
        if (!isRot(e.to) || !group.count({e.x, e.y})) continue;
        bool byNeighbour = false;
        for (const auto& n : neighbours(e.x, e.y)) {
            auto it = prior.find(n);
            if (it != prior.end() && it->second == e.to) byNeighbour = true;
        }
        bool partnerHolds = false;
        for (const auto& [cell, g] : group)
            if (cell != std::make_pair(e.x, e.y) && g == group[{e.x, e.y}]) {
                auto it = prior.find(cell);
                if (it != prior.end() && it->second == e.to) partnerHolds = true;
            }
        // A neighbour holding the same kind could have spread it in the ordinary way, so such an
        // event proves nothing and the scan goes on.
        if (!byNeighbour && partnerHolds) return true;
    }
    return false;
}

std::vector<std::string> lessonBroken(const PuzzleFile& puzzle, int searchBudget) {
    const std::string lesson = lessonOf(puzzle);
    if (lesson.empty()) return {};
    const std::string name = "puzzle " + std::to_string(puzzle.number);
    const std::string rule = ": a lesson needs its lesson: ";
    std::vector<Action> crystals, drops;
    answerOf(puzzle, crystals, drops);
    std::vector<std::string> out;
    // Replays the puzzle's own answer on the changed copy, without any search. One frame rate at
    // which it fails to win perfectly is enough to keep the rule.
    auto winsWithout = [&](const PuzzleFile& p, const char* what) {
        for (double fps : {30.0, 60.0, 144.0})
            if (!winsPerfectly(p, crystals, drops, fps, kSeconds)) return;
        out.push_back(name + rule + "its answer still wins perfectly with " + what);
    };
    std::string error;
    auto shapes = loadBrushShapes(&error);
    auto searchFinds = [&](const PuzzleFile& p,
                           const std::function<bool(const std::vector<Action>&, const std::vector<Action>&)>& accept) {
        // Unreadable shapes add a line of their own, so a search that could not run is not
        // mistaken for a lesson that holds.
        if (!shapes) {
            out.push_back(name + rule + "the brush shapes could not be read: " + error);
            return false;
        }
        SolverOptions opt;
        opt.budget = searchBudget;
        opt.seconds = kSeconds;
        opt.jitterSamples = 0;
        opt.accept = accept;
        opt.maxAnswers = accept ? 40 : 0;
        // False means no answer was found within the budget, not that none exists; a larger budget
        // can turn a passing puzzle into a broken one.
        return PuzzleSolver(p, *shapes, opt).solve().solved;
    };

    if (lesson == "portal") {
        winsWithout(repainted(puzzle, "Portal", "DefaultRot"), "its portals painted as plain ground");
        if (!rotCrossedAPortal(puzzle, runWithHints(puzzle, crystals, drops, kFps, kSeconds)))
            out.push_back(name + rule + "no rot crosses a portal in its winning run");
    } else if (lesson == "crystal") {
        // Crystals go from both the allowance and the hint table, where a fourth value of 1 or
        // more marks a crystal hint, as in answerOf.
        PuzzleFile bare = puzzle;
        bare.crystalCount = 0;
        bare.hints.erase(
            std::remove_if(bare.hints.begin(), bare.hints.end(), [](const auto& h) { return h[3] >= 1.f; }),
            bare.hints.end());
        if (searchFinds(bare, nullptr))
            out.push_back(name + rule + "the solver wins it perfectly without its crystals");
    } else if (lesson == "kinds") {
        // Every perfect answer the search meets must heal more than one kind.
        auto oneKind = [&](const std::vector<Action>& c, const std::vector<Action>& d) {
            // This accepts the answers that break the lesson, so a successful search is the bad
            // result. Kinds are read just before each drop falls, since a cell may have changed
            // kind since the start.
            const RunRecord run = runWithHints(puzzle, c, d, kFps, kSeconds);
            std::set<Kind> kinds;
            for (const Action& a : run.dropsMade) kinds.insert(kindsBefore(puzzle, run, a.t)[{a.x, a.y}]);
            return kinds.size() <= 1;
        };
        if (searchFinds(puzzle, oneKind))
            out.push_back(name + rule + "the solver wins it perfectly with one kind of drop");
        // The search can come up empty although the puzzle's own answer heals a single kind, so
        // that answer is checked separately.
        const RunRecord run = runWithHints(puzzle, crystals, drops, kFps, kSeconds);
        std::set<Kind> kinds;
        for (const Action& a : run.dropsMade) kinds.insert(kindsBefore(puzzle, run, a.t)[{a.x, a.y}]);
        if (kinds.size() < 2) out.push_back(name + rule + "its own answer heals only one kind");
    } else if (lesson == "fast") {
        winsWithout(repainted(puzzle, "FastRot", "NormalRot"), "its fast rot painted as normal rot");
    } else if (lesson == "devil") {
        winsWithout(repainted(puzzle, "DevilRot", "NormalRot"), "its devil rot painted as normal rot");
    } else if (lesson == "stone") {
        winsWithout(repainted(puzzle, "StoneRot", "DefaultRot"), "its stones painted as plain ground");
    } else if (lesson == "wave") {
        // Rot still on its way when the first drop falls needs a drop kept for it.
        float first = 1e9f, lastWave = -1.f;
        // With drops at 2 s and 5 s and a rot wave at 3 s, `first` is 2 and `lastWave` 3, and the
        // drop at 5 s is the one kept. A wave at 6 s would leave no drop after it. Rot due at or
        // before 2 s is ignored, and `lastWave` stays negative if nothing else comes.
        for (const Action& d : drops) first = std::min(first, d.t);
        for (const auto& w : puzzle.waves)
            if (w[2] > first && isRot(kindFromName(puzzle.tileAt(int(w[0]), int(w[1])))))
                lastWave = std::max(lastWave, w[2]);
        const bool kept = std::any_of(drops.begin(), drops.end(), [&](const Action& d) { return d.t > lastWave; });
        if (lastWave < 0.f) {
            out.push_back(name + rule + "no rot arrives after its first drop");
        } else if (!kept) {
            out.push_back(name + rule + "no drop of its answer falls after the last rot wave lands");
        } else {
            PuzzleFile fewer = puzzle;
            // Getting here takes a wave later than the first drop and a drop later than that wave,
            // so the answer has at least two drops and the reduced count is at least 1.
            fewer.brushCount = static_cast<int>(drops.size()) - 1;
            if (fewer.brushCount > 0 && searchFinds(fewer, nullptr))
                out.push_back(name + rule + "the solver wins it perfectly with one drop fewer than its answer");
        }
    }
    return out;
}

// ---- a decision, not a reflex -------------------------------------------------------------------------

bool isFirstLesson(int number) { return number >= 1 && number <= 3; }

FirstDropChoice firstDropChoice(const PuzzleFile& puzzle) {
    std::vector<Action> crystals, drops;
    answerOf(puzzle, crystals, drops);
    FirstDropChoice c;
    // Without drops the choice stays at zero of zero cells, which reflexLine does not report.
    if (drops.empty()) return c;
    std::size_t first = 0;
    for (std::size_t i = 1; i < drops.size(); ++i)
        if (drops[i].t < drops[first].t) first = i;
    c.t = drops[first].t;
    const RunRecord run = runWithHints(puzzle, crystals, drops, kFps, kSeconds);
    if (run.dropsMade.empty()) return c;
    // Uses the time the run really made the drop, which can differ from the hint time by the frame
    // it fell into.
    const auto kinds = kindsBefore(puzzle, run, run.dropsMade.front().t);
    for (const auto& [cell, kind] : kinds) {
        if (!isRot(kind)) continue;
        ++c.rotCells;
        // Only the landing cell changes; the drop's time and the other drops stay as in the
        // answer. Each rot cell costs one full replay, and the answer's own cell is tried like the
        // rest.
        std::vector<Action> d = drops;
        d[first].x = cell.first;
        d[first].y = cell.second;
        if (winsPerfectly(puzzle, crystals, d, kFps, kSeconds)) ++c.winning;
    }
    return c;
}

AnswerShape answerShape(const PuzzleFile& puzzle) {
    std::vector<Action> crystals, drops;
    answerOf(puzzle, crystals, drops);
    const RunRecord run = runWithHints(puzzle, crystals, drops, kFps, kSeconds);
    AnswerShape s;
    std::vector<Action> sorted = drops;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Action& a, const Action& b) { return a.t < b.t; });
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        Kind k = Kind::Other;
        // Hints and drops made are paired by position, both in time order. A hint beyond the last
        // drop made keeps Kind::Other, so the two lists always have equal length.
        if (i < run.dropsMade.size()) {
            const Action& made = run.dropsMade[i];
            k = kindsBefore(puzzle, run, made.t)[{made.x, made.y}];
        }
        s.kinds.push_back(k);
        s.times.push_back(sorted[i].t);
    }
    return s;
}

bool sameShape(const AnswerShape& a, const AnswerShape& b, float within) {
    if (a.kinds != b.kinds || a.times.size() != b.times.size()) return false;
    // Closeness does not carry over from pair to pair: drops at 1.0, 1.25 and 1.5 s match their
    // neighbours, but the first and last are 0.5 s apart and do not. Compare every pair rather
    // than grouping by one sample. The small extra keeps a difference of exactly `within` from
    // failing through float rounding.
    for (std::size_t i = 0; i < a.times.size(); ++i)
        if (std::fabs(a.times[i] - b.times[i]) > within + 1e-4f) return false;
    return true;
}

std::string reflexLine(const PuzzleFile& puzzle, const FirstDropChoice& c) {
    // Whole-number form of "at most half": 3 of 6 passes, while 4 of 7 gives 8 > 7 and is
    // reported. Zero rot cells pass here, although share() returns 1.0 for them.
    if (2 * c.winning <= c.rotCells) return "";
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  ": a decision, not a reflex: %d of the %d rot blocks on the board win perfectly for the first drop "
                  "at %.2f s (at most half may)",
                  c.winning, c.rotCells, static_cast<double>(c.t));
    return "puzzle " + std::to_string(puzzle.number) + buf;
}

std::string sameShapeLine(const PuzzleFile& a, const PuzzleFile& b, const AnswerShape& shape) {
    std::string drops;
    for (std::size_t i = 0; i < shape.kinds.size(); ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%s at %.2f s", i ? ", " : "", kindToken(shape.kinds[i]),
                      static_cast<double>(shape.times[i]));
        drops += buf;
    }
    // The world is taken from `a` alone, so both puzzles must belong to it. The 0.3 s in the text
    // is fixed and matches the default of sameShape; a caller comparing with another tolerance
    // would get a wrong figure here.
    return "puzzles " + std::to_string(a.number) + " and " + std::to_string(b.number) + " (world " + a.world +
           "): a decision, not a reflex: the same answer shape (" + drops + ", each within 0.3 s)";
}

}  // namespace hexheal::solver
