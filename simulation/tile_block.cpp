#include "simulation/tile_block.h"

#include <limits>
#include <string>

#include "platform/log.h"
#include "platform/particle_system.h"
#include "platform/random.h"
#include "platform/time.h"
#include "simulation/game_manager_base.h"
#include "simulation/level_state.h"
#include "simulation/preview_abs.h"
#include "simulation/puzzle_observer.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {

namespace {
constexpr float kNoEnd = -100.f;
// A plant that is claimed while nothing is pending on it changes over this soon, whatever the attacker.
constexpr float kPlantChangeDelay = 0.01f;
// An AntiDevilRot is spent this long after it arrived.
constexpr float kAntiDevilRotSpentAfter = 0.4f;
}  // namespace

PendingCell& PendingCell::operator=(const CellPtr& cell) {
    ptr_ = cell;
    owner_->wake();
    return *this;
}

void TileBlockCls::wake() {
    if (BlockManager) BlockManager->pendingWritten(*this);
}

float TileBlockCls::plannedWake(std::uint64_t tick) {
    constexpr float kEveryFrame = -std::numeric_limits<float>::infinity();
    constexpr float kNever = std::numeric_limits<float>::infinity();
    rest_ = Rest::Awake;
    // A held preview may go back to its pool at any time; the block rests only while that wakes it.
    if (!CurrentCell || !CellToBe || !previewsWatched()) return kEveryFrame;
    const CellCls& cur = *CurrentCell;
    const CellCls& next = *CellToBe;
    if (cur.Is(CellKind::DefaultRot) && next.Is(CellKind::DefaultRot)) {
        rest_ = Rest::Quiet;  // bare ground does nothing until claimed
        return kNever;
    }
    if (!cur.SameKindAs(next)) {
        // Waiting for the pending cell. The step does nothing before the change time (unless the held
        // cell has a time of its own) while the block shows its growth preview, which wakes it when it
        // goes, or when there is no pool to take one from. Without a preview from a pool it tries again
        // every frame.
        const bool noPreviewToTake = !BlockManager->GameManager->Pool || PreviewBirth.everSet();
        if (noPreviewToTake && !cur.Is(CellKind::AntiDevilRot) && timeToDie == kNoEnd) {
            rest_ = Rest::Quiet;
            return TimeForCellToChange;
        }
        return kEveryFrame;
    }
    if (cur.Is(CellKind::AntiDevilRot) || cur.LifeTime != 0.f || timeToDie != kNoEnd) return kEveryFrame;
    if (canClaim(next)) {
        if (!BlockManager->hasPortalPartners(*this) && !BlockManager->anyNeighbourClaimable(*this, next)) {
            // Its claim passes take nothing until a neighbour's pending cell changes, which wakes it; the
            // grid then works out when those passes would have run.
            rest_ = Rest::TracksPasses;
            restTick_ = tick;
            return kNever;
        }
        rest_ = Rest::Quiet;  // nothing happens before the next claim pass
        return cur.SpreadDelay + lastInternalCheckForNeigbours;
    }
    if (cur.SpreadDelay == 0.f) {
        // Plants, stones and crystals: every step only notes the time of its (empty) claim pass, which
        // the grid fills in when the block is woken.
        rest_ = Rest::TracksClock;
        restTick_ = tick;
        return kNever;
    }
    return kEveryFrame;
}

bool TileBlockCls::previewsWatched() {
    // Shown, taken from the pool by this block, and showing what the step would keep it showing.
    auto watched = [this](hx::Ref<PreviewAbs>& ref) {
        if (!ref.everSet()) return true;
        PreviewAbs* p = ref.get();
        if (!p || p->TakenBy != this || !p->isActiveAndEnabled()) return false;
        if (p->CellToBe && !p->CellToBe->SameKindAs(*CellToBe)) return false;
        if (p->RestingGrid.get() != BlockManager) p->RestingGrid = BlockManager;
        p->RestingX = X;
        p->RestingY = Y;
        return true;
    };
    return watched(PreviewBirth) && watched(PreviewDeath);
}

void TileBlockCls::paint(const std::string& tileName) {
    BlockManager->TileMap_->setTile({X, Y, 0}, BlockManager->GetTileBase(tileName));
}

void TileBlockCls::SetCurrentCellTo(const CellPtr& cellIn) { SetCurrentCellTo(cellIn, hx::Time::time()); }

