/*
 * Runs one puzzle from its start to its verdict. Init takes the start time that waves and hints
 * are measured from; update releases the waves that are due and shows hints; lateUpdate then
 * judges the board they leave behind. A verdict starts a routine that waits while the effects
 * play, then either reports the win to the controller or sets SetLevelRequested, which a later
 * update turns into a reload. Waves are reached through cached index lists, so refreshWaveIndex
 * has to run before those lists are read.
 */
#include "gameplay/level_abs.h"

#include <algorithm>
#include <cmath>

#include "frontend/level_button_manager.h"
#include "gameplay/game_manager.h"
#include "gameplay/hint_manager.h"
#include "gameplay/massage.h"
#include "platform/hex_tilemap.h"
#include "platform/log.h"
#include "platform/particle_system.h"
#include "platform/time.h"
#include "progression/level_save_info.h"
#include "simulation/game_clock.h"
#include "simulation/grid_preview.h"
#include "simulation/preview_birth_for_waves.h"
#include "simulation/puzzle_judge.h"
#include "simulation/puzzle_observer.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {

namespace {
constexpr float kWinBaseDelay = 1.5f;
constexpr float kLoseWait = 5.f;
constexpr float kHintMarkerLife = 0.05f;
}  // namespace

void LevelAbs::Init() {
    levelStartTime = hx::Time::time();
    if (!GameManager || !BlockManager) return;
    GameManager->CleanTheSlate(BlockManager->BrushCount, BlockManager->CrystalCount);
    if (HintEnableByDefalut) {
        // In memory; written with the next save of the level records.
        if (auto record = GameManager->GetLeveLSaveInfo(GameManager->CurrentActiveLevelNumber))
            record->HintEnabled = true;
    }
}

// A pending restart is handled first and ends the frame, because SetLevel destroys this object and
// nothing here may be touched afterwards.
void LevelAbs::update() {
    if (!GameManager || !BlockManager) return;
    if (SetLevelRequested) {
        if (GameManager->Observer) GameManager->Observer->onRestartRequest();
        if (GameManager->endsAtWinOrRestart) return;
        GameManager->SetLevel(GameManager->CurrentActiveLevelNumber, "");  // destroys this object
        return;
    }
    // Both one-time steps address blocks by position, so they wait for the first frame in which
    // the grid has blocks.
    if (firstTime && BlockManager->hasBlocks()) {
        firstTime = false;
        ShowIncomingRotPreview();
        setPortals();
    }
    // Waves go before hints, so a hint that pauses the game does so with the waves due in the same
    // frame already on the board.
    if (BlockManager->hasBlocks()) {
        setWaves();
        if (IsHintBeignShowen) ShowHints();
    }
    // The counter starts at 0 and rises at the end of update, so 1 means the second full pass; the
    // messages are offered in that pass alone.
    if (framecounter == 1 && !LevelStartMassages.empty()) {
        auto& suppressed = GameManager->MassageNotToShowAgainAfterReStart;
        std::vector<MassageInfo> toShow;
        for (const MassageInfo& m : LevelStartMassages)
            if (std::find(suppressed.begin(), suppressed.end(), m.ID) == suppressed.end()) toShow.push_back(m);
        // IDs are added only after the filter above has run. The other way round, a message that
        // is not repeated after a restart would be filtered out on its very first showing.
        for (const MassageInfo& m : LevelStartMassages)
            if (!m.ShowAfterReStart) suppressed.push_back(m.ID);
        if (!toShow.empty() && GameManager->MassageWindow) GameManager->MassageWindow->ShowMassage(toShow);
    }
    ++framecounter;
}

