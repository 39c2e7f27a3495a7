#include "simulation/tile_block.h"

#include "platform/particle_system.h"
#include "platform/random.h"
#include "simulation/game_manager_base.h"
#include "simulation/level_state.h"
#include "simulation/preview_abs.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {

namespace {
// Lets go of a preview that went back to its pool (inactive) or was destroyed.
void forgetInactivePreview(hx::Ref<PreviewAbs>& preview) {
    if (preview.everSet() && (!preview || !preview->gameObject().activeInHierarchy())) preview.reset();
}
}  // namespace

void TileBlockCls::showPreviews(const RotBoard::Event& e, float now) {
    forgetInactivePreview(PreviewBirth);
    if (!e.idle) {
        // A growth preview while another kind is on its way; one that shows the wrong kind ends early.
        if (e.from != e.to && now < e.changeTime && !PreviewBirth.everSet()) PreviewBirth = newPreviewBirth(e, now);
        if (PreviewBirth.everSet() && PreviewBirth && PreviewBirth->CellToBe && PreviewBirth->CellToBe->Kind != e.to) {
            PreviewBirth->PreMatureDeath = true;
            PreviewBirth = newPreviewBirth(e, now);
        }
    }
    forgetInactivePreview(PreviewDeath);
    if (!e.idle) {
        if (e.dying) previewDeathStuff(e);
        if (PreviewDeath.everSet())
            if (PreviewAbs* d = PreviewDeath.get(); d && d->CellToBe && d->CellToBe->Kind != e.pendingAfter)
                d->PreMatureDeath = true;
    }
    BlockManager->board().holdsPreviews(Cell, PreviewBirth.everSet() || PreviewDeath.everSet());
}

void TileBlockCls::showGreenDieEffect() {
    GameManagerBase* gm = BlockManager->GameManager;
    hx::GameObject* puzzle = BlockManager->CurrentLevel ? &BlockManager->CurrentLevel->gameObject() : nullptr;
    if (puzzle) gm->PlayClipAndThenKillIt("PlantDeathClip", puzzle, true, false, 0.f, 1.f, 1.f);
    hx::GameObject* effect = gm->spawnCopy(gm->GreenDieEffect, WorldPosition, puzzle);
    if (!effect) return;
    // The leaves of neighbouring plants do not all burst in the same frame.
    for (hx::ParticleSystem* ps : effect->getComponentsInChildren<hx::ParticleSystem>(true))
        ps->startDelay += hx::Random::range(0.f, 0.4f);
}

hx::Vec3 TileBlockCls::claimerPosition(int claimer) const {
    const RotBoard& board = BlockManager->board();
    if (claimer < 0) return WorldPosition;
    const int group = board.portalGroupOf(Cell);
    if (group >= 0 && board.portalGroupOf(claimer) == group) return WorldPosition;
    const TileBlockCls* by = BlockManager->blockAt(board.xOf(claimer), board.yOf(claimer));
    return by ? by->WorldPosition : WorldPosition;
}

PreviewAbs* TileBlockCls::newPreviewBirth(const RotBoard::Event& e, float now) {
    GameManagerBase* gm = BlockManager->GameManager;
    PreviewAbs* p = gm->PopPreviewBirth();
    if (!p) return nullptr;  // an empty pool shows no preview
    const CellPtr& coming = BlockManager->record(e.to);
    p->GridX = X;
    p->GridY = Y;
    if (BlockManager->CurrentLevel) p->gameObject().setParent(&BlockManager->CurrentLevel->gameObject());
    p->transform().setPosition(WorldPosition);
    p->LifeTime = e.changeTime - now;
    p->transform().setLocalScale(gm->PreviewBirthTemplateScale() * 0.2f);
    p->DecreasedStartScale = p->transform().localScale();
    p->GameManager = gm;
    p->CellToBe = coming;
    p->Sprite_ = coming ? coming->Sprite_ : SpriteRef();
    p->PositionOfBlockThatGotThisBlockInfected = claimerPosition(e.claimer);
    p->Init();
    return p;
}

void TileBlockCls::previewDeathStuff(const RotBoard::Event& e) {
    if (PreviewDeath || e.from == CellKind::AntiDevilRot) return;
    GameManagerBase* gm = BlockManager->GameManager;
    PreviewAbs* p = gm->PopPreviewDeath();
    if (!p) return;
    const CellPtr& ending = BlockManager->record(e.from);
    PreviewDeath = p;
    if (BlockManager->CurrentLevel) p->gameObject().setParent(&BlockManager->CurrentLevel->gameObject());
    p->transform().setPosition(WorldPosition);
    p->LifeTime = ending ? ending->LifeTime : 0.f;
    p->GameManager = gm;
    p->StartScale = gm->PreviewDeathTemplateScale();
    p->CellToBe = BlockManager->record(e.pendingAfter);
    p->Color_ = ending ? ending->Color_ : hx::Color::white();
    p->Sprite_ = ending ? ending->Sprite_ : SpriteRef();
    p->PositionOfBlockThatGotThisBlockInfected = claimerPosition(e.claimer);
    p->Init();
}

}  // namespace hexheal
