/*
 * Tells the grid once that a resting preview stopped, clearing the link before the call.
 */
#include "simulation/preview_abs.h"

#include "simulation/tile_block_manager.h"

namespace hexheal {

void PreviewAbs::onDisable() {
    if (!RestingGrid.everSet()) return;
    TileBlockManagerCls* grid = RestingGrid.get();
    RestingGrid.reset();
    if (grid) grid->previewStopped(RestingX, RestingY);
}

}  // namespace hexheal
