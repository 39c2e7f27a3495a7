#pragma once
// A steady turn about the view axis on the game clock (glows behind icons).

#include "platform/component.h"

namespace hexheal {

class GlowCls : public hx::Component {
public:
    float speed = 100.f;  // degrees per second
    void update() override;
};

}  // namespace hexheal
