/*
 * Turns by speed times the frame's game time on every update.
 */
#include "gameplay/glow.h"

#include "platform/time.h"
#include "platform/transform.h"

namespace hexheal {

void GlowCls::update() { transform().setLocalRotationZ(transform().localRotationZ() + speed * hx::Time::deltaTime()); }

}  // namespace hexheal
