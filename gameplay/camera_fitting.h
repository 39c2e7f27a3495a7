#pragma once
// Camera fitting for a puzzle: the orthographic main camera is placed and sized so that the whole grid,
// a margin of one and a half columns on each side, the button frame below and the name label above fit
// the screen whatever its proportions. Heights are interface units of a layout 800 units wide.

namespace hx {
class Camera;
class HexTilemap;
}  // namespace hx

namespace hexheal {

struct CameraFit {
    float orthographicSize = 0.f;
    float x = 0.f;
    float y = 0.f;
};

// Fits `camera` (its size and position) to the grid of `cols` x `rows` cells of `map`, for the current
// screen. Returns what it set. The result does not depend on the camera's state before the call.
CameraFit fitCameraToGrid(hx::Camera& camera, const hx::HexTilemap& map, int cols, int rows, float buttonFrameHeight,
                          float nameLabelHeight);

}  // namespace hexheal
