#pragma once
// Watches what happens in a puzzle. The headless runner writes its trace from these calls; the game
// itself has no observer. An observer only hears: what the puzzle does next is never its decision.

#include <string>

namespace hexheal {

class TileBlockCls;

class PuzzleObserver {
public:
    virtual ~PuzzleObserver() = default;
    // A block's current cell changed kind (not its first cell).
    virtual void onCellChanged(const TileBlockCls&, const std::string& /*from*/, const std::string& /*to*/) {}
    virtual void onAntiDevilRotSpent(const TileBlockCls&) {}
    // A press reached the grid's press handler.
    virtual void onGridPress() {}
    // A held press's step (once a frame after the press frame) reached the grid's drag handler.
    virtual void onGridDrag() {}
    // A healing press reached the refusal test.
    virtual void onDrop(int /*x*/, int /*y*/, bool /*ok*/) {}
    // A crystal release reached the placement test.
    virtual void onCrystal(int /*x*/, int /*y*/, bool /*ok*/) {}
    virtual void onWinSequence(int /*alive*/, int /*plants*/) {}
    virtual void onLoseSequence(int /*alive*/, int /*plants*/) {}
    virtual void onWon(int /*rating*/) {}
    // The lose sequence's restart request is being served (in a run that ends at the win or the restart,
    // the puzzle then stays as it is).
    virtual void onRestartRequest() {}
};

}  // namespace hexheal
