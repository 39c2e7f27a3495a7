/*
 * Moves the level buttons under this grid's parent onto hexagon centres. Init gathers the centres
 * of 30 by 30 cells, x and y from -15 to 14, and gives each button the closest one; without a
 * level group or a tilemap it does nothing.
 */
#include "frontend/level_button_grid.h"

#include "frontend/level_button.h"
#include "frontend/level_button_manager.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"

namespace hexheal {

std::vector<hx::Vec3> LevelButtonGridCls::GetGridRealWorldPos(const hx::HexTilemap& map, hx::Vec2i min, hx::Vec2i max) {
    std::vector<hx::Vec3> out;
    for (int y = min.y; y < max.y; ++y)
        for (int x = min.x; x < max.x; ++x) out.push_back(map.getCellCenterWorld({x, y, 0}));
    return out;
}

hx::Vec3 LevelButtonGridCls::findNearestHexPos(const std::vector<hx::Vec3>& centres, hx::Vec3 p) {
    hx::Vec3 best = p;
    // -1 means no centre has been compared yet. An empty list therefore returns `p` unchanged, and
    // of two equally near centres the earlier one wins.
    float bestD = -1.f;
    for (const hx::Vec3& c : centres) {
        float dx = c.x - p.x, dy = c.y - p.y, d = dx * dx + dy * dy;
        if (bestD < 0.f || d < bestD) {
            bestD = d;
            best = c;
        }
    }
    return best;
}

void LevelButtonGridCls::Init() {
    if (!LevelGroup_ || !tileMap_) return;
    auto buttons = LevelGroup_->GetLevelButtonWithThisParent(gameObject().parent());
    auto centres = GetGridRealWorldPos(*tileMap_, {-15, -15}, {15, 15});
    for (auto* b : buttons) {
        hx::Vec3 p = findNearestHexPos(centres, b->transform().position());
        b->transform().setPosition({p.x, p.y, 0.f});
    }
}

}  // namespace hexheal
