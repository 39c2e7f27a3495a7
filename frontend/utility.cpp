/*
 * Plays sounds on throwaway objects and measures the screen and the main camera's view for layout
 * code. A sound takes its volume from the saved settings when it starts, falling back to the
 * defaults of a new save. The screen helpers read the engine and camera anew at each call, so
 * their results hold only until the screen or camera changes.
 */
#include "frontend/utility.h"

#include <algorithm>

#include "frontend/die_after_delay.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/sprite_renderer.h"
#include "progression/global_manager.h"

namespace hexheal {

namespace {
float SavedSFXVolume() {
    GlobalManager* gm = GlobalManager::Instance();
    // Before the achievements file is read the volume is that of a new save.
    return gm && gm->AchievmentsSave ? gm->AchievmentsSave->SFXVolume : AchievmentSaveCls{}.SFXVolume;
}
}  // namespace

hx::AudioSource& UtilityCls::PlayClipAndThenKillIt(const hx::ClipRef& c, hx::GameObject* parentObject, bool dieAfterEnd,
                                                   bool onLoop, float playDelay, float volumeCoe, float pitch) {
    hx::GameObject& obj = hx::GameObject::create(c ? c->name : "Sound");
    obj.transform().setPosition({0.f, 0.f, 0.f});
    if (parentObject) {
        obj.setParent(parentObject);
        obj.transform().setPosition({0.f, 0.f, 0.f});  // keep the world position
    }
    auto& die = obj.addComponent<DieAfterDelayCls>();
    // A clip of 2 seconds with a delay of 0.5 lives 2.5 seconds; -1 marks an object that stays.
    // Without a clip only the delay counts, so the silent object still goes away.
    die.LifeTime = dieAfterEnd ? static_cast<float>(c ? c->length : 0.0) + playDelay : -1.f;

    auto& source = obj.addComponent<hx::AudioSource>();
    source.clip = c;
    source.loop = onLoop;
    source.setVolume(SavedSFXVolume() * volumeCoe);
    source.setPitch(pitch);
    if (c)
        source.playDelayed(playDelay);
    else
        hx::Log::warning("A sound was asked for without a clip; nothing plays");
    // With dieAfterEnd the source goes when its object does, so such a reference must not be kept.
    return source;
}

float UtilityCls::GetScreenAspectRatio() {
    hx::Vec2 s = hx::Engine::current().screenSize();
    return s.x > s.y ? s.x / s.y : s.y / s.x;
}

hx::Vec2 UtilityCls::GetCenterOfScreen() {
    hx::Camera* cam = hx::Camera::main();
    if (!cam) return {};
    return cam->viewportToWorld({0.5f, 0.5f}).xy();
}

float UtilityCls::GetResizeCoeWithoutLosingAspectRatio(hx::Vec2 current, hx::Vec2 target) {
    // For 2 x 4 into 3 x 5 the ratios are 0.5 and 0.25; the smaller wins, giving 2.5 x 5. The
    // result is negative when the size must shrink, and both current sides must be nonzero.
    return std::min((target.x - current.x) / current.x, (target.y - current.y) / current.y);
}

void UtilityCls::ResizeSpriteToScreen(hx::SpriteRenderer* sr, hx::Transform& t) {
    if (!sr) return;
    hx::Camera* cam = hx::Camera::main();
    if (!cam) return;
    // The bounds include the present scale, so it is reset before measuring; otherwise a second
    // call would work from an already stretched size.
    t.setLocalScale({1.f, 1.f, 1.f});
    hx::Vec3 size = sr->bounds().size;
    hx::Vec2 screen = hx::Engine::current().screenSize();
    float worldHeight = 2.f * cam->orthographicSize;
    float worldWidth = worldHeight / screen.y * screen.x;
    t.setLocalScale({worldWidth / size.x, worldHeight / size.y, 1.f});
}

}  // namespace hexheal
