// hexheal-solve: proves puzzles. For every puzzle file it searches crystal placements and healing drops that
// win with all plants saved, replays the answer as a hint run at 30, 60 and 144 frames per second, and prints
// one JSON line with the answer and the puzzle's difficulty figure. With --write the hint table (and the
// difficulty, and with --hidden a hidden block) go into the file. With --fairness nothing is searched: the
// puzzle's own hint table is measured for a person's hands (time to look, windows, several hands at once)
// and one JSON line per puzzle gives the windows, the win rate of the shaken replays and every broken rule.
// With --rules the content rules of tools/solver/content_rules.h are measured on the hint table instead.
// With --fair the puzzle is made playable by hand (see fairOne) and, with --write, rewritten.
//
//   hexheal-solve [--write] [--hidden] [--fairness] [--fair] [--rules] [--budget N] [--seconds S] [--jobs N] FILE...
//
// Several files are solved in parallel, each in a process of its own (the engine is one per process).

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "gameplay/puzzle_file.h"
#include "platform/log.h"
#include "simulation/brush_shapes.h"
#include "tools/solver/content_rules.h"
#include "tools/solver/fairness.h"
#include "tools/solver/puzzle_solver.h"
#include "tools/solver/puzzle_writer.h"

using namespace hexheal;
using namespace hexheal::solver;

