#pragma once
// Hexagonal tile maps: pointy-top hexagons in rows, every odd row offset half a cell toward +x, so the
// cells of an odd row y touch columns x and x + 1 of the rows above and below, and those of an even row
// touch columns x - 1 and x.
//
// A HexGridLayout (on the same object or a parent) gives the cell size: the centre of cell (x, y) is
// ((x + 0.5 * (y mod 2)) * size.x, y * size.y) in the tile map object's space. The default size makes
// regular hexagons whose neighbouring centres lie 1 world unit apart.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace hx {

struct Tile {
    std::string name;
    Color color = Color::white();
    std::string sprite;  // a sprite by name, drawn by the presentation layer
};
using TileRef = std::shared_ptr<const Tile>;

class HexGridLayout : public Component {
public:
    static constexpr float kRowStep = 0.8660254037844386f;  // sqrt(3) / 2
    Vec2 cellSize{1.f, kRowStep};

    // Cell centre in layout space, and the cell whose hexagon holds a layout-space point.
    Vec3 cellCenterLocal(Vec3i cell) const;
    Vec3i localToCell(Vec3 local) const;
};

class HexTilemap : public Component {
public:
    HexTilemap() : Component(Kind::Tilemap) {}
    void setTile(Vec3i cell, TileRef tile);
    TileRef getTile(Vec3i cell) const;
    bool hasTile(Vec3i cell) const { return tiles_.count(cell) != 0; }
    const std::unordered_map<Vec3i, TileRef>& tiles() const { return tiles_; }

    // Shrinks the bounds to the painted cells (empty bounds when nothing is painted).
    void compressBounds();
    // The bounds: every painted cell lies inside; only compressBounds makes them tight.
    BoundsInt cellBounds() const { return bounds_; }
    // The tiles inside a box, x fastest, then y, then z; unpainted cells are null.
    std::vector<TileRef> getTilesBlock(BoundsInt box) const;

    // In this engine the cell-to-world mapping gives the cell centre, so both calls agree.
    Vec3 cellToWorld(Vec3i cell) const;
    Vec3 getCellCenterWorld(Vec3i cell) const { return cellToWorld(cell); }
    // Exact hexagon picking: the cell whose hexagon contains the point.
    Vec3i worldToCell(Vec3 world) const;

    // A cell drawn away from its place (a shake), in the tile map's own units; nothing is picked or
    // stored differently. A zero offset puts the cell back.
    void setCellDrawOffset(Vec3i cell, Vec2 offset);
    Vec2 cellDrawOffset(Vec3i cell) const;
    bool hasCellDrawOffsets() const { return !drawOffsets_.empty(); }

    // Tells the drawing layer to redraw every tile.
    void refreshAllTiles() { ++version_; }
    std::uint64_t version() const { return version_; }

    const HexGridLayout* layout() const;

private:
    std::unordered_map<Vec3i, TileRef> tiles_;
    std::unordered_map<Vec3i, Vec2> drawOffsets_;
    BoundsInt bounds_{};
    std::uint64_t version_ = 0;
};

}  // namespace hx
