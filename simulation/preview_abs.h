#pragma once
// The part of a growth or death preview that blocks look at: the growth preview (PreviewBirthCls) and the
// death preview (PreviewDeathCls) derive from it, and the preview pool (PoolCls) keeps them.

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "simulation/cell.h"
#include "simulation/preview_life.h"

namespace hx {
class SpriteRenderer;
}

namespace hexheal {

class GameManagerBase;
class TileBlockManagerCls;

class PreviewAbs : public hx::Component {
public:
    virtual void Init() = 0;
    // Tells the grid that took it that it stopped being shown (its life ended, it ended early, its pool
    // took it back or it was destroyed).
    void onDisable() override;

    float LifeTime = 0.f;
    float startTime = 0.f;
    PreviewLife life;  // the motion's share of the life so far
    hx::Vec3 DecreasedStartScale{};
    hx::Vec3 scaleDif{};
    hx::SpriteRenderer* sp = nullptr;
    bool PreMatureDeath = false;
    CellPtr CellToBe;
    GameManagerBase* GameManager = nullptr;
    hx::Vec3 PositionOfBlockThatGotThisBlockInfected{};
    hx::Vec3 positionDif{};
    int GridX = 0;
    int GridY = 0;
    SpriteRef Sprite_;
    float decreasedScaleCoe = 0.2f;
    hx::Color Color_;
    hx::Vec3 StartScale{};
    // The grid and board cell of the block that took it from the pool last.
    hx::Ref<TileBlockManagerCls> Grid;
    int Cell = -1;
};

}  // namespace hexheal
