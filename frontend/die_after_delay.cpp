/*
 * Destroys its object once LifeTime has passed, counting from whichever of onStart and update runs
 * first.
 */
#include "frontend/die_after_delay.h"

#include "platform/game_object.h"
#include "platform/time.h"

namespace hexheal {

void DieAfterDelayCls::onStart() {
    if (startTime == -1.f) startTime = hx::Time::time();
}

void DieAfterDelayCls::update() {
    if (startTime == -1.f) startTime = hx::Time::time();
    if (LifeTime >= 0.f && hx::Time::time() >= startTime + LifeTime) hx::destroy(gameObject());
}

}  // namespace hexheal
