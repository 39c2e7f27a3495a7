#pragma once
// The win and lose rules of a puzzle, as one function of what the puzzle component counted: the board,
// the waves still to come, the living plants, the drops left and the time. The puzzle component decides
// when to count (the times below), asks the judge after every frame and runs the win or lose sequence
// the judge finds.

#include <optional>

namespace hexheal {

// No verdict in a puzzle's first seconds (game time after the puzzle started; the judge looks only after).
inline constexpr float kJudgeGraceSeconds = 3.f;
// The board (for a win) and the drops (for a loss) are looked at once in this many seconds.
inline constexpr float kJudgeLookEvery = 1.f;
// The living plants are counted once in this many seconds (they also rate a win).
inline constexpr float kPlantCountEvery = 0.3f;

enum class Verdict { Playing, WinFound, LoseFound };

// The board at a look for a win.
struct BoardCounts {
    int cells = 0;  // painted cells
    // Cells free of rot and not healing: ground, plants, stones, crystals and spent AntiDevilRot.
    int cleanCells = 0;
};

struct PuzzleFacts {
    float now = 0.f;        // game time
    float startTime = 0.f;  // when the puzzle started
    bool winRule = true;    // the puzzle is won the usual way (an authored puzzle may turn a rule off)
    bool loseRule = true;
    bool winSequence = false;   // a win sequence is already under way
    bool loseSequence = false;  // a lose sequence is already under way
    int wavesStillDue = 0;      // waves not yet released, as counted at the last look
    int plantsAlive = 0;        // as counted at the last plant count
    int dropsLeft = 0;
    // The board, when it was looked at in this frame for a win.
    std::optional<BoardCounts> board;
    // Cells of a healing kind, when they were looked at in this frame for a loss.
    std::optional<int> healingCells;
};

// True once the grace after the start is over: the component looks and asks the judge only then.
inline bool judgeLooks(float now, float startTime) { return now > startTime + kJudgeGraceSeconds; }

// Won: every wave released, a plant alive and, at a look, the whole board clean. Lost: every plant dead,
// or, at a look, no drop left and nothing healing any more (no win under way).
Verdict judgePuzzle(const PuzzleFacts& f);

}  // namespace hexheal
