/*
 * Maps between hexagon cells and positions, and stores sparse tiles and per-cell draw offsets. A
 * HexTilemap takes the cell size from the nearest HexGridLayout on its object or parents, else a
 * default one, and combines it with its own transform, so picking inverts placing. Painting grows
 * the bounds; erasing leaves them alone until compressBounds. setTile raises version_, draw
 * offsets do not.
 */
#include "platform/hex_tilemap.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/game_object.h"

namespace hx {

Vec3 HexGridLayout::cellCenterLocal(Vec3i cell) const {
    float odd = (cell.y & 1) ? 0.5f : 0.f;  // y mod 2 is 0 or 1, also for negative rows
    return {(static_cast<float>(cell.x) + odd) * cellSize.x, static_cast<float>(cell.y) * cellSize.y, 0.f};
}

Vec3i HexGridLayout::localToCell(Vec3 local) const {
    // In cell units the hexagons are an affine image of regular ones, with axial coordinates
    // q = u - v / 2 and r = v; round in cube coordinates, then go back to offset rows.
    double u = static_cast<double>(local.x) / cellSize.x;
    double v = static_cast<double>(local.y) / cellSize.y;
    // The centre of cell (2, 1) has u = 2.5 and v = 1, giving q = 2, r = 1, s = -3; the three sum
    // to zero.
    double q = u - v / 2.0, r = v, s = -q - r;
    double rq = std::round(q), rr = std::round(r), rs = std::round(s);
    double dq = std::abs(rq - q), dr = std::abs(rr - r), ds = std::abs(rs - s);
    // Rounding each alone can break the zero sum, so the one with the largest error is rebuilt
    // from the others: (0.4, 0.4, -0.8) rounds to (0, 0, -1), and r becomes 1. If s is worst
    // nothing is done, since s is not used again.
    if (dq > dr && dq > ds) {
        rq = -rr - rs;
    } else if (dr > ds) {
        rr = -rq - rs;
    }
    int row = static_cast<int>(rr);
    // Taking off the odd bit first keeps the halving exact for negative rows: row -1 with q = 1
    // gives column 0.
    int col = static_cast<int>(rq) + (row - (row & 1)) / 2;
    return {col, row, 0};
}

const HexGridLayout* HexTilemap::layout() const { return gameObject().getComponentInParent<HexGridLayout>(); }

void HexTilemap::setTile(Vec3i cell, TileRef tile) {
    if (!tile) {
        tiles_.erase(cell);
    } else {
        tiles_[cell] = std::move(tile);
        // Empty bounds restart at this cell, as stretching them would take in their old position.
        if (bounds_.size.x == 0 || bounds_.size.y == 0 || bounds_.size.z == 0) {
            bounds_ = {cell, {1, 1, 1}};
        } else if (!bounds_.contains(cell)) {
            Vec3i lo{std::min(bounds_.position.x, cell.x), std::min(bounds_.position.y, cell.y),
                     std::min(bounds_.position.z, cell.z)};
            Vec3i hi = bounds_.max();
            // The upper corner is exclusive: a 1 x 1 box at (0, 0) that gains (2, -1) gets
            // position (0, -1) and size 3 x 2.
            hi = {std::max(hi.x, cell.x + 1), std::max(hi.y, cell.y + 1), std::max(hi.z, cell.z + 1)};
            bounds_ = {lo, {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}};
        }
    }
    ++version_;
}

TileRef HexTilemap::getTile(Vec3i cell) const {
    auto it = tiles_.find(cell);
    return it == tiles_.end() ? nullptr : it->second;
}

void HexTilemap::compressBounds() {
    if (tiles_.empty()) {
        bounds_ = {};
        return;
    }
    Vec3i lo{INT_MAX, INT_MAX, INT_MAX}, hi{INT_MIN, INT_MIN, INT_MIN};
    for (auto& [c, t] : tiles_) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    bounds_ = {lo, {hi.x - lo.x + 1, hi.y - lo.y + 1, hi.z - lo.z + 1}};
}

std::vector<TileRef> HexTilemap::getTilesBlock(BoundsInt box) const {
    std::vector<TileRef> out;
    if (box.size.x <= 0 || box.size.y <= 0 || box.size.z <= 0) return out;
    out.reserve(static_cast<std::size_t>(box.size.x) * box.size.y * box.size.z);
    for (int z = 0; z < box.size.z; ++z)
        for (int y = 0; y < box.size.y; ++y)
            for (int x = 0; x < box.size.x; ++x)
                out.push_back(getTile({box.position.x + x, box.position.y + y, box.position.z + z}));
    return out;
}

Vec3 HexTilemap::cellToWorld(Vec3i cell) const {
    static const HexGridLayout kDefault;
    const HexGridLayout* l = layout();
    return transform().transformPoint((l ? *l : kDefault).cellCenterLocal(cell));
}

Vec3i HexTilemap::worldToCell(Vec3 world) const {
    static const HexGridLayout kDefault;
    // Looked up on each call, so a new parent or a changed cellSize takes effect at once.
    const HexGridLayout* l = layout();
    return (l ? *l : kDefault).localToCell(transform().inverseTransformPoint(world));
}

void HexTilemap::setCellDrawOffset(Vec3i cell, Vec2 offset) {
    if (offset.x == 0.f && offset.y == 0.f)
        drawOffsets_.erase(cell);
    else
        drawOffsets_[cell] = offset;
}

Vec2 HexTilemap::cellDrawOffset(Vec3i cell) const {
    auto it = drawOffsets_.find(cell);
    return it == drawOffsets_.end() ? Vec2{} : it->second;
}

}  // namespace hx
