#include "simulation/preview_birth.h"

#include "platform/content_manifest.h"
#include "platform/game_object.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"
#include "simulation/game_manager_base.h"

namespace hexheal {

PreviewStart growthStart(hx::Vec3 currentScale, hx::Vec3 targetScale, hx::Vec3 P, hx::Vec3 Q) {
    const hx::Vec3 M = divided(Q + P, 2.f);
    const hx::Vec3 S = divided(P + M, 2.f);  // a quarter of the way from the block toward the claimer
    return {targetScale - currentScale, P - S, S};
}

namespace {
// Pictures are drawn by a renderer on the preview or on a child; a child is turned back upright when the
// preview itself is turned, so the kind's picture reads the right way up.
// A kind without a picture of its own shows `fallback` (empty: the template's own picture).
void showPicture(hx::Component& preview, hx::SpriteRenderer*& sp, const SpriteRef& sprite, const std::string& fallback,
                 hx::Color tint) {
    if (!sp) sp = preview.gameObject().getComponentInChildren<hx::SpriteRenderer>(true);
    const float turn = sprite.empty() ? 0.f : 90.f;
    preview.transform().setLocalRotationZ(turn);
    if (!sp) return;
    if (!sprite.empty() && hx::ContentManifest::shared().sprite(sprite))
        sp->sprite = sprite;
    else if (!fallback.empty())
        sp->sprite = fallback;
    sp->color = tint;
    if (&sp->gameObject() != &preview.gameObject()) sp->transform().setLocalRotationZ(-turn);
}
}  // namespace

void showPreviewPicture(hx::Component& preview, hx::SpriteRenderer*& sp, const SpriteRef& sprite,
                        const std::string& fallback, hx::Color tint) {
    showPicture(preview, sp, sprite, fallback, tint);
}

void PreviewBirthCls::Init() {
    startTime = hx::Time::time();
    life.start();
    PreMatureDeath = false;
    const hx::Vec3 target = GameManager ? GameManager->PreviewBirthTemplateScale() : hx::Vec3{1.f, 1.f, 1.f};
    const PreviewStart s =
        growthStart(transform().localScale(), target, transform().position(), PositionOfBlockThatGotThisBlockInfected);
    scaleDif = s.scaleDif;
    showPicture(*this, sp, Sprite_, CellToBe ? "previews/" + CellToBe->Name : std::string(), arrivingTint(CellToBe));
    positionDif = s.positionDif;
    transform().setPosition(s.startPosition);
}

void PreviewBirthCls::update() {
    const float now = hx::Time::time();
    if (!PreMatureDeath && now < startTime + LifeTime) {
        const float dt = life.step(hx::Time::deltaTime(), LifeTime);
        transform().setLocalScale(transform().localScale() + divided(scaleDif, LifeTime) * dt);
        transform().setPosition(transform().position() + divided(positionDif, LifeTime) * dt);
        return;
    }
    if (GameManager)
        GameManager->PushPreviewBirth(*this);
    else
        gameObject().setActive(false);
}

}  // namespace hexheal
