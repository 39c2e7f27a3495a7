/*
 * Starts coroutines on components, drives the engine frame by frame and checks in which frame each
 * one goes on. A routine runs at once up to its first co_await and is then resumed from within
 * frame(). The engine's first frame has number 0 and time 0, and the expected numbers count from
 * there. The later tests cover how a routine ends: with its object, by its handle, by an exception
 * or by destroying its own object.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/time.h"
#include "tests/support/log_capture.h"

namespace {

using hx::Engine;
using hx::GameObject;

// Has no behaviour of its own. Routines are started through a component and end with its object,
// so the tests need one.
struct Host : hx::Component {};

// The seconds are copied into the coroutine, but the vector is held by reference and must outlive
// it.
hx::Routine waitThenMark(float seconds, std::vector<std::int64_t>& resumedAt) {
    co_await hx::WaitForSeconds{seconds};
    resumedAt.push_back(hx::Time::frameCount());
}

TEST(Routine, AWaitResumesInTheFirstLaterFrameWhoseFloatTimeReachesTheTarget) {
    // Frames of 0.1 s. The targets and frame times below are worked out by hand in 32-bit floats.
    struct Case {
        int framesBefore;  // frames run before the routine starts (it starts at the last one's time)
        float wait;
        // The engine's frame number at the resume, not the number of frames waited.
        std::int64_t resumesIn;
    };
    const Case cases[] = {
        // t0 = 0: frame 3's time float(0.1 + 0.1 + 0.1) is exactly 0.3f, so frame 3.
        {1, 0.3f, 3},
        // t0 = 0.1f: the target 0.1f + 0.6f rounds to 0.70000005f, while frame 7's time float(0.7) is
        // 0.69999999f and falls short: frame 8, one later than the real numbers suggest.
        {2, 0.6f, 8},
    };
    for (const Case& c : cases) {
        // A new engine for each case starts frame numbers and time at 0 again.
        Engine engine;
        auto& host = GameObject::create("host").addComponent<Host>();
        std::vector<std::int64_t> resumed;
        for (int i = 0; i < c.framesBefore; ++i) engine.frame(0.1);
        host.startRoutine(waitThenMark(c.wait, resumed));
        for (int i = 0; i < 10; ++i) engine.frame(0.1);
        EXPECT_EQ(resumed, std::vector<std::int64_t>{c.resumesIn}) << "wait " << c.wait;
    }
}

TEST(Routine, AWaitStandsStillWhileTheGameIsPaused) {
    Engine engine;
    auto& host = GameObject::create("host").addComponent<Host>();
    std::vector<std::int64_t> resumed;
    engine.frame(0.25);
    host.startRoutine(waitThenMark(0.5f, resumed));
    engine.setTimeScale(0.f);
    // These are frames 1 to 10. They advance the frame number but not the time, which stays at 0.
    for (int i = 0; i < 10; ++i) engine.frame(0.25);
    EXPECT_TRUE(resumed.empty());
    engine.setTimeScale(1.f);
    engine.frame(0.25);
    EXPECT_TRUE(resumed.empty());
    engine.frame(0.25);
    // Time moves again in frame 11, to 0.25, and reaches the target of 0.5 in frame 12. Both
    // values are exact in binary, so no rounding interferes.
    EXPECT_EQ(resumed, std::vector<std::int64_t>{12});
}

TEST(Routine, AZeroWaitAndANextFrameWaitBothResumeInTheNextFrame) {
    Engine engine;
    auto& host = GameObject::create("host").addComponent<Host>();
    std::vector<std::int64_t> resumed;
    engine.frame(0.1);
    host.startRoutine(waitThenMark(0.f, resumed));
    // The vector comes in as a parameter and not as a capture. The lambda object dies at the end
    // of this statement, and captures would die with it while the routine is still waiting.
    host.startRoutine([](std::vector<std::int64_t>& r) -> hx::Routine {
        co_await hx::NextFrame{};
        r.push_back(hx::Time::frameCount());
    }(resumed));
    engine.frame(0.1);
    EXPECT_EQ(resumed, (std::vector<std::int64_t>{1, 1}));
}

// Waits before it counts, so starting it adds nothing and ticks equals the number of frames that
// resumed it. It never ends by itself.
hx::Routine counter(int& ticks) {
    for (;;) {
        co_await hx::NextFrame{};
        ++ticks;
    }
}

TEST(Routine, EndsWithItsComponentsObjectWhenDestroyedOrDeactivated) {
    Engine engine;
    auto& a = GameObject::create("a");
    auto& b = GameObject::create("b");
    int ticksA = 0, ticksB = 0;
    a.addComponent<Host>().startRoutine(counter(ticksA));
    b.addComponent<Host>().startRoutine(counter(ticksB));
    engine.frame(0.1);
    engine.frame(0.1);
    // Both routines started before the first frame, so frames 0 and 1 each gave one tick.
    EXPECT_EQ(ticksA, 2);
    hx::destroyImmediate(a);
    b.setActive(false);
    engine.frame(0.1);
    b.setActive(true);  // a deactivated object's routines do not come back
    engine.frame(0.1);
    EXPECT_EQ(ticksA, 2);
    EXPECT_EQ(ticksB, 2);
    // Both routines must be gone from the engine, not merely idle.
    EXPECT_EQ(engine.routines().count(), 0u);
}

TEST(Routine, AHandleStopsOneRoutineAndLeavesTheOthers) {
    Engine engine;
    auto& host = GameObject::create("host").addComponent<Host>();
    int one = 0, two = 0;
    engine.frame(0.1);
    auto h = host.startRoutine(counter(one));
    host.startRoutine(counter(two));
    engine.frame(0.1);
    host.stopRoutine(h);
    engine.frame(0.1);
    host.stopRoutine(h);  // a second stop does nothing
    EXPECT_EQ(one, 1);
    // The second routine ran in both frames after the start; the first was stopped between them.
    EXPECT_EQ(two, 2);
}

hx::Routine inner(std::vector<int>& out) {
    out.push_back(1);
    co_await hx::WaitForSeconds{0.2f};
    out.push_back(2);
}

hx::Routine outer(std::vector<int>& out) {
    co_await inner(out);
    out.push_back(3);
}

TEST(Routine, AnAwaitedRoutineRunsToItsEndInsideTheAwaitingOne) {
    Engine engine;
    auto& host = GameObject::create("host").addComponent<Host>();
    std::vector<int> out;
    engine.frame(0.1);
    host.startRoutine(outer(out));
    // No frame has passed since the start: the inner routine's first part runs within startRoutine
    // itself.
    EXPECT_EQ(out, std::vector<int>{1});
    // The wait began at time 0 with a target of 0.2 s, and these frames come at 0.1, 0.2 and 0.3
    // s. The outer routine adds its 3 only after the inner one has finished.
    for (int i = 0; i < 3; ++i) engine.frame(0.1);
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));
}

// Waits one frame first, so the exception leaves the routine inside frame() and not inside
// startRoutine.
hx::Routine thrower() {
    co_await hx::NextFrame{};
    throw std::runtime_error("broken routine");
}

struct ThrowingHook : hx::Component {
    int updates = 0;
    void update() override {
        // Counted before the throw, so the number shows that the hook is still called after it has
        // failed.
        ++updates;
        throw std::runtime_error("broken update");
    }
};

TEST(Routine, ExceptionsFromRoutinesAndHooksAreLoggedAndPlayGoesOn) {
    Engine engine;
    LogCapture log;
    auto& host = GameObject::create("host").addComponent<Host>();
    auto& bad = GameObject::create("bad").addComponent<ThrowingHook>();
    int ticks = 0;
    engine.frame(0.1);
    host.startRoutine(thrower());
    host.startRoutine(counter(ticks));
    engine.frame(0.1);
    engine.frame(0.1);
    engine.frame(0.1);
    std::vector<CapturedLine> seen;
    for (auto& l : log.lines())
        if (l.type == hx::LogType::Exception) seen.push_back(l);
    EXPECT_EQ(bad.updates, 4);
    // The counter shares its host with the failing routine and still ticks in each of the three
    // frames after the start.
    EXPECT_EQ(ticks, 3);
    ASSERT_EQ(seen.size(), 5u);  // four updates, one routine
    int routineMessages = 0;
    for (auto& m : seen) {
        EXPECT_FALSE(m.stackTrace.empty());
        if (m.message.find("broken routine") != std::string::npos) ++routineMessages;
    }
    // The routine throws once and is over, while the hook throws again in each of the four frames.
    EXPECT_EQ(routineMessages, 1);
}

struct SelfDestroyer : hx::Component {
    explicit SelfDestroyer(int& a) : after(a) {}
    hx::Routine run() {
        co_await hx::NextFrame{};
        hx::destroyImmediate(gameObject());
        ++after;  // the routine's own frame stays valid until it suspends or returns
        co_await hx::NextFrame{};
        ++after;  // never reached: the routine ended with its object
    }
    int& after;
};

// The first frame resumes the routine, which destroys its object and still counts once. The two
// further frames must not resume it, so the count stays at 1.
TEST(Routine, ARoutineMayDestroyItsOwnObject) {
    Engine engine;
    auto& go = GameObject::create("self");
    int after = 0;
    auto& c = go.addComponent<SelfDestroyer>(after);
    c.startRoutine(c.run());
    engine.frame(0.1);
    engine.frame(0.1);
    engine.frame(0.1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(hx::GameObject::find("self"), nullptr);
    EXPECT_EQ(engine.routines().count(), 0u);
}

}  // namespace
