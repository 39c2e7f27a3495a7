#pragma once
// A wave: one cell kind that appears on one block at a given time after the puzzle starts.

#include "simulation/cell.h"

namespace hexheal {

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
