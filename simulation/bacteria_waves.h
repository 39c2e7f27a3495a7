#pragma once
// A wave: one cell kind that appears on one block at a given time after the puzzle starts.

#include "platform/math.h"
#include "simulation/cell.h"

namespace hexheal {

// What a puzzle authors for one wave: the kind painted on `cell` comes `startTime` seconds after the
// puzzle starts instead of at once.
struct WaveStart {
    hx::Vec2i cell;
    float startTime = 0.f;
};

class BacteriaWaves {
public:
    // Keeps its own copy of `cellType`, never the catalogue's shared record.
    BacteriaWaves(float startTime, const CellCls& cellType, int startBlockPositionX, int startBlockPositionY);

    float StartTime = 0.f;
    CellPtr Cell;
    int StartBlockPositionX = 0;
    int StartBlockPositionY = 0;
    bool Happend = false;
    bool HintShowen = false;
};

}  // namespace hexheal
