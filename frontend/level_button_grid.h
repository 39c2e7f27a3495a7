#pragma once
// The hexagonal grid of a level-select page. It exists only to place the page's level buttons: at
// Init each button of the page moves to the nearest cell centre, so buttons authored roughly in
// place sit exactly on hexagons.

#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace hx {
class HexGridLayout;
class HexTilemap;
}  // namespace hx

namespace hexheal {

class LevelButtonManagerCls;

class LevelButtonGridCls : public hx::Component {
public:
    hx::HexGridLayout* grid = nullptr;
    hx::HexTilemap* tileMap_ = nullptr;
    LevelButtonManagerCls* LevelGroup_ = nullptr;

    void Init();

    // World positions of the cell centres from `min` to `max` (end exclusive), x fastest.
    static std::vector<hx::Vec3> GetGridRealWorldPos(const hx::HexTilemap& map, hx::Vec2i min, hx::Vec2i max);
    static hx::Vec3 findNearestHexPos(const std::vector<hx::Vec3>& centres, hx::Vec3 p);
};

}  // namespace hexheal
