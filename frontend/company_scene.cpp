#include "frontend/company_scene.h"

#include "frontend/screen_fitting.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/scene_manager.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"

namespace hexheal {

void CompanySceneCls::update() {
    if (loading_) return;
    // A tap or click on the splash goes on to the menu at once; otherwise the menu comes after the delay.
    if (hx::Time::time() < delaytoGo && !hx::Engine::current().input().pressedThisFrame()) return;
    loading_ = true;
    hx::Engine::current().scenes().loadScene("Menu");
}

void registerSplashScene(hx::Engine& engine) {
    engine.scenes().registerScene("Splash", [] {
        auto& camObject = hx::GameObject::create("Main Camera");
        camObject.transform().setLocalPosition({0.f, 0.f, -10.f});
        auto& camera = camObject.addComponent<hx::Camera>();
        // This is half the visible height, so the camera shows 7.5 world units from top to bottom.
        camera.orthographicSize = 3.75f;
        camera.backgroundColor = hx::Color::black();
        auto& bg = hx::GameObject::create("SplashBackground");
        auto& sr = bg.addComponent<hx::SpriteRenderer>();
        sr.sprite = "SplashBackground";
        sr.sortingOrder = -100;
        bg.addComponent<FitScreenCls>();  // the splash picture carries the maker's logo itself
        hx::GameObject::create("CompanyScene").addComponent<CompanySceneCls>();
    });
}

}  // namespace hexheal