// Puts a shrunken preview on the start block of each wave still to come. Waves with start time 0
// get none, and a wave whose position has no block is skipped, though HintShowen is set for those
// too.
void LevelAbs::ShowIncomingRotPreview() {
    for (BacteriaWaves& w : waves) {
        w.HintShowen = true;
        if (w.StartTime == 0.f) continue;
        TileBlockCls* block = BlockManager->blockAt(w.StartBlockPositionX, w.StartBlockPositionY);
        if (!block) continue;
        hx::GameObject* copy =
            GameManager->spawnCopy(GameManager->PreviewBirthForWavesTemplate, block->WorldPosition, &gameObject());
        if (!copy) continue;
        auto* preview = copy->getComponent<PreviewBirthForWavesCls>();
        if (!preview) continue;
        // The preview lives for the time left until its wave arrives: with a start at 10 s, a wave
        // at 8 s and the clock at 10.5 s, that is 7.5 s.
        preview->LifeTime = levelStartTime + w.StartTime - hx::Time::time();
        copy->transform().setLocalScale(copy->transform().localScale() * 0.35f);
        // Read back after the scaling above, so the stored start scale is the reduced one; init()
        // follows once the fields are filled in.
        preview->DecreasedStartScale = copy->transform().localScale();
        preview->GameManager = GameManager;
        preview->CellToBe = w.Cell;
        preview->PositionOfBlockThatGotThisBlockInfected = copy->transform().position();
        preview->Sprite_ = w.Cell ? w.Cell->Sprite_ : SpriteRef();
        preview->init();
    }
}

void LevelAbs::setPortals() {
    for (PortalsCls& p : Portals) {
        if (p.Happend) continue;
        BlockManager->SetPortal(p);
        p.Happend = true;
    }
}

// Cheap to call each frame: it returns at once while the wave array's address, its length and the
// plant kind are unchanged. Changing a wave in place alters none of these and so causes no
// rebuild.
void LevelAbs::refreshWaveIndex() const {
    const CellCls* green = GameManager ? GameManager->GreenRot.get() : nullptr;
    if (indexedWaves_ == waves.data() && indexedWaveCount_ == waves.size() && indexedGreen_ == green) return;
    indexedWaves_ = waves.data();
    indexedWaveCount_ = waves.size();
    indexedGreen_ = green;

    waveSchedule_.clear();
    // Released waves are left out, which is what allows the position to go back to 0 below without
    // releasing anything twice. A NaN start time would also break the ordering that the sort
    // relies on.
    for (std::uint32_t i = 0; i < waves.size(); ++i)
        if (!waves[i].Happend && !std::isnan(waves[i].StartTime)) waveSchedule_.push_back(i);
    // A wave is due once now >= levelStartTime + StartTime; that sum never decreases with StartTime, so
    // the due waves are always the front of this order.
    // Equal times keep list order: the index breaks the tie, so no stable sort (and no buffer) is needed.
    const auto earlier = [this](std::uint32_t a, std::uint32_t b) {
        const float ta = waves[a].StartTime, tb = waves[b].StartTime;
        return ta < tb || (ta == tb && a < b);
    };
    if (!std::is_sorted(waveSchedule_.begin(), waveSchedule_.end(), earlier))
        std::sort(waveSchedule_.begin(), waveSchedule_.end(), earlier);
    waveScheduleNext_ = 0;

    // Unlike the schedule, this list keeps waves that have already happened, because their blocks
    // are where living plants are counted. Without a plant kind it stays empty.
    plantWaves_.clear();
    if (green)
        for (std::uint32_t i = 0; i < waves.size(); ++i)
            if (waves[i].Cell->Name == green->Name) plantWaves_.push_back(i);
}

