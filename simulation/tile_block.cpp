/*
 * Turns the board's preview events for one cell into pooled preview objects, and bursts a plant
 * with sound and particles. Events come in through showPreview, which tells the board when a
 * preview was obtained; previewEnded later tells it that the preview is gone. PreviewBirth and
 * PreviewDeath have to stay in step with the board's own marks, since the board decides from those
 * whether to request a preview or stop one.
 */
#include "simulation/tile_block.h"

#include "platform/particle_system.h"
#include "platform/random.h"
#include "simulation/game_manager_base.h"
#include "simulation/level_state.h"
#include "simulation/preview_abs.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {

void TileBlockCls::showPreview(const RotBoard::Event& e, float now) {
    RotBoard& board = BlockManager->board();
    switch (e.type) {
        case RotBoard::EventType::GrowthWanted:
            PreviewBirth = newPreviewBirth(e, now);
            // With an empty pool the board is told nothing, so it keeps its cell without a growth
            // preview and asks again next frame while the change is still ahead.
            if (PreviewBirth) board.showsGrowth(Cell, e.to);
            break;
        case RotBoard::EventType::GrowthStopped:
            // The board cleared its growth mark before sending this event, so growthEnded is not
            // called here. The handle must be free before the GrowthWanted that follows fills it
            // again.
            if (PreviewAbs* p = PreviewBirth.get()) p->PreMatureDeath = true;
            PreviewBirth.reset();  // no longer this block's, though it is still shown until its next step
            break;
        case RotBoard::EventType::DeathWanted:
            PreviewDeath = newPreviewDeath(e);
            if (PreviewDeath) board.showsDeath(Cell);
            break;
        case RotBoard::EventType::DeathStopped:
            // The handle is kept, unlike for growth: the board's death mark stays set until
            // previewEnded recognises this preview and calls deathEnded.
            if (PreviewAbs* p = PreviewDeath.get()) p->PreMatureDeath = true;
            break;
        default:
            break;
    }
}

void TileBlockCls::previewEnded(const PreviewAbs& p) {
    RotBoard& board = BlockManager->board();
    // Matched by identity: a growth preview that was stopped early is no longer held here, so its
    // end cannot clear the mark of the one that replaced it.
    if (PreviewBirth.everSet() && PreviewBirth.get() == &p) {
        PreviewBirth.reset();
        board.growthEnded(Cell);
    }
    if (PreviewDeath.everSet() && PreviewDeath.get() == &p) {
        PreviewDeath.reset();
        board.deathEnded(Cell);
    }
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

// Falls back to this block's own position when there is no claimer or when both cells share a
// portal group. Otherwise the cell number is split by column: with 5 rows, claimer 13 is x = 2, y
// = 3.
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
    p->Grid = BlockManager;
    p->Cell = Cell;
    if (BlockManager->CurrentLevel) p->gameObject().setParent(&BlockManager->CurrentLevel->gameObject());
    p->transform().setPosition(WorldPosition);
    // Lasts until the pending kind takes over: a change due at 12.5 requested at 12.0 gives 0.5.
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

PreviewAbs* TileBlockCls::newPreviewDeath(const RotBoard::Event& e) {
    GameManagerBase* gm = BlockManager->GameManager;
    PreviewAbs* p = gm->PopPreviewDeath();
    if (!p) return nullptr;
    const CellPtr& ending = BlockManager->record(e.from);
    p->Grid = BlockManager;
    p->Cell = Cell;
    if (BlockManager->CurrentLevel) p->gameObject().setParent(&BlockManager->CurrentLevel->gameObject());
    p->transform().setPosition(WorldPosition);
    // DeathWanted carries no change time, so the length comes from the ending kind's record, as do
    // colour and sprite; CellToBe is the ground that follows.
    p->LifeTime = ending ? ending->LifeTime : 0.f;
    p->GameManager = gm;
    p->StartScale = gm->PreviewDeathTemplateScale();
    p->CellToBe = BlockManager->record(e.to);
    p->Color_ = ending ? ending->Color_ : hx::Color::white();
    p->Sprite_ = ending ? ending->Sprite_ : SpriteRef();
    p->PositionOfBlockThatGotThisBlockInfected = claimerPosition(e.claimer);
    p->Init();
    return p;
}

}  // namespace hexheal
