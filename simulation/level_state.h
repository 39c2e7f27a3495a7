#pragma once
// The part of the puzzle component that the grid fills and reads: the waves, portals and hints made from
// the authored data, the hint run, and the puzzle's clock. The puzzle component (LevelAbs) derives from it.

#include <memory>
#include <vector>

#include "platform/component.h"
#include "simulation/bacteria_waves.h"
#include "simulation/hint_info.h"
#include "simulation/portals.h"

namespace hexheal {

class TileBlockManagerCls;

class LevelStateBase : public hx::Component {
public:
    TileBlockManagerCls* BlockManager = nullptr;
    std::vector<BacteriaWaves> waves;
    std::vector<PortalsCls> Portals;
    std::vector<std::shared_ptr<HintInfoCls>> HintInfos;
    std::shared_ptr<HintInfoCls> CurrentHint;
    float levelStartTime = 0.f;
    bool IsHintBeignShowen = false;
};

}  // namespace hexheal
