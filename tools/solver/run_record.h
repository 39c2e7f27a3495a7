#pragma once
// What the solver learns from one headless hint run of a puzzle: the outcome and every change of a block's
// kind, in the order the trace reported them.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gameplay/headless_run.h"
#include "gameplay/puzzle_file.h"

namespace hexheal::solver {

// The kinds a block can hold, as small numbers.
enum class Kind : std::uint8_t {
    Default,
    Green,
    Normal,
    Normal2,
    Fast,
    Devil,
    Stone,
    Crystal,
    AntiNormal,
    AntiNormal2,
    AntiFast,
    AntiDevil,
    AntiAntiDevil,
    AntiStone,
    Other
};

Kind kindFromName(const std::string& name);
bool isRot(Kind k);
bool isAnti(Kind k);
const char* kindToken(Kind k);

struct CellEvent {
    float t = 0.f;
    int x = 0;
    int y = 0;
    Kind from = Kind::Default;
    Kind to = Kind::Default;
};

// One drop or crystal of the player: a cell and the puzzle time of its hint.
struct Action {
    int x = 0;
    int y = 0;
    float t = 0.f;
};

struct RunRecord {
    HeadlessRunResult::Outcome outcome = HeadlessRunResult::Outcome::Running;
    int rating = -1;
    float endTime = 0.f;
    int dropsLeft = 0;
    int dropsAccepted = 0;
    int dropsRefused = 0;
    int crystalsPlaced = 0;
    int crystalsRefused = 0;
    // Puzzle time of the first change of a plant block (a plant wave's cell) away from the plant.
    float firstPlantLoss = std::numeric_limits<float>::infinity();
    float levelStart = 0.f;
    int cleaned = 0;                // blocks healed during the run (what a win adds to the save's count)
    std::vector<Action> dropsMade;  // accepted drops: cell and trace time
    std::vector<CellEvent> events;
    bool perfect() const { return outcome == HeadlessRunResult::Outcome::Won && rating == 3; }
};

// Runs the puzzle as a hint run with the given crystal placements and drops as its hint table.
RunRecord runWithHints(const PuzzleFile& puzzle, const std::vector<Action>& crystals, const std::vector<Action>& drops,
                       double fps, double seconds);

// The same run without a trace: only whether it is won with every plant saved. Much cheaper when that is all
// a caller needs (thousands of fairness replays).
bool winsPerfectly(const PuzzleFile& puzzle, const std::vector<Action>& crystals, const std::vector<Action>& drops,
                   double fps, double seconds);

// The hint table in file form: crystal hints first (time 0, type 1), then the drops (type 0).
std::vector<std::array<float, 4>> hintTable(const std::vector<Action>& crystals, const std::vector<Action>& drops);

}  // namespace hexheal::solver
