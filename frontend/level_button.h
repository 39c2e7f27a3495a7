#pragma once
// A hexagonal level button of the level-select screen: a world-space sprite showing the puzzle's
// number (or a custom label), a lock while the puzzle is closed, up to three plant icons for the best
// win rating, and a hidden-block icon, tinted once the block was found. A tap on an open puzzle starts
// it; a press that turns into a swipe of the page does not. A tap on a closed puzzle shakes the button,
// sounds the refusal and tells why (OnLockedTap).

#include <cstdint>
#include <functional>
#include <string>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/material.h"
#include "platform/math.h"

namespace hx {
class GameObject;
class SpriteRenderer;
class TextLabel;
}  // namespace hx

namespace hexheal {

class LevelHost;

class LevelButtonCls : public hx::Component {
public:
    LevelHost* GameManager = nullptr;  // given by the level-select screen's builder
    hx::SpriteRenderer* sp = nullptr;
    hx::MaterialRef originalMaterial;
    hx::MaterialRef DisabledMaterial = hx::makeDisabledMaterial();
    std::int32_t GreenCount = 0;
    bool IsEnabled = false;
    std::int32_t LevelNumber = 0;
    std::string CustomLevelName;
    hx::GameObject* Glow = nullptr;
    hx::TextLabel* textBox = nullptr;
    hx::MaterialRef DisabledGreenMaterial = hx::makeDisabledMaterial("PlantNotEarned");
    hx::MaterialRef originalGreenMaterial = hx::defaultSpriteMaterial();
    hx::SpriteRenderer* Green1 = nullptr;
    hx::SpriteRenderer* Green2 = nullptr;
    hx::SpriteRenderer* Green3 = nullptr;
    hx::SpriteRenderer* backgroud_ = nullptr;
    hx::GameObject* LockIcon = nullptr;
    hx::SpriteRenderer* HiddenBlockSprite = nullptr;
    bool HasHiddenBlock = false;
    bool HiddenBlockFound = false;
    hx::Color HiddenBlockFoundColor = hx::Color::rgb(0xffd54f);
    hx::Color HiddenBlockNotFoundColor{0.45f, 0.47f, 0.5f, 0.8f};
    float startTime = 0.f;
    std::int32_t RunEveryXFrame = 15;
    std::int32_t frameCounter = 100;
    float lasttimeRatewindowWasOpen = 0.f;
    float xPosWhenTouched = 0.f;
    float maxPositionDiff = 0.f;
    // The answer to a tap on a closed puzzle: the refusal sound, and what the screen says about it.
    hx::ClipRef RefusedClip;
    std::function<void(LevelButtonCls&)> OnLockedTap;

    void Init();
    void SetColors();
    void Enable();
    void Disable();
    bool IsItEnabled() const { return IsEnabled; }
    void OpenLevel();
    // The label shown and passed on when the puzzle starts.
    std::string Label() const;

    void update() override;
    void onPointerDown(const hx::PointerEvent& e) override;
    void onPointerDrag(const hx::PointerEvent& e) override;
    void onPointerUp(const hx::PointerEvent& e) override;
    void onPointerExit(const hx::PointerEvent& e) override;

private:
    void TrackMove();
    void AnswerLockedTap();
    float restX() const;
};

}  // namespace hexheal
