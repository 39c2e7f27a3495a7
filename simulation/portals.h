#pragma once
// One portal group: blocks far apart on the map that count as neighbours of each other.

#include <vector>

#include "platform/math.h"

namespace hexheal {

class PortalsCls {
public:
    PortalsCls(std::vector<hx::Vec2i> blockGridPositions, hx::Color baseColor)
        : BlockGridPositions(std::move(blockGridPositions)), BaseColor(baseColor) {}

    // Grid cells of the group, in tile-map scan order (x outer, y inner).
    std::vector<hx::Vec2i> BlockGridPositions;
    bool Happend = false;
    // The group's colour, which is also its identity.
    hx::Color BaseColor;
};

}  // namespace hexheal
