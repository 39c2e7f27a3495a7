// hexheal-solve: proves puzzles. For every puzzle file it searches crystal placements and healing drops that
// win with all plants saved, replays the answer as a hint run at 30, 60 and 144 frames per second, and prints
// one JSON line with the answer and the puzzle's difficulty figure. With --write the hint table (and the
// difficulty, and with --hidden a hidden block) go into the file.
//
//   hexheal-solve [--write] [--hidden] [--budget N] [--seconds S] [--jobs N] FILE...
//
// Several files are solved in parallel, each in a process of its own (the engine is one per process).

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "gameplay/puzzle_file.h"
#include "platform/log.h"
#include "simulation/brush_shapes.h"
#include "tools/solver/puzzle_solver.h"
#include "tools/solver/puzzle_writer.h"

using namespace hexheal;
using namespace hexheal::solver;

namespace {

double round2(float t) { return std::round(static_cast<double>(t) * 100.0) / 100.0; }

int usage(const std::string& problem) {
    std::cerr << "hexheal-solve: " << problem
              << " (usage: hexheal-solve [--write] [--hidden] [--budget N] [--seconds S] [--jobs N] FILE...)\n";
    return 2;
}

std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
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
                if (h[3] >= 1.f) crystals.push_back({int(h[0]), int(h[1]), h[2]});
                else drops.push_back({int(h[0]), int(h[1]), h[2]});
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
        for (const auto& f : files) status = std::max(status, solveOne(f, opt, write));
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
