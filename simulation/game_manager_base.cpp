/*
 * Supplies the fallback behaviour of the scene controller: templates are copied on request, and
 * previews go through the pool under their template's name, with a plain substitute for each call
 * when there is no pool.
 */
#include "simulation/game_manager_base.h"

#include "platform/game_object.h"
#include "simulation/pool.h"
#include "simulation/preview_abs.h"

namespace hexheal {

// Callers must check for null, which is the answer for an empty template.
hx::GameObject* GameManagerBase::spawnCopy(const hx::ObjectTemplate& t, hx::Vec3 position,
                                           hx::GameObject* parent) const {
    if (!t) return nullptr;
    return &t.instantiate(position, 0.f, parent);
}

void GameManagerBase::PlayClipAndThenKillIt(const std::string&, hx::GameObject*, bool, bool, float, float, float) {}

PreviewAbs* GameManagerBase::PopPreviewBirth() { return Pool ? Pool->Pop(PreviewBirthTemplate.name()) : nullptr; }
PreviewAbs* GameManagerBase::PopPreviewDeath() { return Pool ? Pool->Pop(PreviewDeathTemplate.name()) : nullptr; }

// Without a pool the preview is merely switched off, not destroyed.
void GameManagerBase::PushPreviewBirth(PreviewAbs& p) {
    if (Pool)
        Pool->Push(PreviewBirthTemplate.name(), p);
    else
        p.gameObject().setActive(false);
}

void GameManagerBase::PushPreviewDeath(PreviewAbs& p) {
    if (Pool)
        Pool->Push(PreviewDeathTemplate.name(), p);
    else
        p.gameObject().setActive(false);
}

// Without a pool there is no template scale to ask for, so unit scale is used.
hx::Vec3 GameManagerBase::PreviewBirthTemplateScale() const {
    return Pool ? Pool->templateScale(PreviewBirthTemplate.name()) : hx::Vec3{1.f, 1.f, 1.f};
}

hx::Vec3 GameManagerBase::PreviewDeathTemplateScale() const {
    return Pool ? Pool->templateScale(PreviewDeathTemplate.name()) : hx::Vec3{1.f, 1.f, 1.f};
}

}  // namespace hexheal
