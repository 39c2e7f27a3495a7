#pragma once
// A short side-to-side shake of one cell of a tile map: the answer to a press the puzzle refuses (a drop
// on a plant, a stone, the bare ground or a healing cell, a drop with none left, a crystal brush where it
// cannot go). It runs on real time, since a refusal while the clock stands still (placing crystals, a
// hint's pause) must show too, moves only the drawing of the cell, and removes itself when done.

#include "platform/component.h"
#include "platform/hex_tilemap.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace hexheal {

class CellShakeCls : public hx::Component {
public:
    static constexpr float kDuration = 0.35f;   // seconds
    static constexpr float kAmplitude = 0.14f;  // of a cell's width, at the start
    static constexpr float kFrequency = 11.f;   // swings a second

    // Starts a shake of `cell` on an object below the tile map's, moved aside at once.
    static CellShakeCls& Shake(hx::HexTilemap& map, hx::Vec3i cell);

    // The cell's sideways offset `t` seconds into the shake (0 from kDuration on).
    static float OffsetAt(float t);

    void update() override;
    void onDestroy() override;

private:
    hx::Ref<hx::HexTilemap> map_;
    hx::Vec3i cell_{};
    float elapsed_ = 0.f;
};

}  // namespace hexheal
