/*
 * Runs a wave's preview until it destroys itself. init reads the object's position and scale, the
 * claimer's position and the coming cell, so these must be set before it; update then refreshes
 * the label and moves the preview by shares of LifeTime.
 */
#include "simulation/preview_birth_for_waves.h"

#include <cmath>

#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/sprite_renderer.h"
#include "platform/text_label.h"
#include "platform/time.h"
#include "simulation/game_manager_base.h"
#include "simulation/preview_birth.h"

namespace hexheal {

std::string PreviewBirthForWavesCls::countdownText(float remaining) {
    if (remaining < 0.25f) return {};
    // 2.5 gives 2 and 3.5 gives 4; 0.3 still shows 0 before the text goes blank.
    return std::to_string(static_cast<long long>(std::nearbyint(remaining)));  // halves to even
}

void PreviewBirthForWavesCls::init() {
    startTime = hx::Time::time();
    life.start();
    PreMatureDeath = false;
    const hx::Vec3 target = GameManager ? GameManager->PreviewBirthTemplateScale() : hx::Vec3{1.f, 1.f, 1.f};
    const hx::Vec3 P = transform().position();
    const PreviewStart s = growthStart(transform().localScale(), target, P, PositionOfBlockThatGotThisBlockInfected);
    scaleDif = s.scaleDif;
    showPreviewPicture(*this, sp, Sprite_, CellToBe ? "previews/" + CellToBe->Name : std::string(),
                       arrivingTint(CellToBe));
    // Kept from before the shift to the start position, so the label stays put while the picture
    // slides.
    originalPositionOfTheBlock = P;
    positionDif = s.positionDif;
    transform().setPosition(s.startPosition);
}

void PreviewBirthForWavesCls::update() {
    const float now = hx::Time::time();
    if (TimerText && TimerText->gameObject().activeSelf()) {
        hx::Transform& t = TimerText->transform();
        if (hx::Camera* cam = hx::Camera::main()) t.setRotationZ(cam->transform().rotationZ());
        const hx::Vec3 s = transform().localScale();
        t.setLocalScale({1.f / s.x, 1.f / s.y, 1.f / s.z});
        TimerText->text = countdownText(LifeTime - (now - startTime));
        hx::Color c = CellToBe ? CellToBe->Color_ : hx::Color::white();
        if (sp) c = sp->color;
        // The sprite's colour carries the see-through opacity; full alpha keeps the digits solid.
        c.a = 1.f;
        TimerText->color = c;
        t.setPosition({originalPositionOfTheBlock.x + 0.88f, originalPositionOfTheBlock.y, 0.f});
    }
    if (!PreMatureDeath && now < startTime + LifeTime) {
        const float dt = life.step(hx::Time::deltaTime(), LifeTime);
        transform().setLocalScale(transform().localScale() + divided(scaleDif, LifeTime) * dt);
        // With a LifeTime of 2, a step of 0.1 covers a twentieth of positionDif, ending on the
        // block.
        transform().setPosition(transform().position() + divided(positionDif, LifeTime) * dt);
        return;
    }
    hx::destroy(gameObject());
}

}  // namespace hexheal
