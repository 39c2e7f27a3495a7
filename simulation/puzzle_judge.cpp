#include "simulation/puzzle_judge.h"

namespace hexheal {

Verdict judgePuzzle(const PuzzleFacts& f) {
    if (!judgeLooks(f.now, f.startTime)) return Verdict::Playing;
    if (f.winRule && !f.winSequence && f.wavesStillDue == 0 && f.plantsAlive >= 1 && f.board &&
        f.board->cleanCells == f.board->cells)
        return Verdict::WinFound;
    if (!f.loseRule) return Verdict::Playing;
    // Every plant dead is a loss in every frame it holds (the lose sequence keeps its double speed).
    if (f.plantsAlive == 0) return Verdict::LoseFound;
    if (f.healingCells && *f.healingCells == 0 && f.dropsLeft == 0 && !f.winSequence && !f.loseSequence)
        return Verdict::LoseFound;
    return Verdict::Playing;
}

}  // namespace hexheal
