/*
 * Shrinks and slides the picture of an ended cell, then gives it back through the controller, or
 * just hides it when there is none. Init reads StartScale, Color_ and the claimer's position, so
 * these must be set first.
 */
#include "simulation/preview_death.h"

#include "platform/game_object.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"
#include "simulation/game_manager_base.h"
#include "simulation/preview_birth.h"

namespace hexheal {

void PreviewDeathCls::Init() {
    startTime = hx::Time::time();
    life.start();
    PreMatureDeath = false;
    showPreviewPicture(*this, sp, Sprite_, std::string(), Color_);
    transform().setLocalScale(StartScale);
    scaleDif = StartScale - StartScale * decreasedScaleCoe;
    const hx::Vec3 P = transform().position();
    // With the block at x = 0 and the claimer at x = 4 this is -2; update's factor of 0.7 makes
    // the whole drift -1.4.
    positionDif = P - divided(PositionOfBlockThatGotThisBlockInfected + P, 2.f);
}

void PreviewDeathCls::update() {
    const float now = hx::Time::time();
    if (!PreMatureDeath && now < startTime + LifeTime) {
        const float dt = life.step(hx::Time::deltaTime(), LifeTime);
        transform().setLocalScale(transform().localScale() - divided(scaleDif, LifeTime) * dt);
        transform().setPosition(transform().position() + divided(positionDif, LifeTime) * dt * 0.7f);
        return;
    }
    if (GameManager)
        GameManager->PushPreviewDeath(*this);
    else
        gameObject().setActive(false);
}

}  // namespace hexheal
