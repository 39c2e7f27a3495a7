#pragma once
// The part of a growth or death preview that blocks look at. The previews themselves and their pool
// are built on top of this (not built yet: growth and death previews and their pool).

#include "platform/component.h"
#include "platform/math.h"
#include "simulation/cell.h"

namespace hexheal {

class GameManagerBase;

class PreviewAbs : public hx::Component {
public:
    virtual void Init() = 0;

    float LifeTime = 0.f;
    float startTime = 0.f;
    hx::Vec3 DecreasedStartScale{};
    hx::Vec3 scaleDif{};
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
