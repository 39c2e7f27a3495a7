/*
 * Moves the overlay to the pointer each frame and fills its two labels from the puzzle the
 * controller currently has. Without a puzzle the timer keeps counting from the last known start,
 * while the tile label is cleared.
 */
#include "gameplay/mouse_timer.h"

#include <cmath>
#include <cstdio>

#include "gameplay/game_manager.h"
#include "gameplay/level_abs.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/input.h"
#include "platform/text_label.h"
#include "platform/time.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {

std::string mouseTimerCls::formatSeconds(float seconds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(seconds));
    std::string s = buf;
    const std::size_t start = (s[0] == '-') ? 1 : 0;
    // Commas are inserted from the decimal point leftwards, so earlier positions stay valid:
    // "1234567.0" has its point at 7 and gets commas at 4 and then 1, giving "1,234,567.0". The
    // start offset keeps "-123.4" from becoming "-,123.4".
    std::size_t dot = s.find('.');
    if (dot == std::string::npos) dot = s.size();
    for (std::size_t i = dot; i > start + 3; i -= 3) s.insert(i - 3, ",");
    return s;
}

void mouseTimerCls::update() {
    hx::Vec3 p = hx::Engine::current().input().pointerWorldPosition();
    // The depth is fixed at zero, whatever the pointer's world position holds.
    transform().setPosition({p.x, p.y, 0.f});
    LevelAbs* level = GameManager ? GameManager->currentLevel() : nullptr;
    if (level) StartTime = level->levelStartTime;
    if (TextBoxTimer) TextBoxTimer->text = formatSeconds(hx::Time::time() - StartTime);
    if (!BlockInfo) return;
    hx::HexTilemap* map = level && level->BlockManager ? level->BlockManager->TileMap_ : nullptr;
    if (!map) {
        BlockInfo->text.clear();
        return;
    }
    hx::Vec3i c = map->worldToCell({p.x, p.y, 0.f});
    hx::TileRef tile = map->getTile(c);
    BlockInfo->text = (tile ? tile->name : std::string("Empty")) + "(" + std::to_string(c.x) + ", " +
                      std::to_string(c.y) + ", " + std::to_string(c.z) + ")";
}

}  // namespace hexheal
