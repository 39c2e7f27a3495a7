#pragma once
// The crystal brush previews: each is a small hexagonal tile map painted with one brush shape, shown
// floating above the pointer while the player places a crystal. GridPreviewParentCls holds all eight.

#include <map>
#include <vector>

#include "platform/component.h"
#include "platform/hex_tilemap.h"
#include "simulation/brush_shapes.h"

namespace hexheal {

class CellCatalogue;

class GridPreviewCls : public hx::Component {
public:
    void Init();
    // Repaints every cell of the shape with the possible or the not-possible tile.
    void ChangeDropState(bool possible);

    hx::TileRef DropPossibleTile;
    hx::TileRef DropNotPossibleTile;
    bool currentPossibleState = false;
    // The shape's cells relative to its origin, in the tile map's scan order.
    std::vector<hx::Vec2i> AllTilesPositions;
    hx::HexTilemap* tileMap_ = nullptr;
    hx::HexGridLayout* grid_ = nullptr;
    hx::BoundsInt bounds{};
    std::vector<hx::TileRef> allTiles;
    hx::GameObject* Arrow = nullptr;
};

// The arrow of a brush preview, as a hidden child named "Arrow": it points down onto the preview's origin
// cell from above (a crystal hint shows it over the block where the brush belongs).
hx::GameObject& makeBrushArrow(hx::GameObject& preview);

class GridPreviewParentCls : public hx::Component {
public:
    void onStart() override;
    void DisableAll();
    // The preview of a brush shape; null for a shape the brush table lacks, and until the holder has
    // started (a preview reads its cells then).
    GridPreviewCls* preview(AllGridPreviewNames shape) const;

    std::vector<GridPreviewCls*> GridPreviews;
    // Each shape's preview, as buildGridPreviews made it.
    std::map<AllGridPreviewNames, GridPreviewCls*> PreviewsByShape;

private:
    bool started_ = false;
};

// Builds the eight brush previews under `holder`, each named after its shape and painted from `shapes`, and
// hands them to the holder's GridPreviewParentCls by shape.
void buildGridPreviews(hx::GameObject& holder, const BrushShapeTable& shapes, const CellCatalogue& art);

}  // namespace hexheal
