/*
 * Shakes a cell through a temporary child object that sets the draw offset each frame and destroys
 * itself when time is up.
 */
#include "simulation/cell_shake.h"

#include <cmath>

#include "platform/game_object.h"
#include "platform/time.h"

namespace hexheal {

float CellShakeCls::OffsetAt(float t) {
    // The swing fades linearly: 0.14 at t = 0, and at most 0.07 halfway, at 0.175 s.
    if (t < 0.f || t >= kDuration) return 0.f;
    constexpr float kTwoPi = 6.28318530718f;
    return kAmplitude * std::cos(kTwoPi * kFrequency * t) * (1.f - t / kDuration);
}

CellShakeCls& CellShakeCls::Shake(hx::HexTilemap& map, hx::Vec3i cell) {
    auto& shake = hx::GameObject::create("CellShake", &map.gameObject()).addComponent<CellShakeCls>();
    shake.map_ = &map;
    shake.cell_ = cell;
    // Applied here so the shake shows before the first update.
    map.setCellDrawOffset(cell, {OffsetAt(0.f), 0.f});
    return shake;
}

void CellShakeCls::update() {
    elapsed_ += hx::Time::unscaledDeltaTime();
    hx::HexTilemap* map = map_.get();
    if (map) map->setCellDrawOffset(cell_, {OffsetAt(elapsed_), 0.f});
    if (elapsed_ >= kDuration) hx::destroy(gameObject());
}

void CellShakeCls::onDestroy() {
    // Clears the offset even when the object is destroyed before the shake has ended.
    if (hx::HexTilemap* map = map_.get()) map->setCellDrawOffset(cell_, {});
}

}  // namespace hexheal
