/*
 * Pins down what one engine frame does: how far the game clock moves under a time scale, and in
 * which order starts, per-frame steps, routines, late steps and end-of-frame work run. Small
 * components write their hooks, or the frame numbers they ran in, to a vector, and the tests step
 * the engine by hand and compare the result. Every test makes its Engine before any object, since
 * GameObject::create is not handed one, and frame numbers count from 0 in each new engine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/time.h"

namespace {

using hx::Engine;
using hx::GameObject;

// Where every Recorder writes. It must point at a live vector before the first Recorder is added,
// because onCreate already writes, and it is cleared before that vector goes out of scope.
std::vector<std::string>* gTrace = nullptr;

struct Recorder : hx::Component {
    std::string tag;
    explicit Recorder(std::string t) : tag(std::move(t)) {}
    void onCreate() override { gTrace->push_back(tag + ".create"); }
    void onStart() override { gTrace->push_back(tag + ".start"); }
    void update() override { gTrace->push_back(tag + ".update"); }
    void lateUpdate() override { gTrace->push_back(tag + ".late"); }
};

// Waits before its first entry, so starting the routine records nothing by itself. After that it
// adds one entry per frame, between the per-frame steps and the late steps. The trace is held by
// reference and must outlive the routine.
hx::Routine routineStep(std::vector<std::string>& trace) {
    for (;;) {
        co_await hx::NextFrame{};
        trace.push_back("routine");
    }
}

// Same shape as routineStep, but it resumes after the frame's late steps.
hx::Routine endOfFrameStep(std::vector<std::string>& trace) {
    for (;;) {
        co_await hx::EndOfFrame{};
        trace.push_back("endOfFrame");
    }
}

TEST(Clock, AdvancesWithTheScaleInForceAtTheEndOfThePreviousFrame) {
    Engine engine;
    const double dt = 1.0 / 60.0;
    engine.frame(dt);
    // The first frame is number 0 and leaves the clock at 0; the step passed to it is not added.
    EXPECT_EQ(engine.frameCount(), 0);
    EXPECT_EQ(hx::Time::time(), 0.f);
    engine.frame(dt);
    EXPECT_EQ(hx::Time::time(), static_cast<float>(dt));
    EXPECT_EQ(hx::Time::deltaTime(), static_cast<float>(dt));

    engine.setTimeScale(0.f);
    engine.frame(dt);
    EXPECT_EQ(engine.gameClock(), dt);  // paused: the clock stands still
    EXPECT_EQ(hx::Time::deltaTime(), 0.f);

    engine.setTimeScale(2.f);
    engine.frame(dt);
    // The clock is a double that moved by dt, then 0, then 2 x dt. The expected sum is written in
    // that same order so that the exact comparison holds.
    EXPECT_EQ(engine.gameClock(), dt + dt * 2.0);
    EXPECT_EQ(hx::Time::deltaTime(), static_cast<float>(dt * 2.0));
    EXPECT_EQ(hx::Time::time(), static_cast<float>(dt + dt * 2.0));
    // Real time ignores the scale: four frames have run and the first added nothing, which leaves
    // 3 x dt. Adding dt step by step may round differently from multiplying, hence the tolerant
    // comparison.
    EXPECT_DOUBLE_EQ(engine.realtimeSinceStartup(), 3 * dt);
}

struct ScaleChanger : hx::Component {
    void update() override {
        if (hx::Time::frameCount() == 2) hx::Time::setTimeScale(0.f);
        // Read after the scale is changed, so a change that took effect at once would show up as a
        // 0 in frame 2.
        seen.push_back(hx::Time::deltaTime());
    }
    std::vector<float> seen;
};

TEST(Clock, AScaleChangeInsideAFrameTakesEffectInTheNextFrame) {
    Engine engine;
    auto& changer = GameObject::create("changer").addComponent<ScaleChanger>();
    for (int i = 0; i < 4; ++i) engine.frame(0.5);
    // frame 0 and 1 and 2 run at scale 1 (the change happens inside frame 2), frame 3 at scale 0
    ASSERT_EQ(changer.seen.size(), 4u);
    EXPECT_EQ(changer.seen[2], 0.5f);
    EXPECT_EQ(changer.seen[3], 0.f);
    // Frame 0 adds nothing, frames 1 and 2 add 0.5 each, and frame 3 runs at scale 0.
    EXPECT_EQ(engine.gameClock(), 1.0);
}

TEST(FrameOrder, HooksRunInTheDocumentedOrderAndNewObjectsStartNextFrame) {
    // Declared before the engine, so it is destroyed after it; the routines keep a reference to
    // it.
    std::vector<std::string> trace;
    gTrace = &trace;
    Engine engine;
    auto& parent = GameObject::create("parent");
    parent.addComponent<Recorder>("parent");
    GameObject::create("child", &parent).addComponent<Recorder>("child");
    auto& routines = GameObject::create("routines").addComponent<Recorder>("r");
    routines.startRoutine(routineStep(trace));  // started before frame 0: its next frame is frame 0
    routines.startRoutine(endOfFrameStep(trace));
    // Drops the create entries, which were written as soon as the components were added.
    trace.clear();

    engine.frame(0.1);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"parent.start", "child.start", "r.start", "parent.update", "child.update",
                                        "r.update", "routine", "parent.late", "child.late", "r.late", "endOfFrame"}));
    trace.clear();

    struct Spawner : hx::Component {
        void update() override {
            if (!done) GameObject::create("late").addComponent<Recorder>("new");
            // Keeps the second of the two frames below from making another object.
            done = true;
        }
        bool done = false;
    };
    GameObject::create("spawner").addComponent<Spawner>();
    engine.frame(0.1);  // the spawner itself starts now; what it makes starts next frame
    engine.frame(0.1);
    // Gives the index of the first match, or the trace's size when there is none.
    auto pos = [&](const std::string& s) { return std::find(trace.begin(), trace.end(), s) - trace.begin(); };
    EXPECT_LT(pos("new.create"), pos("routine"));
    // Needed beside the next check: a missing start would get the trace's size as its position and
    // pass as later than endOfFrame.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "new.start"), 1);
    EXPECT_GT(pos("new.start"), pos("endOfFrame"));  // not in the frame that made it
    gTrace = nullptr;
}

struct Late : hx::Component {
    std::vector<std::string>& out;
    std::string tag;
    Late(std::vector<std::string>& o, std::string t, hx::LateStep place) : out(o), tag(std::move(t)) {
        setLateStep(place);
    }
    void lateUpdate() override { out.push_back(tag); }
};

TEST(FrameOrder, LateStepsRunByPlaceThenInCreationOrder) {
    std::vector<std::string> out;
    Engine engine;
    // Created first yet expected last: the place is compared before creation order, which only
    // decides between the two Normal ones.
    GameObject::create("a").addComponent<Late>(out, "hud", hx::LateStep::Hud);
    GameObject::create("c").addComponent<Late>(out, "first", hx::LateStep::Normal);
    GameObject::create("d").addComponent<Late>(out, "second", hx::LateStep::Normal);
    engine.frame(0.1);
    EXPECT_EQ(out, (std::vector<std::string>{"first", "second", "hud"}));
}

// Records its hooks with the frame they ran in.
struct Watched : hx::Component {
    std::vector<std::string>& out;
    explicit Watched(std::vector<std::string>& o) : out(o) {}
    void note(const char* what) { out.push_back(std::string(what) + std::to_string(hx::Time::frameCount())); }
    void onStart() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
};
// Switches an object on during its per-frame step of frame `at`.
struct SwitchOn : hx::Component {
    GameObject* target = nullptr;
    std::int64_t at = 0;
    void update() override {
        if (hx::Time::frameCount() == at) target->setActive(true);
    }
};

TEST(FrameOrder, AnObjectSwitchedOnDuringTheFrameStepsHasItsLateStepInThatFrame) {
    // Both cases miss the per-frame step of frame 2, because the window was created before the
    // switch and its turn has passed. They differ in the start: a window that never started gets
    // it in frame 2, ahead of its late step.
    for (bool startedBefore : {false, true}) {
        std::vector<std::string> out;
        Engine engine;
        auto& object = GameObject::create("window");
        object.addComponent<Watched>(out);
        // Off before frame 0, so onStart has not run when the switch comes.
        if (!startedBefore) object.setActive(false);
        auto& switcher = GameObject::create("switch").addComponent<SwitchOn>();
        switcher.target = &object;
        switcher.at = 2;
        engine.frame(0.1);
        if (startedBefore) object.setActive(false);
        out.clear();
        engine.frame(0.1);  // frame 1: off
        engine.frame(0.1);  // frame 2: switched on during step 3
        engine.frame(0.1);
        const std::vector<std::string> expected = startedBefore
                                                      ? std::vector<std::string>{"late2", "update3", "late3"}
                                                      : std::vector<std::string>{"start2", "late2", "update3", "late3"};
        EXPECT_EQ(out, expected) << (startedBefore ? "started before" : "never started");
    }
}

TEST(FrameOrder, AComponentMadeDuringTheFrameStillStartsInTheNextOne) {
    std::vector<std::string> out;
    Engine engine;
    struct Maker : hx::Component {
        std::vector<std::string>* out = nullptr;
        void update() override {
            // Unlike an existing object that is switched on, a new one gets no late step in the
            // frame that made it: nothing is recorded for frame 1.
            if (hx::Time::frameCount() == 1) GameObject::create("new").addComponent<Watched>(*out);
        }
    };
    GameObject::create("maker").addComponent<Maker>().out = &out;
    engine.frame(0.1);
    engine.frame(0.1);
    engine.frame(0.1);
    EXPECT_EQ(out, (std::vector<std::string>{"start2", "update2", "late2"}));
}

}  // namespace

namespace {

struct Starter : hx::Component {
    std::vector<std::int64_t> starts, updates;
    void onStart() override { starts.push_back(hx::Time::frameCount()); }
    void update() override { updates.push_back(hx::Time::frameCount()); }
};

struct Activator : hx::Component {
    GameObject* target = nullptr;
    std::int64_t atFrame = 0;
    void update() override {
        if (target && hx::Time::frameCount() == atFrame) target->setActive(true);
    }
};

TEST(FrameOrder, AComponentStartsOnceActiveBeforeItsFirstStep) {
    Engine engine;
    auto& sleeper = GameObject::create("sleeper");
    sleeper.setActive(false);
    // Added while the object is off, so the start has to wait for the activation.
    auto& s = sleeper.addComponent<Starter>();
    auto& waker = GameObject::create("waker").addComponent<Activator>();
    waker.target = &sleeper;
    waker.atFrame = 3;  // inside frame 3's per-frame step: it starts before frame 3's late step
    for (int i = 0; i < 6; ++i) engine.frame(0.1);
    EXPECT_EQ(s.starts, std::vector<std::int64_t>{3});
    // Six frames run, 0 to 5. Frame 3 has no update, since the sleeper comes before the waker in
    // creation order.
    EXPECT_EQ(s.updates, (std::vector<std::int64_t>{4, 5}));

    // Enabled between frames: it starts in the next frame.
    auto& late = GameObject::create("late").addComponent<Starter>();
    late.setEnabled(false);
    engine.frame(0.1);
    late.setEnabled(true);
    engine.frame(0.1);
    // Six frames came before, so it sits disabled through frame 6 and starts in frame 7.
    EXPECT_EQ(late.starts, std::vector<std::int64_t>{7});
}

struct Quiet : hx::Component {
    int lates = 0;
    void lateUpdate() override { ++lates; }  // a late step only: it leaves the per-frame list, not the late one
};

TEST(FrameOrder, AComponentWithOnlyALateStepKeepsIt) {
    Engine engine;
    auto& q = GameObject::create("q").addComponent<Quiet>();
    for (int i = 0; i < 5; ++i) engine.frame(0.1);
    EXPECT_EQ(q.lates, 5);
}

// Switches objects on and off from inside its per-frame step, as the preview pool does.
struct Switcher : hx::Component {
    std::function<void()> onUpdate;
    void update() override {
        if (onUpdate) onUpdate();
        // Cleared after one run, so an action happens in a single frame and does not leak into the
        // next case.
        onUpdate = nullptr;
    }
};

// The switcher is created between the two recorders, so when it acts the early one has had its
// per-frame step and the late one has not.
TEST(FrameOrder, ObjectsSwitchedDuringTheStepAreSteppedAsCreationOrderSays) {
    Engine engine;
    std::vector<std::string> trace;
    gTrace = &trace;
    auto& earlyObject = GameObject::create("early");
    earlyObject.addComponent<Recorder>("early");
    auto& switcher = GameObject::create("switcher").addComponent<Switcher>();
    auto& lateObject = GameObject::create("late");
    lateObject.addComponent<Recorder>("late");
    // Starts both recorders now, so no start entries turn up in the cases below.
    engine.frame(0.1);
    struct Case {
        const char* what;
        bool earlyOn, lateOn;  // before the frame
        std::function<void()> during;
        std::vector<std::string> steps;  // per-frame and late steps of the two recorders in that frame
    };
    const Case cases[] = {
        {"both switched on: the later one steps in this frame, the earlier one from the next",
         false,
         false,
         [&] { earlyObject.setActive(true), lateObject.setActive(true); },
         {"late.update", "early.late", "late.late"}},
        {"switched off before its turn",
         true,
         true,
         [&] { lateObject.setActive(false); },
         {"early.update", "early.late"}},
        {"switched off and on again before its turn: stepped once",
         true,
         true,
         [&] { lateObject.setActive(false), lateObject.setActive(true); },
         {"early.update", "late.update", "early.late", "late.late"}},
        {"switched off after its turn",
         true,
         true,
         [&] { earlyObject.setActive(false); },
         {"early.update", "late.update", "late.late"}},
    };
    for (const Case& c : cases) {
        // The previous case may have left either object switched the other way, so both are set
        // again for each case.
        earlyObject.setActive(c.earlyOn);
        lateObject.setActive(c.lateOn);
        engine.frame(0.1);  // settles: nothing is switched in this one
        switcher.onUpdate = c.during;
        trace.clear();
        engine.frame(0.1);
        EXPECT_EQ(trace, c.steps) << c.what;
    }
    gTrace = nullptr;
}

}  // namespace
