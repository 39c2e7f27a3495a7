#pragma once
// The marker on every block of a portal group, tinted with the group's colour.

#include "platform/component.h"
#include "platform/math.h"

namespace hexheal {

class PortalVisualCls : public hx::Component {
public:
    void onStart() override;

    hx::Color BaseColor = hx::Color::white();
    // Its particle effects (the glows and the turning specks) take this colour when it starts.
};

}  // namespace hexheal
