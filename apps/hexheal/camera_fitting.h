#pragma once
// Places the main camera so that a puzzle's whole grid, a margin of one and a half columns on each side,
// the button frame below and the name label above fit the screen, whatever its proportions.
// Heights of the frame and the label are interface units of a layout 800 units wide.

namespace hx {
class Camera;
class HexTilemap;
}  // namespace hx

namespace hexheal {

void fitCameraToPuzzle(hx::Camera& camera, const hx::HexTilemap& map, int cols, int rows, float buttonFrameHeight,
                       float nameLabelHeight);

}  // namespace hexheal
