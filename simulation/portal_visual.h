#pragma once
// The marker on every block of a portal group, tinted with the group's colour.

#include "platform/component.h"
#include "platform/math.h"

namespace hexheal {

class PortalVisualCls : public hx::Component {
public:
    void onStart() override;

    hx::Color BaseColor = hx::Color::white();
    // not built yet: the marker's particle effects (Rotation_, Glow, GlowOuter), coloured at start.
};

}  // namespace hexheal
