/*
 * Turns queued pointer and key events into handler calls once a frame, and holds the box hit test
 * and camera conversions this needs. PointerArbiter lets one mouse or finger through and queues
 * its events; processFrame works through them in order, finds the object under the point when
 * needed, and calls components through deliver. A press captures the object it hits, and captured_
 * then receives the drags and the release, while hovered_ tells when the pointer leaves it. Keys
 * go out last.
 */
#include "platform/input.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/game_object.h"

namespace hx {

void Input::removeKeyHandler(KeyHandler* h) { std::erase(keyHandlers_, h); }

void Input::deliverKeys() {
    auto keys = std::move(keys_);
    keys_.clear();
    for (Key key : keys) {
        // A handler may register or remove handlers (a scene closing), so walk a copy and skip the removed.
        const auto handlers = keyHandlers_;
        for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
            if (std::find(keyHandlers_.begin(), keyHandlers_.end(), *it) == keyHandlers_.end()) continue;
            bool used = false;
            engine_.guarded("key handler", [&] { used = (*it)->onKey(key); });
            if (used) break;
        }
    }
}

void PointerArbiter::mouse(PointerPhase phase, Vec2 screen, double nowMs) {
    // With touchShadowMs at 500 and the last touch at 1000, a mouse event at 1400 is dropped and
    // one at 1500 passes.
    if (source_ == Source::Touch || nowMs - lastTouchMs_ < touchShadowMs) return;
    if (phase == PointerPhase::Down) {
        if (source_ != Source::None) return;
        source_ = Source::Mouse;
    } else {
        if (source_ != Source::Mouse) return;
        if (phase == PointerPhase::Up || phase == PointerPhase::Cancel) source_ = Source::None;
    }
    input_.pushScreen(phase, screen, PointerDevice::Mouse);
}

void PointerArbiter::touch(PointerPhase phase, std::int64_t finger, Vec2 screen, double nowMs) {
    // Recorded before the checks, so a finger that is otherwise ignored also extends the time in
    // which mouse events are dropped.
    lastTouchMs_ = nowMs;
    if (phase == PointerPhase::Down) {
        if (source_ != Source::None) return;
        source_ = Source::Touch;
        finger_ = finger;
    } else {
        if (source_ != Source::Touch || finger != finger_) return;
        if (phase == PointerPhase::Up || phase == PointerPhase::Cancel) source_ = Source::None;
    }
    input_.pushScreen(phase, screen, PointerDevice::Touch);
}

void PointerArbiter::pause() {
    if (source_ == Source::None) return;
    const PointerDevice device = source_ == Source::Mouse ? PointerDevice::Mouse : PointerDevice::Touch;
    source_ = Source::None;
    input_.pushScreen(PointerPhase::Cancel, input_.pointerScreenPosition(), device);
}

void Input::pushScreen(PointerPhase phase, Vec2 screen, PointerDevice device) {
    queue_.push_back({phase, false, Vec3(screen), device});
}
void Input::pushWorld(PointerPhase phase, Vec3 world) { queue_.push_back({phase, true, world}); }

PointerEvent Input::makeEvent() const { return {screen_, pressScreen_, world_, pressWorld_}; }

GameObject* Input::hitTest() const {
    for (auto* r : engine_.raycasters())
        if (auto* hit = r->raycast(screen_)) return hit;
    GameObject* best = nullptr;
    float bestZ = 0.f;
    for (auto* box : engine_.colliders()) {
        if (!box->isActiveAndEnabled() || !box->containsWorldPoint(world_.xy())) continue;
        // A smaller z counts as nearer: boxes met in the order z 1, 0 and 0 pick the third.
        float z = box->transform().position().z;
        // The nearest to the camera wins; among equals the one made last (drawn on top).
        if (!best || z <= bestZ) {
            best = &box->gameObject();
            bestZ = z;
        }
    }
    return best;
}

void Input::deliver(GameObject& target, void (*call)(Component&, const PointerEvent&)) {
    PointerEvent e = makeEvent();
    auto components = target.getComponents<Component>();
    for (auto* c : components)
        if (c->isActiveAndEnabled()) engine_.guarded("pointer handler", [&] { call(*c, e); });
}

