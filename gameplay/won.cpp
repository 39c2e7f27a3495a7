/*
 * Runs the win window from a result handed over once. SetStuff dims the icons, stores the result
 * and the start time, and rebuilds the list of timed events. Each update then fits the frame to
 * the screen and fires the events that have come due, lighting icons and starting bursts and
 * clips. Until SetStuff has run the list is empty and the timeline does nothing; calling it again
 * restarts the show.
 */
#include "gameplay/won.h"

#include <algorithm>

#include "frontend/utility.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_abs.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"

namespace hexheal {

namespace {
constexpr hx::Color kDimmed{1.f, 1.f, 1.f, 0.3f};
void opaque(hx::SpriteRenderer* s) {
    if (s) s->color = hx::Color::white();
}
}  // namespace

void WonCls::SetStuff(int greencount, bool hasHiddenBlock_, bool HiddenBlockFound_, bool justFoundHiddenBlock_) {
    for (hx::SpriteRenderer* s : {Plant1, Plant2, Plant3, Perfect, HiddenBlock})
        if (s) s->color = kDimmed;
    if (HiddenBlock) HiddenBlock->gameObject().setActive(hasHiddenBlock_);
    hasHiddenBlock = hasHiddenBlock_;
    HiddenBlockFound = HiddenBlockFound_;
    justFoundHiddenBlock = justFoundHiddenBlock_;
    startTime = hx::Time::time();
    happend = false;
    greenCount = greencount;
    ev.clear();
    // The timeline addresses these by index: 0 is the hidden block, 1 and 2 the first plant's
    // burst and lighting, 3 and 4 the second's, 5 and 6 the third's, 7 the perfect icon. Order and
    // count must match there.
    for (float t : {0.5f, 1.5f, 2.f, 2.5f, 3.f, 3.5f, 4.f, 4.6f}) ev.emplace_back(t);
    float delay = 1.f;
    if (!(hasHiddenBlock && HiddenBlockFound && justFoundHiddenBlock)) {
        // With no newly found block to celebrate, everything moves up a second: the first plant
        // bursts at 0.5 s instead of 1.5. Event 0 lands at -0.5, so a block found earlier lights
        // on the first update.
        for (Events_& e : ev) e.StartTime -= 1.f;
        delay = 0.f;
    }
    if (GameManager) {
        LevelAbs* level = GameManager->currentLevel();
        GameManager->PlayClipAndThenKillIt("WinClip", level ? &level->gameObject() : nullptr, true, false, delay, 1.f,
                                           1.f);
    }
}

void WonCls::onEnable() {
    // In front of the puzzle (nearer the camera than its grid), so the window's colliders take every
    // press on it, whichever collider under it was made last.
    const hx::Vec2 c = UtilityCls::GetCenterOfScreen();
    transform().setPosition({c.x, c.y, kInFrontOfThePuzzle});
}

void WonCls::update() {
    // Fitting comes first so that bursts start from icon positions that already match this frame's
    // scale.
    fitFrame();
    timeline();
}

void WonCls::fitFrame() {
    hx::Camera* cam = hx::Camera::main();
    if (!Frame || !cam) return;
    const hx::Vec3 ls = Frame->transform().localScale();
    const hx::Vec2 local = Frame->localSize();
    const hx::Vec2 frame{local.x * ls.x, local.y * ls.y};
    if (frame.x <= 0.f || frame.y <= 0.f) return;
    const hx::Vec2 s = hx::Engine::current().screenSize();
    const hx::Vec3 screen = cam->screenToWorld(s) - cam->screenToWorld({0.f, 0.f});
    const float f = (screen.x - frame.x) / frame.x;
    const float g = (screen.y - frame.y) / frame.y;
    // f and g are the relative growth that would fill the width and the height; the smaller one
    // keeps the frame on screen. A 5 by 6.25 frame on a 10 by 10 view gives 1 and 0.6, so the
    // scale becomes 1.6 and the frame 8 by 10. The next update finds g at 0 and leaves it there.
    hx::Vec3 scale = ls + ls * std::min(f, g);
    // Depth stays unscaled, so the buttons keep their 0.1 offset in front of the frame's collider
    // at any window size.
    scale.z = 1.f;
    Frame->transform().setLocalScale(scale);
}

void WonCls::burst(const hx::ObjectTemplate& effect, hx::SpriteRenderer* at) {
    if (!effect || !at) return;
    effect.instantiate(at->transform().position(), 0.f, Frame ? &Frame->gameObject() : &gameObject());
}

void WonCls::clip(const char* name) {
    if (!GameManager) return;
    LevelAbs* level = GameManager->currentLevel();
    GameManager->PlayClipAndThenKillIt(name, level ? &level->gameObject() : nullptr, true, false, 0.f, 1.f, 1.f);
}

void WonCls::timeline() {
    const float now = hx::Time::time();
    // Marks an event as it reports it due, so each fires at most once per SetStuff. After a long
    // frame several can fire in the same update, in index order.
    auto due = [&](std::size_t i, bool condition) {
        if (i >= ev.size() || ev[i].Happened || !condition || !(now >= startTime + ev[i].StartTime)) return false;
        ev[i].Happened = true;
        return true;
    };
    if (due(0, HiddenBlockFound)) {
        opaque(HiddenBlock);
        if (justFoundHiddenBlock) {
            burst(YouWonHiddenBlockEffect, HiddenBlock);
            clip("LeafExplosion3Clip");
        }
    }
    if (due(1, greenCount >= 1)) {
        burst(YouWonEffect, Plant1);
        clip("LeafExplosion1Clip");
    }
    if (due(2, greenCount >= 1)) {
        opaque(Plant1);
        // The music returns with the last step this result reaches: here for one plant, at event 4
        // for two, at event 7 for three.
        if (greenCount == 1 && GameManager) GameManager->startMusicRestore(1.f);
    }
    if (due(3, greenCount >= 2)) {
        burst(YouWonEffect, Plant2);
        clip("LeafExplosion2Clip");
    }
    if (due(4, greenCount >= 2)) {
        opaque(Plant2);
        if (greenCount == 2 && GameManager) GameManager->startMusicRestore(1.f);
    }
    if (due(5, greenCount >= 3)) {
        burst(YouWonEffect, Plant3);
        clip("LeafExplosion3Clip");
    }
    if (due(6, greenCount >= 3)) opaque(Plant3);
    if (due(7, greenCount >= 3)) {
        opaque(Perfect);
        burst(YouWonPerfectEffect, Perfect);
        clip("PerfectExplosionClip");
        if (GameManager) GameManager->startMusicRestore(1.25f);
    }
}

void WonContinueButtonCls::onPointerDown(const hx::PointerEvent&) {
    if (GameManager) GameManager->ToMenu();
}

void WonNextButtonCls::onPointerDown(const hx::PointerEvent&) {
    if (GameManager) GameManager->NextButton();
}

void WonPlayAgainButtonCls::onPointerDown(const hx::PointerEvent&) {
    if (GameManager) GameManager->ResetButton();
}

}  // namespace hexheal
