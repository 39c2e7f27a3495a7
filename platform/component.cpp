/*
 * Carries a component's on/off switch and its routine requests to the engine of its owning object,
 * which keeps the step lists and runs the hooks. The destructor clears the shared life token, so
 * code that still holds the token can tell the component is gone.
 */
#include "platform/component.h"

#include "platform/game_object.h"

namespace hx {

Component::~Component() { life_->alive = false; }

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && !destroyed(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before creation or after destruction just the flag changes; notifyCreated reads it later and
    // delivers onEnable if it is due.
    if (!created_ || destroyed()) return;
    auto& engine = owner_->engine_;
    if (enabled) engine.componentActivated(*this);
    if (enabled && owner_->activeInHierarchy() && !enableNotified_) {
        engine.enableHook(*this);
    } else if (!enabled && enableNotified_) {
        engine.disableHook(*this);
    }
}

RoutineHandle Component::startRoutine(Routine routine) {
    if (destroyed() || !owner_ || !owner_->activeInHierarchy()) return {};  // an inactive object runs none
    return owner_->engine_.routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
    if (owner_) owner_->engine_.routines().stop(handle);
}

void Component::stopAllRoutines() {
    if (owner_) owner_->engine_.routines().stopAllOf(this);
}

}  // namespace hx
