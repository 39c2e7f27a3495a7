#pragma once
// Finds, for one puzzle, crystal placements and healing drops (cell and time) that win it with every plant
// saved, proves the answer by replaying it as a hint run at 30, 60 and 144 frames per second, and measures
// how hard the puzzle is. Every run goes through the game's own headless runner, so what the solver finds is
// what the game does.

#include <functional>
#include <string>
#include <vector>

#include "gameplay/puzzle_file.h"
#include "simulation/brush_shapes.h"
#include "tools/solver/run_record.h"

namespace hexheal::solver {

struct SolverOptions {
    int budget = 6000;      // at most this many search runs
    double seconds = 40.0;  // length of one run (game seconds)
    std::vector<double> checkFps{30.0, 60.0, 144.0};
    int jitterSamples = 40;   // perturbed replays for the difficulty figure
    float jitter = 0.4f;      // each drop moved by up to this many seconds
    bool pickHidden = false;  // choose a hidden block on a healed cell
    unsigned seed = 7;
    bool verbose = false;
    // When set, a proven answer counts only if this accepts it; the search goes on otherwise.
    std::function<bool(const std::vector<Action>& crystals, const std::vector<Action>& drops)> accept;
    int maxAnswers = 0;  // with accept: give up after this many refused answers (0: never)
};

struct SolveReport {
    bool solved = false;
    std::string failure;  // why not, when not solved
    std::vector<Action> crystals;
    std::vector<Action> drops;
    int evaluations = 0;            // runs made while searching
    int evaluationsToFind = 0;      // runs made until the first proven answer
    double perturbedWinRate = 0.0;  // share of jittered replays still perfect
    std::vector<float> windows;     // per drop: width of the time window (s) that stays perfect
    int spareDrops = 0;             // brushCount minus the drops the answer needs
    int difficulty = 0;
    hx::Vec2i hidden{0, 0};              // chosen hidden block (with pickHidden)
    std::vector<hx::Vec2i> healedCells;  // cells a healing cell reached in all checked runs
    double wallSeconds = 0.0;
};

// How hard a puzzle is: a tight answer (p, the share of replays with every drop moved by up to 0.4 s that
// still win perfectly), many actions, many tempting wrong moves (runs of the search until the first proof), and
// narrow windows make it harder; a drop to spare makes it easier. A window of 2 s or more adds nothing.
int difficultyFigure(double perfectUnderJitter, int actions, int runsToFind, int spare, float narrowestWindow);

class PuzzleSolver {
public:
    PuzzleSolver(const PuzzleFile& puzzle, const BrushShapeTable& shapes, SolverOptions options);
    SolveReport solve();

    // Replays a given answer at every checked frame rate; true when each run is a perfect win.
    bool verify(const std::vector<Action>& crystals, const std::vector<Action>& drops);

    // Share of replays (jitter samples) that still win perfectly with every drop moved by up to `jitter`.
    double perturbedRate(const std::vector<Action>& crystals, const std::vector<Action>& drops);

private:
    struct Component {
        Kind kind;
        int rep;  // the cell that has held this rot longest
        int size;
    };
    struct Candidate {
        float t;
        int cell;
        int size;
        float intervalStart;
    };

    RunRecord run(const std::vector<Action>& crystals, const std::vector<Action>& drops, double fps = 60.0);
    bool dfs(const std::vector<Action>& crystals, std::vector<Action>& drops);
    std::vector<Candidate> candidates(const RunRecord& rec, float tFrom);
    std::vector<Component> components(const std::vector<Kind>& kinds, const std::vector<float>& since) const;
    std::vector<int> crystalCentres(const std::vector<Action>& placed) const;
    std::vector<std::vector<Action>> crystalBeam();
    void centre(const std::vector<Action>& crystals, std::vector<Action>& drops, std::vector<float>& windows);
    int hexDistance(int a, int b) const;

    PuzzleFile puzzle_;  // own copies: a solver outlives whatever it was built from
    BrushShapeTable shapes_;
    SolverOptions opt_;
    int cols_ = 0;
    int rows_ = 0;
    std::vector<char> painted_;
    std::vector<std::vector<int>> neighbours_;
    std::vector<char> waveCell_;
    int evaluations_ = 0;
    int answersRefused_ = 0;
    bool found_ = false;
    std::vector<Action> foundDrops_;
};

}  // namespace hexheal::solver
