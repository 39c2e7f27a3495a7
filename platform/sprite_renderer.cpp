/*
 * Works out the rectangle a sprite covers and supplies its materials. The size comes from
 * localSize, worldCorners carries the four corners through the transform, and bounds encloses
 * them.
 */
#include "platform/sprite_renderer.h"

#include <algorithm>

#include "platform/content_manifest.h"
#include "platform/game_object.h"

namespace hx {

const MaterialRef& defaultSpriteMaterial() {
    static const MaterialRef material = std::make_shared<Material>(Material{"Sprites-Default", Color::white(), false});
    return material;
}

MaterialRef makeDisabledMaterial(std::string name) {
    return std::make_shared<Material>(Material{std::move(name), Color{0.55f, 0.55f, 0.55f, 1.f}, true});
}

Vec2 SpriteRenderer::localSize() const {
    // One non-zero component is enough: (2, 0) is returned as it stands, a rectangle without
    // height.
    if (size.x != 0.f || size.y != 0.f) return size;
    if (const SpriteInfo* info = ContentManifest::shared().sprite(sprite); info && info->pixelSize.x > 0.f)
        return info->worldSize();
    return {1.f, 1.f};
}

void SpriteRenderer::worldCorners(Vec3 out[4]) const {
    Vec2 h = localSize() * 0.5f;
    const Vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    for (int i = 0; i < 4; ++i) out[i] = transform().transformPoint(Vec3(local[i]));
}

Bounds SpriteRenderer::bounds() const {
    Vec3 c[4];
    worldCorners(c);
    // Starting from a corner, not zero, keeps the origin out of the box; a unit square turned 45
    // degrees measures about 1.41 across.
    Vec3 lo = c[0], hi = c[0];
    for (int i = 1; i < 4; ++i) {
        lo = {std::min(lo.x, c[i].x), std::min(lo.y, c[i].y), std::min(lo.z, c[i].z)};
        hi = {std::max(hi.x, c[i].x), std::max(hi.y, c[i].y), std::max(hi.z, c[i].z)};
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

}  // namespace hx
