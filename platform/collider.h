#pragma once
// An axis-aligned box in the object's plane that makes the object receive pointer events.

#include "platform/component.h"
#include "platform/math.h"

namespace hx {

class BoxCollider2D : public Component {
public:
    BoxCollider2D() : Component(Kind::Collider) {}
    Vec2 size{1.f, 1.f};
    Vec2 offset{};

    // Points on the edge count as inside.
    bool containsWorldPoint(Vec2 world) const;
};

}  // namespace hx
