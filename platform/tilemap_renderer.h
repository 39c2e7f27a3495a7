#pragma once
// Settings for drawing a hexagonal tile map. A HexTilemap is drawn whether or not its object carries one
// of these; add it to change the order or the look.
//
// Each painted cell is drawn as a hexagon in its tile's colour. When the tile names a picture the content
// manifest knows, that picture (tinted with the tile's colour) is drawn instead; otherwise, when the
// manifest has a picture "tiles/<tile name>", that one. So a map looks right with flat colours before any
// art exists, and takes the art as soon as it is there.

#include "platform/component.h"
#include "platform/math.h"

namespace hx {

class TilemapRenderer : public Component {
public:
    int sortingOrder = 0;
    // Hexagons are drawn this much smaller than their cell, leaving a thin seam of background.
    float tileScale = 0.94f;
    // Multiplied with every tile's colour (fading a whole map).
    Color color = Color::white();
};

}  // namespace hx