void Input::processFrame() {
    // Events pushed by handlers during the loop land in the emptied queue_ and wait for the next
    // input step.
    auto queue = std::move(queue_);
    queue_.clear();
    for (auto& q : queue) {
        if (q.world) {
            // A world point is kept exactly, not converted to pixels and back; with no main camera
            // both spaces share the same numbers.
            world_ = q.point;
            auto* cam = Camera::main();
            screen_ = cam ? cam->worldToScreen(q.point) : q.point.xy();
        } else {
            screen_ = q.point.xy();
            auto* cam = Camera::main();
            world_ = cam ? cam->screenToWorld(screen_) : Vec3(screen_);
        }
        GameObject* under = nullptr;
        // Hovering starts with a press, so a Move with nothing hovered needs no hit test.
        if (q.phase == PointerPhase::Down || hovered_) under = hitTest();
        if (hovered_ && hovered_.get() != under) {
            GameObject* left = hovered_.get();
            // Cleared before the call, so the exit is told once; moving back over the object does
            // not set it again until another press.
            hovered_.reset();
            deliver(*left, [](Component& c, const PointerEvent& e) { c.onPointerExit(e); });
        }
        switch (q.phase) {
            case PointerPhase::Down:
                if (held_) break;  // one pointer: a second press while held is ignored
                held_ = true;
                device_ = q.device;
                dragging_ = false;
                pressScreen_ = screen_;
                pressWorld_ = world_;
                pressFrame_ = engine_.frameCount();
                captured_ = under;
                hovered_ = under;
                if (under) deliver(*under, [](Component& c, const PointerEvent& e) { c.onPointerDown(e); });
                break;
            case PointerPhase::Move:
                if (!held_) break;
                if (auto* target = captured_.get()) {
                    // The first Move after a press begins the drag, however small, and onDrag
                    // follows with the same event.
                    if (!dragging_) {
                        dragging_ = true;
                        deliver(*target, [](Component& c, const PointerEvent& e) { c.onBeginDrag(e); });
                    }
                    // Fetched anew, because the onBeginDrag handlers ran in between and the
                    // pointer read before them may no longer hold.
                    if (auto* t = captured_.get())
                        deliver(*t, [](Component& c, const PointerEvent& e) { c.onDrag(e); });
                }
                break;
            case PointerPhase::Up:
                if (!held_) break;
                // Cleared before the handlers run, so pointerHeld() is already false in
                // onPointerUp, while captured_ is kept until both calls below are done.
                held_ = false;
                if (auto* target = captured_.get()) {
                    deliver(*target, [](Component& c, const PointerEvent& e) { c.onPointerUp(e); });
                    if (dragging_) {
                        if (auto* t = captured_.get())
                            deliver(*t, [](Component& c, const PointerEvent& e) { c.onEndDrag(e); });
                    }
                }
                dragging_ = false;
                captured_.reset();
                break;
            case PointerPhase::Cancel:
                if (!held_) break;
                held_ = false;
                if (auto* target = captured_.get()) {
                    deliver(*target, [](Component& c, const PointerEvent& e) { c.onPointerCancel(e); });
                    // A drag that began is also ended on a cancel, so what onBeginDrag set up can
                    // be undone in onEndDrag.
                    if (dragging_) {
                        if (auto* t = captured_.get())
                            deliver(*t, [](Component& c, const PointerEvent& e) { c.onEndDrag(e); });
                    }
                    // Still over its object: the pointer leaves it, so a pressed look goes.
                    if (auto* t = captured_.get(); t && hovered_.get() == t) {
                        hovered_.reset();
                        deliver(*t, [](Component& c, const PointerEvent& e) { c.onPointerExit(e); });
                    }
                }
                dragging_ = false;
                captured_.reset();
                break;
        }
    }
    // A held press reports to its object once in every frame after the press frame.
    if (held_ && pressFrame_ < engine_.frameCount()) {
        // Runs after the queue, so a press released this frame gets no call. A press made in frame
        // 10 and still held gets its first call in frame 11, moved or not.
        if (auto* target = captured_.get())
            deliver(*target, [](Component& c, const PointerEvent& e) { c.onPointerDrag(e); });
    }
    deliverKeys();
}

// The box's sides run along the world axes, and its edges count as inside. Absolute values allow
// for mirrored objects: size 2 at scale -3 gives a half width of 3.
bool BoxCollider2D::containsWorldPoint(Vec2 world) const {
    Vec3 scale = transform().lossyScale();
    Vec3 centre = transform().transformPoint(Vec3(offset.x, offset.y, 0.f));
    float hx_ = std::abs(size.x * scale.x) * 0.5f;
    float hy_ = std::abs(size.y * scale.y) * 0.5f;
    return world.x >= centre.x - hx_ && world.x <= centre.x + hx_ && world.y >= centre.y - hy_ &&
           world.y <= centre.y + hy_;
}

// The first active camera marked isMain, in the engine's order, or null when there is none, which
// the input step allows for.
Camera* Camera::main() {
    for (auto* cam : Engine::current().cameras())
        if (cam->isMain && cam->isActiveAndEnabled()) return cam;
    return nullptr;
}

float Camera::aspect() const {
    Vec2 s = Engine::current().screenSize();
    return s.y > 0.f ? s.x / s.y : 1.f;
}

Vec3 Camera::viewportToWorld(Vec2 v) const {
    float halfH = orthographicSize, halfW = orthographicSize * aspect();
    // Maps 0 to 1 onto minus half to plus half of the view: with orthographicSize 5 and aspect 2,
    // (1, 0) gives (10, -5).
    Vec3 local{(v.x * 2.f - 1.f) * halfW, (v.y * 2.f - 1.f) * halfH, 0.f};
    Vec3 w = transform().transformPoint(local);
    // The depth is dropped, so the point lies on the plane z = 0 wherever the camera stands.
    return {w.x, w.y, 0.f};
}

Vec2 Camera::worldToViewport(Vec3 world) const {
    Vec3 local = transform().inverseTransformPoint(world);
    float halfH = orthographicSize, halfW = orthographicSize * aspect();
    // Undoes the mapping in viewportToWorld: with a half width of 10, local x 10 gives 1 and local
    // x 0 gives 0.5.
    return {(local.x / halfW + 1.f) * 0.5f, (local.y / halfH + 1.f) * 0.5f};
}

Vec3 Camera::screenToWorld(Vec2 screen) const {
    Vec2 s = Engine::current().screenSize();
    return viewportToWorld({screen.x / s.x, screen.y / s.y});
}

Vec2 Camera::worldToScreen(Vec3 world) const {
    Vec2 s = Engine::current().screenSize();
    Vec2 v = worldToViewport(world);
    return {v.x * s.x, v.y * s.y};
}

}  // namespace hx
