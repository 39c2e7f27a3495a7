#include "simulation/portal_visual.h"

namespace hexheal {

void PortalVisualCls::onStart() {
    // not built yet: particle effects; Glow, Rotation_ and GlowOuter get a solid BaseColor start colour here.
}

}  // namespace hexheal
