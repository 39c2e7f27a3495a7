// The solver on small puzzles: it proves what can be won perfectly, refuses what cannot, and its replay check
// tells a good hint table from a late one.

#include <gtest/gtest.h>

#include "gameplay/puzzle_file.h"
#include "simulation/brush_shapes.h"
#include "tools/solver/puzzle_solver.h"

using namespace hexheal;
using namespace hexheal::solver;

namespace {

PuzzleFile parse(const std::string& text) {
    std::string error;
    auto p = parsePuzzleFile(text, "inline.json", &error);
    EXPECT_TRUE(p) << error;
    return p ? *p : PuzzleFile{};
}

BrushShapeTable shapes() {
    std::string error;
    auto s = loadBrushShapes(&error);
    EXPECT_TRUE(s) << error;
    return s ? *s : BrushShapeTable{};
}

// Two rots four cells apart and plants far away: one drop, once they have met.
const char* kTwoRots = R"({"number": 1, "world": "1", "brushCount": 1, "rows": [
  "G _ _ _ _ _ _ _ _ _ G",
  "_ _ _ _ _ _ _ _ _ _ .",
  "_ _ _ _ _ _ _ _ _ _ _",
  "_ _ _ _ _ _ _ _ _ _ .",
  "_ _ _ N _ _ _ N _ _ _",
  "_ _ _ _ _ _ _ _ _ _ .",
  "_ _ _ _ _ _ _ _ _ _ _",
  "_ _ _ _ _ _ _ _ _ _ .",
  "G _ _ _ _ _ _ _ _ _ G"]})";

TEST(Solver, ProvesAPuzzleThatNeedsWaitingAndChecksItsAnswer) {
    const PuzzleFile p = parse(kTwoRots);
    const BrushShapeTable s = shapes();
    SolverOptions opt;
    opt.jitterSamples = 8;
    PuzzleSolver solver(p, s, opt);
    const SolveReport r = solver.solve();
    ASSERT_TRUE(r.solved) << r.failure;
    ASSERT_EQ(r.drops.size(), 1u);
    // The single drop must wait until the two rots have joined (about 1.6 s).
    EXPECT_GT(r.drops[0].t, 1.2f);
    EXPECT_GT(r.windows[0], 0.f);
    EXPECT_GT(r.perturbedWinRate, 0.0);
    EXPECT_FALSE(r.healedCells.empty());

    PuzzleSolver check(p, s, opt);
    EXPECT_TRUE(check.verify({}, r.drops));
    std::vector<Action> early = r.drops;
    early[0].t = 0.3f;  // heals one rot only; the other one has the plants
    EXPECT_FALSE(check.verify({}, early));
    std::vector<Action> late = r.drops;
    late[0].t = 20.f;  // the plants are long gone
    EXPECT_FALSE(check.verify({}, late));
}

TEST(Solver, FindsNothingWhereEveryAnswerLosesAPlant) {
    // The plant stands next to the rot: it is taken in the first moments, whatever the player does.
    const PuzzleFile p = parse(R"({"number": 1, "world": "1", "brushCount": 2, "rows": [
      "_ _ _ _ _", "_ _ N G _", "_ _ _ _ _"]})");
    SolverOptions opt;
    opt.budget = 300;
    PuzzleSolver solver(p, shapes(), opt);
    const SolveReport r = solver.solve();
    EXPECT_FALSE(r.solved);
    EXPECT_FALSE(r.failure.empty());
}

TEST(Solver, PlacesACrystalBeforeTheClockStarts) {
    // The rot would reach the plant in a few hops; a crystal line cuts the way, then one drop heals it.
    const PuzzleFile p = parse(R"({"number": 101, "world": "c1", "brushCount": 1, "crystalCount": 1,
      "crystalBrush": "GridPreviewCircle1", "rows": [
      "_ _ _ _ _ _ _ _ _",
      "_ _ _ _ _ _ _ _ .",
      "_ N _ _ _ _ _ G _",
      "_ _ _ _ _ _ _ _ .",
      "_ _ _ _ _ _ _ _ _"]})");
    SolverOptions opt;
    opt.jitterSamples = 4;
    PuzzleSolver solver(p, shapes(), opt);
    const SolveReport r = solver.solve();
    ASSERT_TRUE(r.solved) << r.failure;
    EXPECT_EQ(r.crystals.size(), 1u);
    EXPECT_EQ(r.drops.size(), 1u);
    for (const Action& d : r.drops) EXPECT_GT(d.t, 0.f);
}

}  // namespace
