/*
 * Feeds pointer and key events into an Engine's input and checks which objects hear them and in
 * what order. Pushed events wait in the input until a call to frame delivers them, so the place of
 * the frame calls is part of each test. A press is given to the object under it, which then
 * receives the later events until release or cancel. The arbiter sits in front and reduces mouse
 * and touch events to one pointer. No test but the last creates a camera, so screen and world
 * positions are otherwise the same.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/game_object.h"
#include "platform/input.h"

namespace {

using hx::GameObject;
using hx::PointerPhase;

// Writes each event it receives into a list as a short word. A release adds its world x and the
// end of a drag adds the x of the press, both cut to whole numbers, so a test can tell which event
// was delivered.
struct Pad : hx::Component {
    std::vector<std::string> events;
    void onPointerDown(const hx::PointerEvent&) override { events.push_back("down"); }
    void onPointerDrag(const hx::PointerEvent&) override { events.push_back("drag"); }
    void onPointerUp(const hx::PointerEvent& e) override {
        events.push_back("up@" + std::to_string(static_cast<int>(e.worldPosition.x)));
    }
    void onPointerCancel(const hx::PointerEvent&) override { events.push_back("cancel"); }
    void onPointerExit(const hx::PointerEvent&) override { events.push_back("exit"); }
    void onBeginDrag(const hx::PointerEvent&) override { events.push_back("begin"); }
    void onDrag(const hx::PointerEvent&) override { events.push_back("move"); }
    void onEndDrag(const hx::PointerEvent& e) override {
        events.push_back("end from " + std::to_string(static_cast<int>(e.pressWorldPosition.x)));
    }
};

// Makes an object that can be pressed: the collider gives it an area and the Pad records what
// arrives. The size is the full width and height, so {2, 2} around the origin reaches from -1 to
// 1. The returned reference lasts only as long as the object in the current Engine.
Pad& makePad(const char* name, hx::Vec3 at, hx::Vec2 size) {
    auto& go = GameObject::create(name);
    go.transform().setPosition(at);
    go.addComponent<hx::BoxCollider2D>().size = size;
    return go.addComponent<Pad>();
}

TEST(Input, APressIsCapturedByItsObjectUntilRelease) {
    hx::Engine engine;
    auto& pad = makePad("pad", {0.f, 0.f, 0.f}, {2.f, 2.f});
    auto& input = engine.input();
    input.pushWorld(PointerPhase::Down, {1.f, 1.f, 0.f});  // on the box's corner: inside
    engine.frame(0.1);
    // Leaving the box gives "exit" and the first movement starts a drag, so this one move logs
    // "exit", "begin" and "move", followed by the frame's own "drag".
    input.pushWorld(PointerPhase::Move, {7.f, 0.f, 0.f});  // far away, still captured
    engine.frame(0.1);
    // A held press logs "drag" once a frame even without movement, which gives the second "drag"
    // in the list.
    engine.frame(0.1);  // held without moving
    input.pushWorld(PointerPhase::Up, {9.f, 0.f, 0.f});
    engine.frame(0.1);
    EXPECT_EQ(pad.events,
              (std::vector<std::string>{"down", "exit", "begin", "move", "drag", "drag", "up@9", "end from 1"}));
}

// A cancelled press (the system took the touch) ends without a release on its object, so it is never
// a tap; a drag under way still ends; the next press is taken as usual.
TEST(Input, ACancelledPressLetsGoOfItsObjectWithoutATap) {
    hx::Engine engine;
    auto& pad = makePad("pad", {0.f, 0.f, 0.f}, {2.f, 2.f});
    auto& input = engine.input();
    input.pushWorld(PointerPhase::Down, {0.f, 0.f, 0.f});
    engine.frame(0.1);
    input.pushWorld(PointerPhase::Cancel, {0.f, 0.f, 0.f});
    engine.frame(0.1);
    // The pointer never moved, so no drag had begun and no "end" appears; "exit" still follows the
    // cancel.
    EXPECT_EQ(pad.events, (std::vector<std::string>{"down", "cancel", "exit"}));
    EXPECT_FALSE(input.pointerHeld());

    pad.events.clear();
    input.pushWorld(PointerPhase::Down, {0.f, 0.f, 0.f});
    input.pushWorld(PointerPhase::Move, {0.5f, 0.f, 0.f});
    input.pushWorld(PointerPhase::Cancel, {0.5f, 0.f, 0.f});
    input.pushWorld(PointerPhase::Up, {0.5f, 0.f, 0.f});  // a late release of the cancelled press: nothing
    engine.frame(0.1);
    // All four events are handled within one frame in the order they were pushed. The drag ends
    // after the cancel and before the exit.
    EXPECT_EQ(pad.events, (std::vector<std::string>{"down", "begin", "move", "cancel", "end from 0", "exit"}));

    pad.events.clear();
    input.pushWorld(PointerPhase::Down, {0.f, 0.f, 0.f});
    input.pushWorld(PointerPhase::Up, {0.f, 0.f, 0.f});
    engine.frame(0.1);
    EXPECT_EQ(pad.events, (std::vector<std::string>{"down", "up@0"}));
}

TEST(Input, ThePressPositionAndFrameCanBeReadByAnyone) {
    hx::Engine engine;
    auto& input = engine.input();
    engine.frame(0.1);
    EXPECT_FALSE(input.pressedThisFrame());
    input.pushWorld(PointerPhase::Down, {2.f, 3.f, 0.f});
    // Both events are queued before the frame, so the press is already over when the flag is read.
    input.pushWorld(PointerPhase::Up, {4.f, 3.f, 0.f});
    engine.frame(0.1);
    EXPECT_TRUE(input.pressedThisFrame());                         // even when pressed and released within the frame
    EXPECT_EQ(input.pressScreenPosition(), (hx::Vec2{2.f, 3.f}));  // no camera: screen is world
    // A frame without a new press clears the flag.
    engine.frame(0.1);
    EXPECT_FALSE(input.pressedThisFrame());
}

// The device of a press holds until the next press, whatever the moves and the release say; presses
// whose backend cannot tell (and presses in world space) are touch.
TEST(Input, APressKeepsTheDeviceThatMadeIt) {
    hx::Engine engine;
    auto& input = engine.input();
    // Touch is the answer even before any press has been made.
    EXPECT_EQ(input.pointerDevice(), hx::PointerDevice::Touch);
    input.pushScreen(PointerPhase::Down, {10.f, 10.f}, hx::PointerDevice::Mouse);
    engine.frame(0.1);
    EXPECT_EQ(input.pointerDevice(), hx::PointerDevice::Mouse);
    input.pushScreen(PointerPhase::Move, {12.f, 10.f});  // a move does not choose the device
    input.pushScreen(PointerPhase::Up, {12.f, 10.f});
    engine.frame(0.1);
    EXPECT_EQ(input.pointerDevice(), hx::PointerDevice::Mouse);
    // Without a device argument the press counts as touch and replaces the mouse remembered from
    // the press before.
    input.pushScreen(PointerPhase::Down, {10.f, 10.f});
    engine.frame(0.1);
    EXPECT_EQ(input.pointerDevice(), hx::PointerDevice::Touch);
    input.pushScreen(PointerPhase::Down, {10.f, 10.f}, hx::PointerDevice::Mouse);  // ignored: one pointer, held
    engine.frame(0.1);
    EXPECT_EQ(input.pointerDevice(), hx::PointerDevice::Touch);
    input.pushScreen(PointerPhase::Up, {10.f, 10.f});
    input.pushWorld(PointerPhase::Down, {1.f, 1.f, 0.f});
    engine.frame(0.1);
    EXPECT_EQ(input.pointerDevice(), hx::PointerDevice::Touch);
}

TEST(Input, PressesOutsideEveryColliderReachNobody) {
    hx::Engine engine;
    auto& pad = makePad("pad", {0.f, 0.f, 0.f}, {2.f, 2.f});
    // The box ends at x = 1, so 1.01 is just outside. The release then falls inside it, but an
    // object that did not take the press does not hear the release.
    engine.input().pushWorld(PointerPhase::Down, {1.01f, 0.f, 0.f});
    engine.input().pushWorld(PointerPhase::Up, {0.f, 0.f, 0.f});
    engine.frame(0.1);
    EXPECT_TRUE(pad.events.empty());
}

TEST(Input, ACancelledPressEndsWithoutARelease) {
    hx::Engine engine;
    // The pad reaches from -10 to 10, so the moves stay on it and "exit" can come only from the
    // cancel.
    auto& pad = makePad("pad", {0.f, 0.f, 0.f}, {20.f, 20.f});
    auto& input = engine.input();
    input.pushWorld(PointerPhase::Down, {1.f, 0.f, 0.f});
    input.pushWorld(PointerPhase::Move, {2.f, 0.f, 0.f});
    engine.frame(0.1);
    input.pushWorld(PointerPhase::Cancel, {3.f, 0.f, 0.f});
    input.pushWorld(PointerPhase::Up, {4.f, 0.f, 0.f});  // the press is over: nobody hears this
    engine.frame(0.1);
    engine.frame(0.1);
    // The first frame ends with the press held but logs no "drag", since that starts only in a
    // frame after the press. The later frames add nothing because the cancel has ended the press.
    EXPECT_EQ(pad.events, (std::vector<std::string>{"down", "begin", "move", "cancel", "end from 1", "exit"}));
    EXPECT_FALSE(input.pointerHeld());
}

// One backend event for the arbiter: a mouse or touch (finger) event at screen x, at a time in ms.
struct Raw {
    // For the mouse the finger is not used, and for a pause none of the other fields are.
    char source;  // 'm' mouse, 't' touch, 'p' the game paused
    PointerPhase phase;
    int finger;
    float x;
    double ms;
};

TEST(PointerArbiter, FollowsOnePointerFromMouseAndTouch) {
    using P = PointerPhase;
    // One row is a sequence of raw events and what the pad should hear of it. Within a row the x
    // values of the real events differ, so "up@4" says which release came through and not just
    // that one did.
    struct Case {
        const char* what;
        double touchShadowMs;
        std::vector<Raw> events;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"a second finger is not followed",
         0,
         {{'t', P::Down, 1, 1, 0}, {'t', P::Down, 2, 2, 0}, {'t', P::Up, 2, 3, 0}, {'t', P::Up, 1, 4, 0}},
         {"down", "up@4"}},
        {"the mouse waits while a finger is down",
         0,
         {{'t', P::Down, 1, 1, 0}, {'m', P::Down, 0, 2, 0}, {'m', P::Up, 0, 3, 0}, {'t', P::Up, 1, 4, 0}},
         {"down", "up@4"}},
        {"a finger waits while the mouse is down",
         0,
         {{'m', P::Down, 0, 1, 0}, {'t', P::Down, 1, 2, 0}, {'t', P::Up, 1, 3, 0}, {'m', P::Up, 0, 4, 0}},
         {"down", "up@4"}},
        {"mouse moves and releases without a press are not delivered",
         0,
         {{'m', P::Move, 0, 1, 0}, {'m', P::Up, 0, 2, 0}, {'t', P::Move, 1, 3, 0}},
         {}},
        {"mouse events made up after a touch are dropped",
         800,
         {{'t', P::Down, 1, 1, 0},
          {'t', P::Up, 1, 2, 50},
          {'m', P::Down, 0, 3, 100},
          {'m', P::Up, 0, 4, 120},
          {'m', P::Down, 0, 5, 1000},
          {'m', P::Up, 0, 6, 1010}},
         {"down", "up@2", "down", "up@6"}},
        {"a cancelled touch ends the press without a tap, and the next touch is followed",
         0,
         {{'t', P::Down, 1, 1, 0},
          {'t', P::Cancel, 1, 2, 0},
          {'t', P::Up, 1, 3, 0},
          {'t', P::Down, 2, 4, 0},
          {'t', P::Up, 2, 5, 0}},
         {"down", "cancel", "exit", "down", "up@5"}},
        {"pausing cancels a held mouse press; its release is then not delivered",
         0,
         {{'m', P::Down, 0, 1, 0}, {'p', P::Down, 0, 0, 0}, {'m', P::Up, 0, 2, 0}, {'p', P::Down, 0, 0, 0}},
         {"down", "cancel", "exit"}},
        {"pausing cancels a held touch",
         0,
         {{'t', P::Down, 7, 1, 0}, {'p', P::Down, 0, 0, 0}, {'t', P::Up, 7, 2, 0}},
         {"down", "cancel", "exit"}},
    };
    for (const Case& c : cases) {
        // Each case gets a new Engine, so neither a held press nor the time of the last touch
        // carries over into the next.
        hx::Engine engine;
        // The pad covers x from -10 to 10, which holds all positions in the table, so an "exit" is
        // never caused by the position.
        auto& pad = makePad("pad", {0.f, 0.f, 0.f}, {20.f, 20.f});
        hx::PointerArbiter& arbiter = engine.input().arbiter();
        // The time after a touch during which mouse events are dropped. With 800 and a touch
        // released at 50 ms, the mouse press at 100 is only 50 ms later and is dropped, while the
        // one at 1000 is 950 ms later and is followed.
        arbiter.touchShadowMs = c.touchShadowMs;
        for (const Raw& r : c.events) {
            if (r.source == 'p')
                arbiter.pause();
            else if (r.source == 'm')
                arbiter.mouse(r.phase, {r.x, 0.f}, r.ms);
            else
                arbiter.touch(r.phase, r.finger, {r.x, 0.f}, r.ms);
            // One frame for each raw event, so that it is delivered before the next one reaches
            // the arbiter.
            engine.frame(0.1);
        }
        std::erase(pad.events, "drag");  // held frames, not what the case is about
        EXPECT_EQ(pad.events, c.heard) << c.what;
        // Each sequence ends with the pointer released or cancelled; a press still held would
        // block the other source from then on.
        EXPECT_FALSE(arbiter.held()) << c.what;
    }
}

// Answers with its target for any position, as an interface element covering the whole screen
// would.
struct Overlay : hx::PointerRaycaster {
    GameObject* target = nullptr;
    GameObject* raycast(hx::Vec2) override { return target; }
};

TEST(Input, InterfaceElementsTakePressesBeforeWorldObjects) {
    hx::Engine engine;
    auto& world = makePad("world", {0.f, 0.f, 0.f}, {2.f, 2.f});
    // The button has no collider, so only the raycaster can lead a press to it, while the world
    // pad lies right under the pressed point.
    auto& button = GameObject::create("button").addComponent<Pad>();
    Overlay overlay;
    overlay.target = &button.gameObject();
    engine.addRaycaster(&overlay);
    engine.input().pushWorld(PointerPhase::Down, {0.f, 0.f, 0.f});
    engine.frame(0.1);
    // The engine was given the overlay's address, and the overlay is destroyed before the engine,
    // so it is taken out first.
    engine.removeRaycaster(&overlay);
    EXPECT_EQ(button.events, std::vector<std::string>{"down"});
    EXPECT_TRUE(world.events.empty());
}

// Logs that it was asked, runs the optional action and then says whether it takes the key. Keys
// other than Back are passed on without an entry.
struct BackTaker : hx::KeyHandler {
    BackTaker(std::string n, bool t, std::vector<std::string>* l) : name(std::move(n)), takes(t), log(l) {}
    std::string name;
    bool takes = true;
    std::vector<std::string>* log = nullptr;
    std::function<void()> then;
    bool onKey(hx::Key key) override {
        if (key != hx::Key::Back) return false;
        log->push_back(name);
        if (then) then();
        return takes;
    }
};

TEST(Input, BackGoesToTheNewestHandlerThatTakesItInTheInputStep) {
    hx::Engine engine;
    std::vector<std::string> log;
    BackTaker scene("scene", true, &log), window("window", false, &log);
    engine.input().addKeyHandler(&scene);
    // Added last and therefore asked first; the scene is reached only when the window returns
    // false.
    engine.input().addKeyHandler(&window);
    engine.input().pushKey(hx::Key::Back);
    EXPECT_TRUE(log.empty()) << "keys wait for the frame's input step";
    engine.frame(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"window", "scene"}));  // the window passed it on

    window.takes = true;
    log.clear();
    engine.input().pushKey(hx::Key::Back);
    // Two presses in one frame must stay two and not merge into one.
    engine.input().pushKey(hx::Key::Back);
    engine.frame(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"window", "window"}));  // each press once, the scene not asked

    // A handler that removes another while the key is under way: the removed one is not asked.
    window.takes = false;
    // The window removes the scene and then passes the key on, so the scene would be next. The
    // walk through the handlers has to cope with its list changing under it.
    window.then = [&] { engine.input().removeKeyHandler(&scene); };
    log.clear();
    engine.input().pushKey(hx::Key::Back);
    engine.frame(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"window"}));
    engine.input().removeKeyHandler(&window);
    engine.input().pushKey(hx::Key::Back);
    engine.frame(0.1);
    // With no handler left the key is simply dropped, and the log keeps its one entry.
    EXPECT_EQ(log.size(), 1u);
}

TEST(Camera, ScreenAndWorldConvertBothWays) {
    hx::Engine engine;
    // The conversions depend on the screen size, so it is set before the camera is used.
    engine.setScreenSize({1080.f, 1920.f});
    auto& camObj = GameObject::create("Main Camera");
    camObj.transform().setPosition({3.f, 4.f, -10.f});
    auto& cam = camObj.addComponent<hx::Camera>();
    // This is half the height of the view in world units: 16 units over 1920 pixels make 120
    // pixels a unit. The top edge lies 8 above the camera's y of 4, at 12.
    cam.orthographicSize = 8.f;
    ASSERT_EQ(hx::Camera::main(), &cam);
    hx::Vec3 centre = cam.screenToWorld({540.f, 960.f});
    EXPECT_NEAR(centre.x, 3.f, 1e-5);
    EXPECT_NEAR(centre.y, 4.f, 1e-5);
    hx::Vec3 top = cam.screenToWorld({540.f, 1920.f});
    EXPECT_NEAR(top.y, 12.f, 1e-4);
    // Going out and back must return the same point. The y of 6 is 2 units above the camera, so it
    // lands at 960 + 2 * 120 = 1200 pixels.
    hx::Vec2 back = cam.worldToScreen({5.f, 6.f, 0.f});
    hx::Vec3 again = cam.screenToWorld(back);
    EXPECT_NEAR(again.x, 5.f, 1e-4);
    EXPECT_NEAR(again.y, 6.f, 1e-4);
}

}  // namespace
