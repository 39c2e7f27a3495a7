#pragma once
// An axis-aligned box in world space (what a sprite covers, for fitting pictures to the screen).

#include "platform/math.h"

namespace hx {

struct Bounds {
    Vec3 center;
    Vec3 size;
    constexpr Vec3 extents() const { return size * 0.5f; }
    constexpr Vec3 min() const { return center - extents(); }
    constexpr Vec3 max() const { return center + extents(); }
    constexpr bool contains2D(Vec2 p) const {
        return p.x >= min().x && p.x <= max().x && p.y >= min().y && p.y <= max().y;
    }
};

}  // namespace hx
