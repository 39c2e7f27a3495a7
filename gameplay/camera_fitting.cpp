/*
 * Zooms and centres an orthographic camera so that a hex grid fits the screen with a margin, a
 * button frame below and a name label above. It fits twice: the first fit, to the bare grid, gives
 * the scale at which the two pixel heights become world units, and the second includes them and
 * the margins.
 */
#include "gameplay/camera_fitting.h"

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"

namespace hexheal {

CameraFit fitCameraToGrid(hx::Camera& camera, const hx::HexTilemap& map, int cols, int rows, float buttonFrameHeight,
                          float nameLabelHeight) {
    const hx::Vec2 screen = hx::Engine::current().screenSize();
    auto world = [&](float x, float y) { return camera.screenToWorld({x, y}); };
    auto extent = [&] { return (world(screen.x, screen.y) - world(0.f, 0.f)).xy(); };

    // A fixed starting view makes the result independent of the camera's earlier state; an empty
    // grid keeps this view.
    camera.orthographicSize = 100.f;
    camera.transform().setPosition({0.f, 0.f, -10.f});
    if (cols < 1 || rows < 1) return {camera.orthographicSize, 0.f, 0.f};

    const hx::Vec2 p0 = map.getCellCenterWorld({0, 0, 0}).xy();
    const hx::Vec2 p1 = map.getCellCenterWorld({cols - 1, rows - 1, 0}).xy();
    hx::Vec2 size = p1 - p0;
    float cw = size.x / static_cast<float>(cols);
    if (rows % 2 == 1) {
        // The last row is not shifted, yet the rows above it are: measure half a column wider.
        size = hx::Vec2{p1.x + cw * 0.5f, p1.y} - p0;
        cw = size.x / static_cast<float>(cols);
    }
    float W = size.x, H = size.y;
    // One column or one row has no extent of its own: measure it as one cell.
    if (!(W > 0.f)) W = 1.f;
    if (!(cw > 0.f)) cw = W / static_cast<float>(cols);
    if (!(H > 0.f)) H = cw;

    const float aspect = camera.aspect();
    const hx::Vec2 e1 = extent();
    // The tighter direction decides. For W 8, H 10 and aspect 0.5 the width does: size 8, a view
    // of 8 x 16.
    camera.orthographicSize = (e1.x / W > e1.y / H) ? H * 0.5f : W * 0.5f / aspect;

    const hx::Vec2 e2 = extent();
    // Frame and label heights refer to a screen 800 pixels wide, so on 1600 pixels they count
    // double.
    const float k = screen.x / 800.f;
    const float I = (world(0.f, k * buttonFrameHeight) - world(0.f, 0.f)).y;
    const float Q = (world(0.f, k * nameLabelHeight) - world(0.f, 0.f)).y;

    const float totalW = W + 3.f * cw;
    const float totalH = H + 3.5f * cw + I + Q;
    camera.orthographicSize = (e2.x / totalW > e2.y / totalH) ? totalH * 0.5f : totalW * 0.5f / aspect;
    // The centre is measured from the world origin, where the first cell is expected. The frame's
    // height lowers the camera, freeing room at the bottom, and the label's raises it.
    const CameraFit fit{camera.orthographicSize, W * 0.5f, (H - 0.5f * cw - I + Q) * 0.5f};
    camera.transform().setPosition({fit.x, fit.y, -10.f});
    return fit;
}

}  // namespace hexheal
