/*
 * Builds a wave's start data around a freshly made cell record.
 */
#include "simulation/bacteria_waves.h"

namespace hexheal {

// The new record's ID stays 0 and its prey mask is worked out again, but the prey list is shared.
BacteriaWaves::BacteriaWaves(float startTime, const CellCls& cellType, int startBlockPositionX, int startBlockPositionY)
    : StartTime(startTime),
      Cell(std::make_shared<CellCls>(cellType.Name, cellType.SpreadDelay, cellType.LifeTime, cellType.Preys,
                                     cellType.IsAnti, cellType.Color_, cellType.Sprite_)),
      StartBlockPositionX(startBlockPositionX),
      StartBlockPositionY(startBlockPositionY) {}

}  // namespace hexheal