namespace {

double round2(float t) { return std::round(static_cast<double>(t) * 100.0) / 100.0; }

int usage(const std::string& problem) {
    std::cerr << "hexheal-solve: " << problem
              << " (usage: hexheal-solve [--write] [--hidden] [--fairness] [--fair] [--rules] [--budget N] [--seconds "
                 "S] [--jobs "
                 "N] FILE...)\n";
    return 2;
}

std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

nlohmann::ordered_json fairnessJson(const FairnessReport& f) {
    nlohmann::ordered_json out;
    nlohmann::ordered_json windows = nlohmann::ordered_json::array();
    for (const DropWindow& w : f.windows) windows.push_back({round2(w.lo), round2(w.hi)});
    out["windows"] = windows;
    float narrowest = 1e9f;
    for (const DropWindow& w : f.windows) narrowest = std::min(narrowest, w.width());
    out["narrowest"] = f.windows.empty() ? 0.0 : round2(narrowest);
    out["handsWon"] = f.handsWon;
    out["handsRun"] = f.handsRun;
    out["fair"] = f.fair();
    out["broken"] = f.broken;
    return out;
}

// Measures the puzzle's own hint table; the windows are followed up to 3 s either way.
int fairnessOne(const std::string& path) {
    std::string error;
    auto puzzle = loadPuzzleFile(path, &error);
    if (!puzzle) {
        std::cout << nlohmann::ordered_json{{"file", path}, {"fair", false}, {"failure", error}}.dump() << std::endl;
        return 1;
    }
    std::vector<Action> crystals, drops;
    answerOf(*puzzle, crystals, drops);
    const FairnessReport f = measureFairness(*puzzle, crystals, drops, fairnessRulesFor(puzzle->world), 3.0f);
    nlohmann::ordered_json out;
    out["file"] = path;
    out["number"] = puzzle->number;
    out["world"] = puzzle->world;
    const nlohmann::ordered_json measured = fairnessJson(f);
    for (auto it = measured.begin(); it != measured.end(); ++it) out[it.key()] = it.value();
    std::cout << out.dump() << std::endl;
    return f.fair() ? 0 : 1;
}

// Measures the content rules of one puzzle's own answer: the lesson rule, the share of rot blocks where the
// first drop would win as well, the answer's shape, and what its best play leaves in a save.
int rulesOne(const std::string& path) {
    std::string error;
    auto puzzle = loadPuzzleFile(path, &error);
    if (!puzzle) {
        std::cout << nlohmann::ordered_json{{"file", path}, {"failure", error}}.dump() << std::endl;
        return 1;
    }
    const FirstDropChoice c = firstDropChoice(*puzzle);
    const AnswerShape shape = answerShape(*puzzle);
    const PuzzlePlay play = playBest(*puzzle);
    nlohmann::ordered_json out;
    out["file"] = path;
    out["number"] = puzzle->number;
    out["world"] = puzzle->world;
    out["lesson"] = lessonOf(*puzzle);
    out["lessonBroken"] = lessonBroken(*puzzle);
    out["firstDropAt"] = round2(c.t);
    out["rotCells"] = c.rotCells;
    out["winningCells"] = c.winning;
    out["share"] = std::round(c.share() * 100.0) / 100.0;
    nlohmann::ordered_json kinds = nlohmann::ordered_json::array(), times = nlohmann::ordered_json::array();
    for (Kind k : shape.kinds) kinds.push_back(kindToken(k));
    for (float t : shape.times) times.push_back(round2(t));
    out["shapeKinds"] = kinds;
    out["shapeTimes"] = times;
    out["rating"] = play.rating;
    out["hiddenFound"] = play.hiddenFound;
    out["cleaned"] = play.cleaned;
    std::cout << out.dump() << std::endl;
    return 0;
}

// Cells a healing cell reaches in the answer's replays at every checked frame rate.
std::set<std::pair<int, int>> healedEverywhere(const PuzzleFile& p, const std::vector<Action>& crystals,
                                               const std::vector<Action>& drops, const SolverOptions& opt) {
    std::set<std::pair<int, int>> all;
    bool first = true;
    for (double fps : opt.checkFps) {
        std::set<std::pair<int, int>> here;
        for (const CellEvent& e : runWithHints(p, crystals, drops, fps, opt.seconds).events)
            if (isAnti(e.to)) here.insert({e.x, e.y});
        if (first)
            all = here;
        else {
            std::set<std::pair<int, int>> both;
            for (const auto& c : all)
                if (here.count(c)) both.insert(c);
            all = both;
        }
        first = false;
    }
    all.erase({0, 0});
    return all;
}

// Makes a puzzle playable by hand: its own answer, else another one the search finds, moved into the middle
// of its windows, with the rot arriving late enough for a look at the board first. With --write the puzzle
// file gets the rot's arrival times, the new hint table and difficulty (and a new hidden block when the old
// one is no longer reached, or with --hidden always).
int fairOne(const std::string& path, SolverOptions opt, bool write) {
    std::string error;
    auto puzzle = loadPuzzleFile(path, &error);
    auto shapes = loadBrushShapes(&error);
    if (!puzzle || !shapes) {
        std::cout << nlohmann::ordered_json{{"file", path}, {"fair", false}, {"failure", error}}.dump() << std::endl;
        return 1;
    }
    const FairnessRules rules = fairnessRulesFor(puzzle->world);
    std::vector<Action> crystals, drops;
    answerOf(*puzzle, crystals, drops);
    FairAnswer best = makeFair(*puzzle, crystals, drops, rules);
    std::string firstWhy = best.why;
    int answersTried = 1;
    // The runs a plain search needs for its first proof count toward the difficulty, as for any puzzle.
    SolverOptions plain = opt;
    plain.jitterSamples = 0;
    const SolveReport plainReport = PuzzleSolver(*puzzle, *shapes, plain).solve();
    int runsToFind = plainReport.evaluationsToFind;
    if (!best.ok) {
        // A puzzle with a drop to spare keeps it: the search may use only as many drops as the old answer.
        PuzzleFile searched = *puzzle;
        if (!drops.empty()) searched.brushCount = std::min(puzzle->brushCount, static_cast<int>(drops.size()));
        opt.accept = [&](const std::vector<Action>& c, const std::vector<Action>& d) {
            ++answersTried;
            FairAnswer fa = makeFair(*puzzle, c, d, rules);
            if (!fa.ok) return false;
            best = fa;
            crystals = c;
            return true;
        };
        opt.jitterSamples = 0;
        opt.maxAnswers = 12;
        PuzzleSolver(searched, *shapes, opt).solve();
    }
    nlohmann::ordered_json out;
    out["file"] = path;
    out["number"] = puzzle->number;
    out["world"] = puzzle->world;
    out["fair"] = best.ok;
    out["answersTried"] = answersTried;
    if (!best.ok) {
        out["failure"] = firstWhy;
        std::cout << out.dump() << std::endl;
        return 1;
    }
    const PuzzleFile later = withRotDelayed(*puzzle, best.delay);
    const FairnessReport f = measureFairness(later, crystals, best.drops, rules, 3.0f);
    SolverOptions jitterOpt = opt;
    jitterOpt.accept = nullptr;
    const double p = PuzzleSolver(later, *shapes, jitterOpt).perturbedRate(crystals, best.drops);
    float narrowest = 1e9f;
    for (const DropWindow& w : f.windows) narrowest = std::min(narrowest, w.width());
    const int spare = puzzle->brushCount - static_cast<int>(best.drops.size());
    const int difficulty =
        difficultyFigure(p, static_cast<int>(best.drops.size() + crystals.size()), runsToFind, spare, narrowest);
    out["delay"] = round2(best.delay);
    out["drops"] = best.drops.size();
    out["spare"] = spare;
    out["perfectUnderJitter"] = std::round(p * 1000.0) / 1000.0;
    out["runsToFind"] = runsToFind;
    out["difficulty"] = difficulty;
    const nlohmann::ordered_json measured = fairnessJson(f);
    for (auto it = measured.begin(); it != measured.end(); ++it) out[it.key()] = it.value();
    nlohmann::ordered_json hints = nlohmann::ordered_json::array();
    for (const auto& h : hintTable(crystals, best.drops))
        hints.push_back({static_cast<int>(h[0]), static_cast<int>(h[1]), round2(h[2]), static_cast<int>(h[3])});
    out["hints"] = hints;

    // The hidden block stays where it is while a healing cell still reaches it; else the healed cell farthest
    // from every drop takes it.
    hx::Vec2i hidden = puzzle->hiddenBlock;
    if (hidden.x != 0 || hidden.y != 0 || opt.pickHidden) {
        const auto healed = healedEverywhere(later, crystals, best.drops, opt);
        if ((opt.pickHidden || !healed.count({hidden.x, hidden.y})) && !healed.empty()) {
            auto dist = [](int x1, int y1, int x2, int y2) {
                const int q1 = x1 - (y1 - (y1 & 1)) / 2, q2 = x2 - (y2 - (y2 & 1)) / 2;
                const int dq = q1 - q2, dr = y1 - y2;
                return (std::abs(dq) + std::abs(dr) + std::abs(dq + dr)) / 2;
            };
            int bestDist = -1;
            for (const auto& [x, y] : healed) {
                int d = 1 << 20;
                for (const Action& a : best.drops) d = std::min(d, dist(x, y, a.x, a.y));
                if (d > bestDist) {
                    bestDist = d;
                    hidden = {x, y};
                }
            }
            out["hidden"] = {hidden.x, hidden.y};
        }
    }

    if (write && f.fair()) {
        std::ifstream in(path);
        nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in);
        doc["difficulty"] = difficulty;
        if (hidden.x != 0 || hidden.y != 0) doc["hiddenBlock"] = {hidden.x, hidden.y};
        nlohmann::ordered_json waves = nlohmann::ordered_json::array();
        for (const auto& w : later.waves)
            waves.push_back({static_cast<int>(w[0]), static_cast<int>(w[1]), round2(w[2])});
        doc["waves"] = waves;
        doc["hints"] = hints;
        nlohmann::ordered_json ordered;
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "waves" && it.key() != "hints" && it.key() != "startMessages")
                ordered[it.key()] = it.value();
        if (!waves.empty()) ordered["waves"] = waves;
        ordered["hints"] = hints;
        if (doc.contains("startMessages")) ordered["startMessages"] = doc["startMessages"];
        std::ofstream file(path, std::ios::trunc);
        file << formatPuzzleJson(ordered);
        file.close();
        auto again = loadPuzzleFile(path, &error);
        bool ok = false;
        if (again) {
            std::vector<Action> c2, d2;
            answerOf(*again, c2, d2);
            PuzzleSolver check(*again, *shapes, jitterOpt);
            ok = check.verify(c2, d2) && measureFairness(*again, c2, d2, rules, rules.minWindow + 0.3f, true).fair();
        }
        out["written"] = ok;
        if (!ok) out["failure"] = "the written puzzle did not replay fairly";
    }
    std::cout << out.dump() << std::endl;
    return f.fair() ? 0 : 1;
}

