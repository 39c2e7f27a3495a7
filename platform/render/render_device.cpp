/*
 * Builds a nine-slice picture as a 4 by 4 grid of shared corners and sends its nine cells to
 * drawTriangles in one call.
 */
#include "platform/render/render_device.h"

#include <vector>

namespace hx {

void RenderDevice::drawNineSlice(TextureId texture, const NineSlice& s, Color color) {
    const Vec2 texSize = textureSize(texture);
    if (texSize.x <= 0.f || texSize.y <= 0.f) return;
    const Vec2 max = s.min + s.size;
    const float xs[4] = {s.min.x, s.min.x + s.insets[0], max.x - s.insets[2], max.x};
    const float ys[4] = {s.min.y, s.min.y + s.insets[3], max.y - s.insets[1], max.y};  // bottom to top
    const float us[4] = {0.f, s.pictureInsets[0] / texSize.x, 1.f - s.pictureInsets[2] / texSize.x, 1.f};
    // Texture v runs down while y runs up, so the bottom row takes v = 1.
    const float vs[4] = {1.f, 1.f - s.pictureInsets[3] / texSize.y, s.pictureInsets[1] / texSize.y, 0.f};
    std::vector<RenderVertex> v;
    std::vector<int> idx;
    v.reserve(16);
    idx.reserve(54);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) v.push_back({{xs[i], ys[j]}, color, {us[i], vs[j]}});
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // For the middle cell a = 5, giving triangles 5, 6, 10 and 5, 10, 9.
            int a = j * 4 + i;
            for (int d : {a, a + 1, a + 5, a, a + 5, a + 4}) idx.push_back(d);
        }
    drawTriangles(texture, BlendMode::Alpha, v, idx);
}

}  // namespace hx
