#pragma once
// The one owner of the game's time scale. Whatever stops or speeds up the puzzle's clock says why here,
// and the clock works out the engine's time scale from all of it in one place:
// - a window (the message window, the hint window) stops the clock while it is open, whatever else holds;
// - otherwise the lose sequence's double speed runs, over the puzzle's own pauses;
// - otherwise the puzzle's own pauses (a hint shown in a hint run, the crystal phase) stop it;
// - otherwise it runs at speed 1.
// Nobody else sets the engine's time scale, and nobody keeps and puts back an old value of it.

#include <cstdint>

namespace hexheal {

enum class PauseReason : std::uint8_t {
    MessageWindow,  // the message window is open
    HintWindow,     // the hint window is open
    HintShown,      // a hint run shows a hint and waits for the player to follow it
    CrystalPhase,   // the puzzle's crystals are still to be placed
};

class GameClock {
public:
    // The clock of the running engine (one for each engine).
    static GameClock& current();

    void pause(PauseReason reason);
    void resume(PauseReason reason);
    bool pausedFor(PauseReason reason) const { return (reasons_ & bit(reason)) != 0; }
    // The lose sequence runs the puzzle at double speed (speed 1 otherwise).
    void setLoseSpeed(bool on);
    bool loseSpeed() const { return loseSpeed_; }
    // A puzzle is set up or the game goes back to level select: the puzzle's own pauses and the lose
    // speed end; an open window keeps its pause until it closes.
    void startAfresh();

    // The time scale all of the above comes to (what the engine runs at).
    float scale() const;

private:
    static constexpr std::uint8_t bit(PauseReason r) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(r));
    }
    void apply() const;

    std::uint8_t reasons_ = 0;
    bool loseSpeed_ = false;
};

}  // namespace hexheal