int solveOne(const std::string& path, const SolverOptions& opt, bool write) {
    std::string error;
    auto puzzle = loadPuzzleFile(path, &error);
    if (!puzzle) {
        std::cout << nlohmann::ordered_json{{"file", path}, {"solved", false}, {"failure", error}}.dump() << std::endl;
        return 1;
    }
    auto shapes = loadBrushShapes(&error);
    if (!shapes) {
        std::cerr << "hexheal-solve: " << error << "\n";
        return 2;
    }
    PuzzleSolver solver(*puzzle, *shapes, opt);
    SolveReport r = solver.solve();

    nlohmann::ordered_json out;
    out["file"] = path;
    out["number"] = puzzle->number;
    out["world"] = puzzle->world;
    out["solved"] = r.solved;
    if (!r.solved) out["failure"] = r.failure;
    out["brushCount"] = puzzle->brushCount;
    out["drops"] = r.drops.size();
    out["crystals"] = r.crystals.size();
    out["spare"] = r.spareDrops;
    out["runs"] = r.evaluations;
    out["runsToFind"] = r.evaluationsToFind;
    out["perfectUnderJitter"] = std::round(r.perturbedWinRate * 1000.0) / 1000.0;
    nlohmann::ordered_json windows = nlohmann::ordered_json::array();
    for (float w : r.windows) windows.push_back(round2(w));
    out["windows"] = windows;
    out["difficulty"] = r.difficulty;
    if (opt.pickHidden) out["hidden"] = {r.hidden.x, r.hidden.y};
    nlohmann::ordered_json hints = nlohmann::ordered_json::array();
    for (const auto& h : hintTable(r.crystals, r.drops))
        hints.push_back({static_cast<int>(h[0]), static_cast<int>(h[1]), round2(h[2]), static_cast<int>(h[3])});
    out["hints"] = hints;
    out["seconds"] = std::round(r.wallSeconds * 100.0) / 100.0;

    if (write && r.solved) {
        std::ifstream in(path);
        nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in);
        doc["difficulty"] = r.difficulty;
        if (opt.pickHidden && (r.hidden.x != 0 || r.hidden.y != 0)) doc["hiddenBlock"] = {r.hidden.x, r.hidden.y};
        doc["hints"] = hints;
        // Keep the usual key order: the hint table goes before the start messages.
        nlohmann::ordered_json ordered;
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "hints" && it.key() != "startMessages") ordered[it.key()] = it.value();
        ordered["hints"] = doc["hints"];
        if (doc.contains("startMessages")) ordered["startMessages"] = doc["startMessages"];
        std::ofstream f(path, std::ios::trunc);
        f << formatPuzzleJson(ordered);
        f.close();
        // What was written is what gets proven: read it back and replay it.
        auto again = loadPuzzleFile(path, &error);
        bool ok = false;
        if (again) {
            std::vector<Action> crystals, drops;
            for (const auto& h : again->hints) {
                if (h[3] >= 1.f)
                    crystals.push_back({int(h[0]), int(h[1]), h[2]});
                else
                    drops.push_back({int(h[0]), int(h[1]), h[2]});
            }
            PuzzleSolver check(*again, *shapes, opt);
            ok = check.verify(crystals, drops);
        }
        out["written"] = ok;
        if (!ok) out["failure"] = "the written hint table did not replay perfectly";
    }
    std::cout << out.dump() << std::endl;
    return r.solved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Thousands of replays: the game's own log lines would only drown the report.
    hx::Log::setEchoEnabled(false);
    // Every run starts from a fresh save folder; on a memory file system that costs next to nothing.
    if (!std::getenv("TMPDIR") && access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
    SolverOptions opt;
    bool write = false;
    bool fairness = false;
    bool makeFairToo = false;
    bool rulesOnly = false;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::string> files;
    std::vector<std::string> passOn;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](const char* what) -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(std::string(what) + " needs a value");
            return argv[++i];
        };
        try {
            if (a == "--write") {
                write = true;
                passOn.push_back(a);
            } else if (a == "--hidden") {
                opt.pickHidden = true;
                passOn.push_back(a);
            } else if (a == "--fairness") {
                fairness = true;
                passOn.push_back(a);
            } else if (a == "--rules") {
                rulesOnly = true;
                passOn.push_back(a);
            } else if (a == "--fair") {
                makeFairToo = true;
                passOn.push_back(a);
            } else if (a == "--verbose") {
                opt.verbose = true;
                passOn.push_back(a);
            } else if (a == "--budget") {
                const std::string v = next("--budget");
                opt.budget = std::stoi(v);
                passOn.insert(passOn.end(), {a, v});
            } else if (a == "--seconds") {
                const std::string v = next("--seconds");
                opt.seconds = std::stod(v);
                passOn.insert(passOn.end(), {a, v});
            } else if (a == "--jobs") {
                jobs = std::max(1, std::stoi(next("--jobs")));
            } else if (!a.empty() && a[0] == '-') {
                return usage("unknown option " + a);
            } else {
                files.push_back(a);
            }
        } catch (const std::exception& e) {
            return usage(e.what());
        }
    }
    if (files.empty()) return usage("no puzzle file given");
    if (files.size() == 1 || jobs == 1) {
        int status = 0;
        for (const auto& f : files)
            status = std::max(status, rulesOnly     ? rulesOne(f)
                                      : fairness    ? fairnessOne(f)
                                      : makeFairToo ? fairOne(f, opt, write)
                                                    : solveOne(f, opt, write));
        return status;
    }

    // One child process per file, as many at a time as there are jobs.
    std::atomic<std::size_t> next{0};
    std::atomic<int> status{0};
    std::mutex outMutex;
    std::string self = argv[0];
    std::string flags;
    for (const auto& p : passOn) flags += " " + shellQuote(p);
    std::vector<std::thread> workers;
    for (int w = 0; w < jobs; ++w)
        workers.emplace_back([&] {
            for (std::size_t k; (k = next++) < files.size();) {
                const std::string cmd = shellQuote(self) + flags + " --jobs 1 " + shellQuote(files[k]);
                FILE* p = popen(cmd.c_str(), "r");
                std::string text;
                if (p) {
                    char buf[4096];
                    std::size_t n;
                    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
                    const int rc = pclose(p);
                    if (rc != 0) status = 1;
                } else {
                    status = 1;
                }
                std::lock_guard<std::mutex> lock(outMutex);
                std::cout << text << std::flush;
            }
        });
    for (auto& t : workers) t.join();
    return status;
}
