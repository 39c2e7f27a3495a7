#pragma once
// Watches what happens in a puzzle. The headless runner writes its trace from these calls; the game
// itself has no observer.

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
    // A healing press reached the refusal test.
    virtual void onDrop(int /*x*/, int /*y*/, bool /*ok*/) {}
    // A crystal release reached the placement test.
    virtual void onCrystal(int /*x*/, int /*y*/, bool /*ok*/) {}
    virtual void onWinSequence(int /*alive*/, int /*plants*/) {}
    virtual void onLoseSequence(int /*alive*/, int /*plants*/) {}
    virtual void onWon(int /*rating*/) {}
    // Returning true ends the win flow right after onWon: no records, window or reports (a headless run
    // ends at the win).
    virtual bool endsAtWin() const { return false; }
    // The lose sequence's restart request is being served. Returning true keeps the puzzle instead of
    // restarting it (a headless run ends there).
    virtual bool onRestartRequest() { return false; }
};

}  // namespace hexheal
