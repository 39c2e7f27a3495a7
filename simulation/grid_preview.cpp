/*
 * Builds one hexagonal tile map per brush shape under a holder and repaints it to show whether a
 * drop is possible. buildGridPreviews paints the cells and registers the previews by shape; the
 * holder's onStart then runs Init on those it finds, which reads the painted cells back from the
 * map. ChangeDropState depends on the bounds stored there, so Init has to come first.
 */
#include "simulation/grid_preview.h"

#include "platform/game_object.h"
#include "platform/sprite_renderer.h"
#include "simulation/cell_catalogue.h"

namespace hexheal {

void GridPreviewCls::Init() {
    if (Arrow) Arrow->setActive(false);
    tileMap_ = gameObject().getComponentInChildren<hx::HexTilemap>(true);
    grid_ = gameObject().getComponent<hx::HexGridLayout>();
    // With no tile map, bounds and the cell lists keep their earlier values, and ChangeDropState
    // only stores its flag.
    if (!tileMap_) return;
    tileMap_->compressBounds();
    bounds = tileMap_->cellBounds();
    allTiles = tileMap_->getTilesBlock(bounds);
    AllTilesPositions.clear();
    // The upper corner is exclusive: lo.x = -1 and hi.x = 2 scan columns -1, 0 and 1.
    const hx::Vec3i lo = bounds.position, hi = bounds.max();
    for (int x = lo.x; x < hi.x; ++x)
        for (int y = lo.y; y < hi.y; ++y)
            if (tileMap_->hasTile({x, y, 0})) AllTilesPositions.push_back({x, y});
}

void GridPreviewCls::ChangeDropState(bool possible) {
    currentPossibleState = possible;
    if (!tileMap_) return;
    const hx::Vec3i lo = bounds.position, hi = bounds.max();
    // The bounds form a box around the shape, so the hasTile test keeps its empty corners from
    // being painted in.
    for (int x = lo.x; x < hi.x; ++x)
        for (int y = lo.y; y < hi.y; ++y)
            if (tileMap_->hasTile({x, y, 0}))
                tileMap_->setTile({x, y, 0}, possible ? DropPossibleTile : DropNotPossibleTile);
}

void GridPreviewParentCls::onStart() {
    GridPreviews = gameObject().getComponentsInChildren<GridPreviewCls>(true);
    for (GridPreviewCls* p : GridPreviews) p->Init();
    DisableAll();
    started_ = true;
}

void GridPreviewParentCls::DisableAll() {
    for (GridPreviewCls* p : GridPreviews) {
        if (!p->gameObject().activeSelf()) continue;
        // Repainted before hiding, so a preview shown again starts as not possible.
        p->ChangeDropState(false);
        p->gameObject().setActive(false);
    }
}

GridPreviewCls* GridPreviewParentCls::preview(AllGridPreviewNames shape) const {
    if (!started_) return nullptr;
    auto it = PreviewsByShape.find(shape);
    return it == PreviewsByShape.end() ? nullptr : it->second;
}

hx::GameObject& makeBrushArrow(hx::GameObject& preview) {
    hx::GameObject& arrow = hx::GameObject::create("Arrow", &preview);
    arrow.transform().setLocalPosition({0.f, 1.05f, 0.f});
    auto& s = arrow.addComponent<hx::SpriteRenderer>();
    s.sprite = "icons/HintArrow";
    s.size = {0.9f, 0.9f};
    s.sortingOrder = 47;  // over the preview's cells and the hint markers
    arrow.setActive(false);
    return arrow;
}

void buildGridPreviews(hx::GameObject& holder, const BrushShapeTable& shapes, const CellCatalogue& art) {
    auto* previews = holder.getComponent<GridPreviewParentCls>();
    for (AllGridPreviewNames shape : kAllGridPreviewNames) {
        auto it = shapes.find(shape);
        // A shape missing from the table gets no object and no map entry, which is why preview()
        // returns null for it.
        if (it == shapes.end()) continue;
        hx::GameObject& obj = hx::GameObject::create(std::string(gridPreviewName(shape)), &holder);
        obj.addComponent<hx::HexGridLayout>();
        auto& preview = obj.addComponent<GridPreviewCls>();
        preview.DropPossibleTile = art.GridPreviewDropossibleColor;
        preview.DropNotPossibleTile = art.GridPreviewDropNotPossibleColor;
        hx::GameObject& tiles = hx::GameObject::create("Tiles", &obj);
        auto& map = tiles.addComponent<hx::HexTilemap>();
        for (hx::Vec2i c : it->second) map.setTile({c.x, c.y, 0}, art.GridPreviewDropossibleColor);
        preview.Arrow = &makeBrushArrow(obj);
        if (previews) previews->PreviewsByShape[shape] = &preview;
    }
}

}  // namespace hexheal
