#pragma once
// The win window: a short timeline on the game clock lights the hidden-block icon (when the puzzle has
// one and it is found), then up to three plant icons one after the other, then the perfect icon when all
// plants were saved, with a burst and a clip at each. Its buttons go back to level select, start the
// next open puzzle of the world (shown only when there is one) or play the puzzle again. It lives in the world, over
// the puzzle, and fills the screen along its tighter side.

#include <vector>

#include "platform/component.h"
#include "platform/object_template.h"

namespace hx {
class SpriteRenderer;
}

namespace hexheal {

class GameManagerCls;

class Events_ {
public:
    explicit Events_(float starttime) : StartTime(starttime) {}
    float StartTime = 0.f;
    bool Happened = false;
};

class WonCls : public hx::Component {
public:
    // The window's depth: nearer the camera than the puzzle (which stands at 0), so presses on the window
    // never reach the grid beneath it.
    static constexpr float kInFrontOfThePuzzle = -1.f;

    void SetStuff(int greencount, bool hasHiddenBlock_, bool HiddenBlockFound_, bool justFoundHiddenBlock_);
    void onEnable() override;
    void update() override;

    hx::ObjectTemplate YouWonEffect;
    hx::ObjectTemplate YouWonPerfectEffect;
    hx::ObjectTemplate YouWonHiddenBlockEffect;
    hx::SpriteRenderer* Plant1 = nullptr;
    hx::SpriteRenderer* Plant2 = nullptr;
    hx::SpriteRenderer* Plant3 = nullptr;
    hx::SpriteRenderer* Perfect = nullptr;
    hx::SpriteRenderer* Frame = nullptr;
    hx::SpriteRenderer* HiddenBlock = nullptr;
    hx::GameObject* NextButton = nullptr;  // shown only while there is a next puzzle to start
    GameManagerCls* GameManager = nullptr;
    std::vector<Events_> ev;
    float startTime = 0.f;
    bool happend = false;
    int greenCount = 0;
    bool hasHiddenBlock = false;
    bool HiddenBlockFound = false;
    bool justFoundHiddenBlock = false;

private:
    void fitFrame();
    void timeline();
    void burst(const hx::ObjectTemplate& effect, hx::SpriteRenderer* at);
    void clip(const char* name);
};

// The window's continue button: back to level select.
class WonContinueButtonCls : public hx::Component {
public:
    GameManagerCls* GameManager = nullptr;
    void onPointerDown(const hx::PointerEvent& e) override;
};

// The window's next button: the next open puzzle of the same world starts.
class WonNextButtonCls : public hx::Component {
public:
    GameManagerCls* GameManager = nullptr;
    void onPointerDown(const hx::PointerEvent& e) override;
};

// The window's play-again button: the puzzle starts again.
class WonPlayAgainButtonCls : public hx::Component {
public:
    GameManagerCls* GameManager = nullptr;
    void onPointerDown(const hx::PointerEvent& e) override;
};

}  // namespace hexheal
