#pragma once
// How one painted cell of a puzzle's map starts, as the puzzle file paints it. The grid builds its blocks,
// its waves and its portal groups from these; the painted tile map only draws them.

#include "platform/math.h"
#include "simulation/cell.h"

namespace hexheal {

struct CellStart {
    hx::Vec2i cell;
    // The kind the cell starts with: ground, or a kind that comes as a wave (at once, or at the start time
    // of the wave that names the cell).
    CellKind kind = CellKind::DefaultRot;
    // 0 or more for a portal: the number of its group. A portal starts as ground; its `kind` is not read.
    int portalGroup = -1;

    bool isPortal() const { return portalGroup >= 0; }
};

}  // namespace hexheal
