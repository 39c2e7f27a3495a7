#pragma once
// The growth preview: while a block waits for its pending cell, a small picture of the coming kind grows
// on it and slides in from the side of the block that claimed it. It comes from the preview pool and goes
// back there at the end of its life (or at once when told to end early).

#include <string>

#include "simulation/preview_abs.h"

namespace hexheal {

class PreviewBirthCls : public PreviewAbs {
public:
    PreviewBirthCls() { decreasedScaleCoe = 0.2f; }
    void Init() override;
    void update() override;
};

// What the growth preview and the wave preview share when they start: the clock, the picture, the tint,
// the scale change up to `targetScale` and the start a quarter of the way toward the claimer.
struct PreviewStart {
    hx::Vec3 scaleDif;
    hx::Vec3 positionDif;
    hx::Vec3 startPosition;
};
// Component-wise division, as the previews' motion is written.
inline hx::Vec3 divided(hx::Vec3 v, float s) { return {v.x / s, v.y / s, v.z / s}; }

// A cell about to turn shows its coming kind see-through, at this opacity, over the ground it still is:
// unlike the solid tile of that kind, which a drop can heal, it cannot be taken for rot already there.
inline constexpr float kArrivingOpacity = 0.45f;
// The tint of the growth and wave previews of `cell`: its colour, see-through.
inline hx::Color arrivingTint(const CellPtr& cell) {
    hx::Color c = cell ? cell->Color_ : hx::Color::white();
    c.a *= kArrivingOpacity;
    return c;
}

// Shows a preview's picture on its sprite renderer (found once, on the preview or a child, into `sp`):
// `sprite` when the kind has one (the preview is then turned 90 degrees, its picture kept upright), else
// `fallback` (empty: the template's own picture), tinted with `tint`.
void showPreviewPicture(hx::Component& preview, hx::SpriteRenderer*& sp, const SpriteRef& sprite,
                        const std::string& fallback, hx::Color tint);
PreviewStart growthStart(hx::Vec3 currentScale, hx::Vec3 targetScale, hx::Vec3 blockPosition, hx::Vec3 claimerPosition);

}  // namespace hexheal
