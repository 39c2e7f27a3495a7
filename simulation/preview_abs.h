#pragma once
// The part of a growth or death preview that blocks look at: the growth preview (PreviewBirthCls) and the
// death preview (PreviewDeathCls) derive from it, and the preview pool (PoolCls) keeps them.

#include "platform/component.h"
#include "platform/math.h"
#include "simulation/cell.h"
#include "simulation/preview_life.h"

namespace hx {
class SpriteRenderer;
}

namespace hexheal {

class GameManagerBase;

class PreviewAbs : public hx::Component {
public:
    virtual void Init() = 0;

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
};

}  // namespace hexheal