// Takes due waves off the front of the schedule, so a long frame releases several at once. If wave
// 0 starts at 5 s and wave 1 at 2 s and one frame passes both times, the schedule yields 1, 0 and
// the sort turns it into 0, 1.
void LevelAbs::setWaves() {
    refreshWaveIndex();
    const float now = hx::Time::time();
    dueWaves_.clear();
    while (waveScheduleNext_ < waveSchedule_.size() &&
           now >= levelStartTime + waves[waveSchedule_[waveScheduleNext_]].StartTime)
        dueWaves_.push_back(waveSchedule_[waveScheduleNext_++]);
    // Waves due together act in list order: a later one on the same block has the last word. (Waves of
    // one start time come out of the schedule in list order already.)
    if (!std::is_sorted(dueWaves_.begin(), dueWaves_.end())) std::sort(dueWaves_.begin(), dueWaves_.end());
    for (std::uint32_t i : dueWaves_) {
        BacteriaWaves& w = waves[i];
        // The schedule may be older than this flag, so a wave marked as happened since then is
        // passed over here.
        if (w.Happend) continue;
        BlockManager->arrive(w.StartBlockPositionX, w.StartBlockPositionY, w.Cell->Kind, now);
        w.Happend = true;
    }
}

// Shows each due hint once: places its marker, remembers it as the current hint and pauses the
// game clock. The negated comparison also keeps a hint with a NaN start time from ever showing.
void LevelAbs::ShowHints() {
    const float now = hx::Time::time();
    for (const auto& hint : HintInfos) {
        if (hint->IsShowen || !(hint->StartTime <= now - levelStartTime)) continue;
        // Cleared for each hint, so one that produces no marker cannot move the previous hint's
        // marker or schedule its removal again.
        tempgameobj.reset();
        TileBlockCls* block = BlockManager->blockAt(hint->GridPos.x, hint->GridPos.y);
        // A hint that points outside the blocks still counts as shown; its marker falls back to
        // the world origin.
        const hx::Vec3 at = block ? block->WorldPosition : hx::Vec3{};
        if (hint->HintType_ == HintType::Rot) {
            if (GameManager->HintManager)
                tempgameobj = GameManager->spawnCopy(GameManager->HintManager->HintLocatorTemplate, at,
                                                     &BlockManager->gameObject());
        } else if (hint->HintType_ == HintType::Crystal && BlockManager->CurrentCrystalBrushGridPreview) {
            // A copy of the brush preview, shown where the crystal belongs.
            const GridPreviewCls& source = *BlockManager->CurrentCrystalBrushGridPreview;
            hx::GameObject& copy = hx::GameObject::create(source.gameObject().name(), &BlockManager->gameObject());
            copy.transform().setPosition(at);
            copy.addComponent<hx::HexGridLayout>();
            auto& preview = copy.addComponent<GridPreviewCls>();
            preview.DropPossibleTile = source.DropPossibleTile;
            preview.DropNotPossibleTile = source.DropNotPossibleTile;
            auto& map = hx::GameObject::create("Tiles", &copy).addComponent<hx::HexTilemap>();
            for (hx::Vec2i c : source.AllTilesPositions) map.setTile({c.x, c.y, 0}, source.DropPossibleTile);
            preview.Arrow = &makeBrushArrow(copy);
            copy.setActive(true);
            gridtemp = &preview;
            gridtemp->Init();
            gridtemp->ChangeDropState(true);
            if (gridtemp->Arrow) gridtemp->Arrow->setActive(true);
            tempgameobj = &copy;
        }
        CurrentHint = hint;
        if (hx::GameObject* marker = tempgameobj.get()) {
            hx::Vec3 p = marker->transform().position();
            marker->transform().setPosition({p.x, p.y, -5.f});  // in front of the grid
        }
        // Set whether or not a marker was made, since otherwise the same hint would pause the game
        // again on the next frame.
        hint->IsShowen = true;
        GameClock::current().pause(PauseReason::HintShown);
        if (tempgameobj) startRoutine(destroyMarkerLater(tempgameobj, kHintMarkerLife));
    }
}

// The reference is passed by value, so the routine keeps its own even after tempgameobj moves on
// to another hint. It is checked after the wait because the marker may have been destroyed in the
// meantime.
hx::Routine LevelAbs::destroyMarkerLater(hx::Ref<hx::GameObject> marker, float delay) {
    co_await hx::WaitForSeconds{delay};
    if (hx::GameObject* m = marker.get()) hx::destroy(*m);
}

