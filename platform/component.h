#pragma once
// Behaviour lives in components attached to objects. The engine calls their hooks in the frame order
// described in docs/engine.md.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ref.h"
#include "platform/routine.h"

namespace hx {

class GameObject;
class Transform;
class Engine;
struct PointerEvent;
enum class LateStep : int;

class Component {
public:
    // What the engine keeps a typed list of while the component is active and enabled: cameras, colliders
    // for hit tests, drawn components and interface canvases. Everything else is Plain.
    enum class Kind : std::uint8_t { Plain, Camera, Collider, Sprite, Tilemap, Label, Particles, Canvas };

    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, and its object is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool destroyed() const { return !life_->alive; }

    // Runs the routine at once up to its first wait; it then resumes in the frame's routine step.
    // It ends when it returns, when stopped, or when this component's object is destroyed or deactivated.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
    Kind kind() const { return kind_; }
    // Creation order: a component made later has a higher number.
    std::uint64_t sequence() const { return sequence_; }

    // Where in the late step this component's late step runs (LateStep::Normal unless set).
    LateStep lateStep() const { return lateStep_; }
    void setLateStep(LateStep place) { lateStep_ = place; }

    // --- hooks called by the engine ---
    virtual void onCreate() {}   // when added (after the whole template is built, for template copies)
    virtual void onEnable() {}   // when it becomes active and enabled
    virtual void onDisable() {}  // when it stops being active and enabled
    virtual void onStart() {}    // once, before its first update
    // A component that does not override update / lateUpdate leaves the engine's step lists the first
    // time the empty default runs (so do not call these defaults from an override).
    virtual void update() { hasUpdate_ = false; }
    virtual void lateUpdate() { hasLateUpdate_ = false; }
    virtual void onDestroy() {}
    // The application goes to the background or its window or page is hidden (true), or comes back
    // (false); active components hear it. The last chance to keep what must not be lost.
    virtual void onApplicationPause(bool /*paused*/) {}

    // Pointer hooks, for components on an object with a collider (or an interface element):
    virtual void onPointerDown(const PointerEvent&) {}    // pressed over it
    virtual void onPointerDrag(const PointerEvent&) {}    // every later frame while that press is held
    virtual void onPointerUp(const PointerEvent&) {}      // that press ends, wherever the pointer is
    virtual void onPointerCancel(const PointerEvent&) {}  // that press is called off: no tap
    virtual void onPointerExit(const PointerEvent&) {}    // the pointer leaves it
    virtual void onBeginDrag(const PointerEvent&) {}      // first move of a press that began on it
    virtual void onDrag(const PointerEvent&) {}           // each later move
    virtual void onEndDrag(const PointerEvent&) {}        // end (release or cancel) of a press that was dragged

protected:
    explicit Component(Kind kind) : kind_(kind) {}

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
    bool enabled_ = true;
    bool started_ = false;
    bool created_ = false;
    bool enableNotified_ = false;  // onEnable was delivered and onDisable not yet
    bool listed_ = false;          // in the engine's typed list of its kind
    bool hasUpdate_ = true;        // cleared when the empty default update ran
    bool hasLateUpdate_ = true;
    bool inUpdaters_ = false;      // listed in the engine's per-frame step list
    bool inLateUpdaters_ = false;  // listed in the engine's late step list
    LateStep lateStep_{};
    Kind kind_ = Kind::Plain;
    std::uint64_t sequence_ = 0;
};

}  // namespace hx
