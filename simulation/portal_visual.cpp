#include "simulation/portal_visual.h"

#include "platform/game_object.h"
#include "platform/particle_system.h"

namespace hexheal {

void PortalVisualCls::onStart() {
    // Every part of the marker (its glows and the turning specks) takes the group's colour.
    for (hx::ParticleSystem* ps : gameObject().getComponentsInChildren<hx::ParticleSystem>(true)) {
        ps->startColor = hx::MinMaxGradient::solid(BaseColor);
        ps->clear();
        ps->play();
    }
}

}  // namespace hexheal
