/*
 * Reports a preview's end to its grid once, clearing Grid before previewEnded is called.
 */
#include "simulation/preview_abs.h"

#include "simulation/tile_block_manager.h"

namespace hexheal {

void PreviewAbs::onDisable() {
    if (!Grid.everSet()) return;
    TileBlockManagerCls* grid = Grid.get();
    Grid.reset();
    if (grid) grid->previewEnded(Cell, *this);
}

}  // namespace hexheal
