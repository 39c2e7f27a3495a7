#pragma once
// What the player sees of one hexagonal block of a puzzle's grid: its place in the world, the growth and
// death previews it shows and its portal marker. What the block holds lives in the grid's RotBoard; the
// grid's view calls the block after each tick to show what the board's events say.

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "simulation/rot_board.h"

namespace hexheal {

class TileBlockManagerCls;
class PreviewAbs;

class TileBlockCls {
public:
    TileBlockCls() = default;
    TileBlockCls(const TileBlockCls&) = delete;
    TileBlockCls& operator=(const TileBlockCls&) = delete;

    // The board's preview events for this block (GrowthWanted, GrowthStopped, DeathWanted, DeathStopped).
    void showPreview(const RotBoard::Event& e, float now);
    // A preview of this block stopped being shown (went back to its pool or was destroyed).
    void previewEnded(const PreviewAbs& p);
    // The leaves and the sound of a plant overrun by rot.
    void showGreenDieEffect();

    int X = 0;
    int Y = 0;
    // The block's cell on the board.
    int Cell = -1;
    TileBlockManagerCls* BlockManager = nullptr;
    hx::Vec3 WorldPosition{};
    hx::Ref<PreviewAbs> PreviewBirth;
    hx::Ref<PreviewAbs> PreviewDeath;
    hx::Ref<hx::GameObject> PortalVisual;

private:
    PreviewAbs* newPreviewBirth(const RotBoard::Event& e, float now);
    PreviewAbs* newPreviewDeath(const RotBoard::Event& e);
    // Where a preview's motion starts: the claimer, or the block itself when the claimer is a portal
    // partner or there is none.
    hx::Vec3 claimerPosition(int claimer) const;
};

}  // namespace hexheal