void TileBlockCls::SetCurrentCellTo(const CellPtr& cellIn, float now) {
    const CellPtr cell = cellIn;  // the argument may be one of our own fields
    lastChangeTime = now;
    // A spent AntiDevilRot left the counter when it was spent: it is not taken off a second time.
    const char* counted = CurrentCell && !(CurrentCell->Is(CellKind::AntiDevilRot) && isAntiDevilRotDeath)
                              ? CurrentCell->Name.c_str()
                              : nullptr;
    isAntiDevilRotDeath = false;

    if (!CurrentCell) {
        BlockManager->AddRotCounter(cell->Name, 1);
        CurrentCell = lastCell = CellToBe = cell;
        paint(cell->Name);
        return;
    }
    GameManagerBase* gm = BlockManager->GameManager;
    if (cell->Is(CellKind::DefaultRot)) {
        const std::string from = CurrentCell->Name;
        if (counted) BlockManager->AddRotCounter(from, -1);
        BlockManager->AddRotCounter("DefaultRot", 1);
        CurrentCell = lastCell = CellToBe = cell;
        paint(cell->Name);
        if (gm->Observer && from != cell->Name) gm->Observer->onCellChanged(*this, from, cell->Name);
        return;
    }
    if (CurrentCell->SameKindAs(*cell)) return;

    CellPtr copy = gm->MakeNewCellCopy(*cell);
    justCreatedCell = copy;
    if (counted) BlockManager->AddRotCounter(CurrentCell->Name, -1);
    BlockManager->AddRotCounter(copy->Name, 1);
    if (CurrentCell->Is(CellKind::GreenRot) && !CellToBe->Is(CellKind::GreenRot)) showGreenDieEffect();
    lastCell = CurrentCell;
    CurrentCell = CellToBe = copy;
    paint(copy->Name);
    if (gm->Observer) gm->Observer->onCellChanged(*this, lastCell->Name, copy->Name);
    // The new cell attacks the moment it arrives.
    if (canClaim(*copy)) ChangeNiegboursCell(copy, now);
    if (!lastCell->IsAnti && CurrentCell->IsAnti) ++BlockManager->BlockesCleaned;
    timeToDie = CurrentCell->LifeTime != 0.f ? now + CurrentCell->LifeTime : kNoEnd;
}

void TileBlockCls::forgetInactivePreview(hx::Ref<PreviewAbs>& preview) {
    if (preview.everSet() && (!preview || !preview->gameObject().activeInHierarchy())) preview.reset();
}

bool TileBlockCls::canClaim(const CellCls& newCell) const {
    // A kind with no prey claims nothing, and neither does a spent AntiDevilRot.
    if (!newCell.Preys || newCell.Preys->empty()) return false;
    return !(CurrentCell && CurrentCell->Is(CellKind::AntiDevilRot) && isAntiDevilRotDeath);
}

void TileBlockCls::Update_() { Update_(hx::Time::time()); }

void TileBlockCls::Update_(float now) {
    if (!CurrentCell) {
        hx::Log::info("....error:   " + std::to_string(X) + " " + std::to_string(Y));
        return;
    }
    if (CurrentCell->Is(CellKind::DefaultRot) && CellToBe->Is(CellKind::DefaultRot)) {
        forgetInactivePreview(PreviewBirth);
        forgetInactivePreview(PreviewDeath);
        return;
    }
    if (CurrentCell->Is(CellKind::AntiDevilRot) && now >= lastChangeTime + kAntiDevilRotSpentAfter &&
        !isAntiDevilRotDeath) {
        paint("AntiDevilRotDeath");
        CurrentCell->IsAnti = false;  // our own copy only
        isAntiDevilRotDeath = true;
        BlockManager->AddRotCounter("AntiDevilRot", -1);
        if (auto* o = BlockManager->GameManager->Observer) o->onAntiDevilRotSpent(*this);
        return;
    }

    if (!CellToBe->SameKindAs(*CurrentCell)) {
        if (now >= TimeForCellToChange) SetCurrentCellTo(CellToBe, now);
    } else if (now >= CurrentCell->SpreadDelay + lastInternalCheckForNeigbours &&
               !CurrentCell->Is(CellKind::DefaultRot)) {
        lastInternalCheckForNeigbours = now;
        if (canClaim(*CellToBe)) ChangeNiegboursCell(CellToBe, now);
    }

    previewBirthStuff(now);
    forgetInactivePreview(PreviewDeath);

    if (now >= timeToDie && timeToDie != kNoEnd) {
        timeToDie = kNoEnd;
        CellToBe = BlockManager->GameManager->DefaultRot;
        previewDeathStuff();
    }
    if (CurrentCell->SameKindAs(*CellToBe) && CurrentCell->LifeTime != 0.f && timeToDie == kNoEnd) {
        timeToDie = now + CurrentCell->LifeTime;
        hx::Log::info("khata   khata  khata  khata  khata ke albate dorostesh kardam" + std::to_string(X) + "," +
                      std::to_string(Y));
    }
    if (PreviewDeath.everSet())
        if (PreviewAbs* d = PreviewDeath.get(); d && d->CellToBe && !d->CellToBe->SameKindAs(*CellToBe))
            d->PreMatureDeath = true;
}

