#pragma once
// The wave preview: a wave still to come shows a growing picture of its kind on its start block, with the
// whole seconds left written beside it. Made by the puzzle when it starts, destroyed at the end of its life.

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "simulation/cell.h"
#include "simulation/preview_life.h"

namespace hx {
class SpriteRenderer;
class TextLabel;
}  // namespace hx

namespace hexheal {

class GameManagerBase;

class PreviewBirthForWavesCls : public hx::Component {
public:
    void init();
    void update() override;

    // The countdown text for `remaining` seconds: the nearest whole number (halves to even), or nothing
    // under a quarter of a second.
    static std::string countdownText(float remaining);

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
    hx::TextLabel* TimerText = nullptr;  // authored: the label below the preview
    hx::Vec3 originalPositionOfTheBlock{};
    SpriteRef Sprite_;
};

}  // namespace hexheal
