/*
 * Checks how the game clock turns pause reasons and the lose speed into one time scale, and that
 * the engine takes on that scale at once, without a frame being run. Every test makes an engine
 * first and then asks for the current clock.
 */
#include "simulation/game_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.h"

namespace hexheal {
namespace {

using R = PauseReason;

TEST(GameClock, WorksOutTheTimeScaleFromEveryReasonAtOnce) {
    struct Case {
        const char* what;
        std::vector<R> pauses;
        bool loseSpeed;
        float scale;
    };
    // Three levels come out of the table: an open window gives 0 whatever else holds, then the
    // lose speed gives 2, and below it a shown hint or the crystal phase gives 0.
    const Case cases[] = {
        {"nothing holds it", {}, false, 1.f},
        {"the lose sequence", {}, true, 2.f},
        {"the message window", {R::MessageWindow}, false, 0.f},
        {"the hint window", {R::HintWindow}, false, 0.f},
        {"a hint shown", {R::HintShown}, false, 0.f},
        {"the crystal phase", {R::CrystalPhase}, false, 0.f},
        {"the message window over the lose sequence", {R::MessageWindow}, true, 0.f},
        {"the hint window over the lose sequence", {R::HintWindow}, true, 0.f},
        {"the lose sequence over a hint shown", {R::HintShown}, true, 2.f},
        {"the lose sequence over the crystal phase", {R::CrystalPhase}, true, 2.f},
        {"two windows", {R::MessageWindow, R::HintWindow}, false, 0.f},
    };
    for (const Case& c : cases) {
        // Each case needs a clock free of earlier pauses: a MessageWindow pause carried over would
        // turn the 2 expected for the lose sequence over a hint shown into 0.
        hx::Engine engine;
        GameClock& clock = GameClock::current();
        for (R r : c.pauses) clock.pause(r);
        clock.setLoseSpeed(c.loseSpeed);
        EXPECT_EQ(clock.scale(), c.scale) << c.what;
        EXPECT_EQ(engine.timeScale(), c.scale) << c.what << ": the engine runs at the clock's scale";
    }
}

TEST(GameClock, EachReasonEndsOnItsOwn) {
    hx::Engine engine;
    GameClock& clock = GameClock::current();
    clock.pause(R::CrystalPhase);
    clock.pause(R::MessageWindow);
    clock.resume(R::CrystalPhase);
    EXPECT_EQ(engine.timeScale(), 0.f) << "the window still holds it";
    clock.resume(R::HintShown);  // not paused for it: nothing changes
    EXPECT_EQ(engine.timeScale(), 0.f);
    clock.resume(R::MessageWindow);
    EXPECT_EQ(engine.timeScale(), 1.f);
    // Resuming a reason that has already ended changes nothing.
    clock.resume(R::MessageWindow);
    EXPECT_EQ(engine.timeScale(), 1.f);
}

TEST(GameClock, StartingAfreshEndsThePuzzlesPausesAndSpeedButNotAWindows) {
    hx::Engine engine;
    GameClock& clock = GameClock::current();
    clock.pause(R::HintShown);
    clock.pause(R::CrystalPhase);
    clock.setLoseSpeed(true);
    clock.startAfresh();
    EXPECT_EQ(engine.timeScale(), 1.f);
    EXPECT_FALSE(clock.loseSpeed());
    clock.pause(R::HintWindow);
    clock.setLoseSpeed(true);
    clock.startAfresh();
    EXPECT_TRUE(clock.pausedFor(R::HintWindow));
    EXPECT_EQ(engine.timeScale(), 0.f);
    clock.resume(R::HintWindow);
    // The scale returns to 1 and not 2, which shows that the second fresh start dropped the lose
    // speed although the window was holding the clock at 0.
    EXPECT_EQ(engine.timeScale(), 1.f);
}

}  // namespace
}  // namespace hexheal