// The judge runs before the recount, so it works with the plant count of an earlier frame. The
// recount has its own interval, kPlantCountEvery.
void LevelAbs::lateUpdate() {
    if (!GameManager || !BlockManager || !BlockManager->hasBlocks()) return;
    const float now = hx::Time::time();
    if (judgeLooks(now, levelStartTime)) judge(now);
    if (now >= lastGreenCountTime + kPlantCountEvery) {
        lasGreenCount = countGreen();
        lastGreenCountTime = hx::Time::time();
    }
}

// Gathers the facts for judgePuzzle and acts on its verdict. The costly counts are made only at
// intervals and only when they could matter; otherwise those fields stay as PuzzleFacts leaves
// them.
void LevelAbs::judge(float now) {
    PuzzleFacts f;
    f.now = now;
    f.startTime = levelStartTime;
    f.winRule = defaultWinCondition;
    f.loseRule = defaultLoseCondition;
    f.winSequence = watingForDelayedWin;
    f.loseSequence = watingForDelayedReset;
    f.plantsAlive = lasGreenCount;
    f.dropsLeft = BlockManager->BrushCount;
    if (now >= lastWinLook_ + kJudgeLookEvery) {
        lastWinLook_ = now;
        wavesThatNotHappendYet = static_cast<int>(
            std::count_if(waves.begin(), waves.end(), [](const BacteriaWaves& w) { return !w.Happend; }));
        // The two walks over the board matter only when nothing else already stands in the way of a win.
        if (defaultWinCondition && wavesThatNotHappendYet == 0 && !watingForDelayedWin && lasGreenCount >= 1)
            f.board = BoardCounts{BlockManager->GetNotNullBlocksCount(), BlockManager->GetGoodBlockExceptAntiCount()};
    }
    // Between looks this is the count from the last one. It starts at 1, so before the first look
    // a wave is still reported as due.
    f.wavesStillDue = wavesThatNotHappendYet;
    // The look for a loss by drops runs on its own clock, which stands still while every plant is dead.
    if (defaultLoseCondition && lasGreenCount != 0 && now >= lastLoseLook_ + kJudgeLookEvery) {
        lastLoseLook_ = now;
        // Healing cells are counted only once the drops are used up and neither end sequence is
        // running.
        if (f.dropsLeft == 0 && !watingForDelayedWin && !watingForDelayedReset)
            f.healingCells = BlockManager->GetAntiBlocksCount();
    }
    switch (judgePuzzle(f)) {
        case Verdict::WinFound: {
            ShowLevelFinishEffects();
            const int living = static_cast<int>(BlockManager->GetGreensWorldPos().size());
            // The wait grows with the number of living plants so that the finish effects can play
            // out: 10 plants at the default dif of 0.05 give 0.5 + 1.5 = 2 s, while the last
            // effect gets an extra delay of 9 * 0.05 = 0.45 s.
            startRoutine(delayedWin(lasGreenCount, dif * static_cast<float>(living) + kWinBaseDelay));
            break;
        }
        case Verdict::LoseFound:
            GameClock::current().setLoseSpeed(true);
            // A second routine would count the same loss twice in the save record, so one already
            // waiting blocks another.
            if (!watingForDelayedReset) startRoutine(delayedLose(kLoseWait));
            break;
        case Verdict::Playing:
            break;
    }
}

// Looks only at the start blocks of plant waves, so plant cells elsewhere do not count. Two plant
// waves on one block count twice, as they do in plantWaveCount, which keeps the two numbers
// comparable.
int LevelAbs::countGreen() const {
    refreshWaveIndex();
    const CellCls& green = *GameManager->GreenRot;
    int n = 0;
    for (std::uint32_t i : plantWaves_) {
        const BacteriaWaves& w = waves[i];
        if (BlockManager->kindAt(w.StartBlockPositionX, w.StartBlockPositionY) == green.Kind) ++n;
    }
    return n;
}

