/*
 * Every change to the pause reasons or the lose speed ends in apply(), which works out one scale
 * from the whole state and hands it to the engine.
 */
#include "simulation/game_clock.h"

#include "platform/engine.h"

namespace hexheal {

namespace {
constexpr float kLoseSpeed = 2.f;
}  // namespace

GameClock& GameClock::current() { return hx::Engine::current().runState<GameClock>(); }

void GameClock::pause(PauseReason reason) {
    // Reasons are bits, not counts: pausing twice for one reason takes a single resume to undo.
    reasons_ = static_cast<std::uint8_t>(reasons_ | bit(reason));
    apply();
}

void GameClock::resume(PauseReason reason) {
    reasons_ = static_cast<std::uint8_t>(reasons_ & ~bit(reason));
    apply();
}

void GameClock::setLoseSpeed(bool on) {
    loseSpeed_ = on;
    apply();
}

void GameClock::startAfresh() {
    // Keeps bits 1 and 2 only: reasons 13 (message window, hint shown, crystal phase) become 1.
    reasons_ = static_cast<std::uint8_t>(reasons_ & (bit(PauseReason::MessageWindow) | bit(PauseReason::HintWindow)));
    loseSpeed_ = false;
    apply();
}

float GameClock::scale() const {
    if (pausedFor(PauseReason::MessageWindow) || pausedFor(PauseReason::HintWindow)) return 0.f;
    if (loseSpeed_) return kLoseSpeed;
    return reasons_ != 0 ? 0.f : 1.f;
}

void GameClock::apply() const { hx::Engine::current().setTimeScale(scale()); }

}  // namespace hexheal
