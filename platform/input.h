#pragma once
// Pointer input (mouse or one touch). Events are queued by the backend (or a test) and delivered in the
// frame's input step: a press goes to what lies under the point (interface elements first, then world
// objects with a BoxCollider2D); drags and the release go to the object that received the press,
// wherever the pointer then is.
//
// Keys: the few system keys a phone game answers (Back) are queued the same way, by whatever backend
// knows them (Escape and the phone's Back key in the SDL window), and handed to the key handlers after
// the frame's pointer events, the handler registered last first, until one takes the key.

#include <cstdint>
#include <vector>

#include "platform/engine.h"

#include "platform/math.h"
#include "platform/ref.h"

namespace hx {

class Engine;
class GameObject;

struct PointerEvent {
    Vec2 position;       // screen pixels, origin bottom-left
    Vec2 pressPosition;  // where the press began, screen pixels
    Vec3 worldPosition;  // position through the main camera
    Vec3 pressWorldPosition;
};

// Cancel ends a press the player did not end (a touch the system took back, a window hidden mid-press):
// the object that took the press hears onPointerCancel instead of onPointerUp, so nothing counts as a tap.
enum class PointerPhase { Down, Move, Up, Cancel };

// What the pointer is: a finger covers what it presses, a mouse cursor does not. Backends that cannot tell
// (and headless runs) report touch.
enum class PointerDevice { Touch, Mouse };

// The system keys a game on a phone answers.
enum class Key {
    Back,  // the phone's Back key, or Escape on a keyboard
};

// Screens that answer keys register one. onKey returns true when it used the key (the handlers
// registered earlier are then not asked).
class KeyHandler {
public:
    virtual ~KeyHandler() = default;
    virtual bool onKey(Key key) = 0;
};

// Interface layers register one with the engine (Engine::addRaycaster) to take pointer presses before
// world objects do.
class PointerRaycaster {
public:
    virtual ~PointerRaycaster() = default;
    virtual GameObject* raycast(Vec2 screenPosition) = 0;
};

class Input;

// The one pointer the game follows, made from a backend's mouse and touch events. The first press of
// either wins and is followed until it ends; a second finger, the mouse while a finger is down (and the
// other way round) are not. Browsers make up mouse events after a touch: mouse events within
// `touchShadowMs` of the last touch event are dropped (0, the default, for backends that make none).
// A press still held when the game is paused is cancelled where it was.
class PointerArbiter {
public:
    explicit PointerArbiter(Input& input) : input_(input) {}

    void mouse(PointerPhase phase, Vec2 screen, double nowMs = 0.0);
    void touch(PointerPhase phase, std::int64_t finger, Vec2 screen, double nowMs = 0.0);
    void pause();
    bool held() const { return source_ != Source::None; }

    double touchShadowMs = 0.0;

private:
    enum class Source { None, Mouse, Touch };
    Input& input_;
    Source source_ = Source::None;
    std::int64_t finger_ = 0;
    double lastTouchMs_ = -1e300;
};

class Input {
public:
    explicit Input(Engine& engine) : engine_(engine), arbiter_(*this) {}

    // What the backends feed their mouse and touch events through.
    PointerArbiter& arbiter() { return arbiter_; }

    void pushScreen(PointerPhase phase, Vec2 screen, PointerDevice device = PointerDevice::Touch);
    // Headless runs and tests place the pointer in world space; handlers read exactly that point.
    void pushWorld(PointerPhase phase, Vec3 world);

    Vec2 pointerScreenPosition() const { return screen_; }
    Vec3 pointerWorldPosition() const { return world_; }
    bool pointerHeld() const { return held_; }
    // The device of the current (or last) press.
    PointerDevice pointerDevice() const { return device_; }
    // Where the current (or last) press began, and whether a press began in this frame's input step.
    // Screens that follow a press which another object received (a page swiper under its buttons)
    // read these instead of the captured object's drag events.
    Vec2 pressScreenPosition() const { return pressScreen_; }
    bool pressedThisFrame() const { return pressFrame_ == engine_.frameCount() && pressFrame_ >= 0; }
    GameObject* capturedObject() const { return captured_.get(); }

    // A key press, delivered in the next input step.
    void pushKey(Key key) { keys_.push_back(key); }
    void addKeyHandler(KeyHandler* h) { keyHandlers_.push_back(h); }
    void removeKeyHandler(KeyHandler* h);

    // The frame's input step.
    void processFrame();

private:
    struct Queued {
        PointerPhase phase;
        bool world;
        Vec3 point;
        PointerDevice device = PointerDevice::Touch;
    };
    GameObject* hitTest() const;
    void deliver(GameObject& target, void (*call)(class Component&, const PointerEvent&));
    void deliverKeys();
    PointerEvent makeEvent() const;

    Engine& engine_;
    PointerArbiter arbiter_;
    std::vector<Queued> queue_;
    std::vector<Key> keys_;
    std::vector<KeyHandler*> keyHandlers_;
    Vec2 screen_{};
    Vec3 world_{};
    Vec2 pressScreen_{};
    Vec3 pressWorld_{};
    bool held_ = false;
    PointerDevice device_ = PointerDevice::Touch;
    bool dragging_ = false;
    std::int64_t pressFrame_ = -1;
    Ref<GameObject> captured_;
    Ref<GameObject> hovered_;
};

}  // namespace hx