int LevelAbs::plantWaveCount() const {
    const std::string& green = GameManager->GreenRot->Name;
    return static_cast<int>(
        std::count_if(waves.begin(), waves.end(), [&](const BacteriaWaves& w) { return w.Cell->Name == green; }));
}

// Lets the finish effect spread outwards: plants are ordered by distance from the middle cell, and
// the one at place k starts k * dif later. At the default dif, place 8 waits an extra 0.4 s.
void LevelAbs::ShowLevelFinishEffects() {
    hx::HexTilemap* map = BlockManager->TileMap_;
    const hx::Vec3 centre = map->cellToWorld({BlockManager->Cols / 2, BlockManager->Rows / 2, 0});
    const std::vector<hx::Vec2> greens = BlockManager->GetGreensWorldPos();
    std::vector<forSort> order;
    for (std::size_t i = 0; i < greens.size(); ++i)
        order.emplace_back(static_cast<int>(i), greens[i], (greens[i] - centre.xy()).length());
    std::stable_sort(order.begin(), order.end(),
                     [](const forSort& a, const forSort& b) { return a.Distance < b.Distance; });
    for (std::size_t k = 0; k < order.size(); ++k) {
        hx::GameObject* effect = GameManager->spawnCopy(GameManager->LevelFinishPlantsEffect,
                                                        {order[k].Pos.x, order[k].Pos.y, 0.f}, &gameObject());
        if (!effect) continue;
        for (hx::ParticleSystem* ps : effect->getComponentsInChildren<hx::ParticleSystem>(true)) {
            ps->startDelay = ps->startDelay + dif * static_cast<float>(k);
            // Only places 0, 4, 8 and so on sound, once per particle system in the effect and with
            // that system's full delay, so sound and picture start together.
            if (k % 4 == 0)
                GameManager->PlayClipAndThenKillIt("GreenRingSmallClip", &gameObject(), true, false, ps->startDelay,
                                                   0.55f, 1.f);
        }
    }
    GameManager->PlayClipAndThenKillIt("GreenRingBigclip", &gameObject(), true, false, 0.f, 0.7f, 1.f);
    GameManager->spawnCopy(GameManager->LevelCleanEffect, centre, &gameObject());
}

// The loss is added to the record before the save, and the achievements and level buttons are
// refreshed after it, so they come after the new count.
void LevelAbs::OnLosingSaveStuff() {
    lsi = GameManager->GetLeveLSaveInfo(GameManager->CurrentActiveLevelNumber);
    if (lsi) lsi->LoseCount += 1;
    GameManager->SaveLevelInfo();
    GameManager->UpdateAchievments();
    if (GameManager->LevelButtonManagerCurrent) GameManager->LevelButtonManagerCurrent->UpdateLevelsInfo();
}

// The plant count is fixed when the win is found, so plants lost during the wait do not change the
// result that Won receives.
hx::Routine LevelAbs::delayedWin(int count, float delay) {
    watingForDelayedWin = true;
    GameManager->lowerMusic(0.3f);
    if (GameManager->Observer) GameManager->Observer->onWinSequence(count, plantWaveCount());
    co_await hx::WaitForSeconds{delay};
    GameManager->Won(count, plantWaveCount());
}

// The loss is saved before the wait, so leaving the puzzle during the lose sequence does not undo
// it.
hx::Routine LevelAbs::delayedLose(float delay) {
    watingForDelayedReset = true;
    if (GameManager->Observer) GameManager->Observer->onLoseSequence(lasGreenCount, plantWaveCount());
    OnLosingSaveStuff();
    GameManager->lowerMusic(0.3f);
    GameManager->PlayClipAndThenKillIt("LoseClip", &gameObject(), false, false, 0.f, 1.f, 1.f);
    GameManager->startMusicRestore(4.f);
    co_await hx::WaitForSeconds{delay};
    // Only a request: SetLevel destroys this object, on which the routine was started, so the
    // reload is left to update.
    SetLevelRequested = true;
}

}  // namespace hexheal