void TileBlockCls::ChangeNiegboursCell(const CellPtr& newCellIn) { ChangeNiegboursCell(newCellIn, hx::Time::time()); }

void TileBlockCls::ChangeNiegboursCell(const CellPtr& newCell, float now) {
    // `newCell` may be our own pending cell; only a claim on ourselves (a portal list naming this block)
    // could write it, and that writes the same record back.
    // The grid's reused list: writing a pending cell below never asks the grid for neighbours again.
    const bool spent = CurrentCell && CurrentCell->Is(CellKind::AntiDevilRot) && isAntiDevilRotDeath;
    if (spent) return;
    for (TileBlockCls* n : BlockManager->GetSurroundingBlocks(X, Y)) {
        const CellCls& pending = *n->CellToBe;
        if (newCell->SameKindAs(pending)) continue;  // the same kind pending keeps its countdown
        if (!newCell->CanPreyOn(pending)) continue;
        if (n->CurrentCell->Is(CellKind::GreenRot) && pending.Is(CellKind::GreenRot))
            n->TimeForCellToChange = now + kPlantChangeDelay;
        else
            n->TimeForCellToChange = now + newCell->SpreadDelay;
        n->CellToBe = newCell;
        n->BlockThatGotThisBlockInfected = this;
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

void TileBlockCls::previewBirthStuff() { previewBirthStuff(hx::Time::time()); }

void TileBlockCls::previewBirthStuff(float now) {
    forgetInactivePreview(PreviewBirth);
    if (!CurrentCell->SameKindAs(*CellToBe) && now < TimeForCellToChange && !PreviewBirth.everSet())
        PreviewBirth = newPreviewBirth();
    if (!PreviewBirth.everSet()) return;
    if (PreviewBirth && PreviewBirth->CellToBe && !PreviewBirth->CellToBe->SameKindAs(*CellToBe)) {
        PreviewBirth->PreMatureDeath = true;
        PreviewBirth = newPreviewBirth();
    }
}

namespace {
// Where a preview's motion starts: the block itself when the claimer is a portal partner.
hx::Vec3 claimerPosition(const TileBlockCls& block) {
    const TileBlockCls* claimer = block.BlockThatGotThisBlockInfected;
    if (!claimer) return block.WorldPosition;
    if (block.PortalGroup >= 0 && claimer->PortalGroup == block.PortalGroup) return block.WorldPosition;
    return claimer->WorldPosition;
}
}  // namespace

PreviewAbs* TileBlockCls::newPreviewBirth() {
    GameManagerBase* gm = BlockManager->GameManager;
    PreviewAbs* p = gm->PopPreviewBirth();
    if (!p) return nullptr;  // an empty pool shows no preview
    p->TakenBy = this;
    p->GridX = X;
    p->GridY = Y;
    if (BlockManager->CurrentLevel) p->gameObject().setParent(&BlockManager->CurrentLevel->gameObject());
    p->transform().setPosition(WorldPosition);
    p->LifeTime = TimeForCellToChange - hx::Time::time();
    p->transform().setLocalScale(gm->PreviewBirthTemplateScale() * 0.2f);
    p->DecreasedStartScale = p->transform().localScale();
    p->GameManager = gm;
    p->CellToBe = CellToBe;
    p->Sprite_ = CellToBe->Sprite_;
    p->PositionOfBlockThatGotThisBlockInfected = claimerPosition(*this);
    p->Init();
    return p;
}

void TileBlockCls::previewDeathStuff() {
    if (PreviewDeath || CurrentCell->Is(CellKind::AntiDevilRot)) return;
    GameManagerBase* gm = BlockManager->GameManager;
    PreviewAbs* p = gm->PopPreviewDeath();
    if (!p) return;
    p->TakenBy = this;
    PreviewDeath = p;
    if (BlockManager->CurrentLevel) p->gameObject().setParent(&BlockManager->CurrentLevel->gameObject());
    p->transform().setPosition(WorldPosition);
    p->LifeTime = CurrentCell->LifeTime;
    p->GameManager = gm;
    p->StartScale = gm->PreviewDeathTemplateScale();
    p->CellToBe = CellToBe;
    p->Color_ = CurrentCell->Color_;
    p->Sprite_ = CurrentCell->Sprite_;
    p->PositionOfBlockThatGotThisBlockInfected = claimerPosition(*this);
    p->Init();
}

}  // namespace hexheal
