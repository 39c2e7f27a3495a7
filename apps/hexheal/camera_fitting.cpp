/*
 * Sizes and places the camera by measuring through the camera itself. The order matters, because
 * screenToWorld depends on the current size: a fixed start, a first fit to the bare grid, then the
 * frame and label heights measured at that size, then the final fit.
 */
#include "apps/hexheal/camera_fitting.h"

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"

namespace hexheal {

void fitCameraToPuzzle(hx::Camera& camera, const hx::HexTilemap& map, int cols, int rows, float buttonFrameHeight,
                       float nameLabelHeight) {
    if (cols < 1 || rows < 1) return;
    const hx::Vec2 screen = hx::Engine::current().screenSize();
    auto world = [&](float x, float y) { return camera.screenToWorld({x, y}); };
    auto extent = [&] {
        hx::Vec3 e = world(screen.x, screen.y) - world(0.f, 0.f);
        return hx::Vec2{e.x, e.y};
    };

    camera.orthographicSize = 100.f;
    camera.transform().setPosition({0.f, 0.f, -10.f});

    const hx::Vec3 p0 = map.getCellCenterWorld({0, 0, 0});
    const hx::Vec3 p1 = map.getCellCenterWorld({cols - 1, rows - 1, 0});
    float W = p1.x - p0.x, H = p1.y - p0.y;
    float cw = W / static_cast<float>(cols);
    if (rows % 2 == 1) {
        W = p1.x + cw * 0.5f - p0.x;
        H = p1.y - p0.y;
        cw = W / static_cast<float>(cols);
    }
    // A single cell (or row) has no extent of its own: measure it as one cell.
    if (W <= 0.f) W = 1.f;
    if (H <= 0.f) H = cw > 0.f ? cw : 1.f;
    if (cw <= 0.f) cw = 1.f;

    const float aspect = camera.aspect();
    hx::Vec2 e1 = extent();
    // The tighter direction decides. With W and H both 10 and an aspect of 0.5, width is tighter:
    // the size becomes 10, showing 10 by 20 units.
    camera.orthographicSize = (e1.x / W > e1.y / H) ? H * 0.5f : W * 0.5f / aspect;

    hx::Vec2 e2 = extent();
    const float k = screen.x / 800.f;
    const float I = (world(0.f, k * buttonFrameHeight) - world(0.f, 0.f)).y;
    const float Q = (world(0.f, k * nameLabelHeight) - world(0.f, 0.f)).y;

    const float totalW = W + 3.f * cw;
    const float totalH = H + 3.5f * cw + I + Q;
    camera.orthographicSize = (e2.x / totalW > e2.y / totalH) ? totalH * 0.5f : totalW * 0.5f / aspect;
    // A taller button frame lowers the camera, which lifts the grid on screen; a taller label does
    // the reverse.
    camera.transform().setPosition({W * 0.5f, (H - 0.5f * cw - I + Q) * 0.5f, -10.f});
}

}  // namespace hexheal
