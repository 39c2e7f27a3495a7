#include "simulation/tile_block_manager.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string_view>

#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"
#include "simulation/cell_shake.h"
#include "simulation/game_clock.h"
#include "simulation/game_manager_base.h"
#include "simulation/grid_preview.h"
#include "simulation/level_state.h"
#include "simulation/portal_visual.h"
#include "simulation/puzzle_observer.h"

namespace hexheal {

namespace {

// Blocks whose due times the tick looks at together.
constexpr int kScanGroup = 8;
// Ticks whose times are kept for blocks resting through their claim passes, before they are settled.
constexpr std::size_t kTickHistory = 1024;

bool startsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool isOdd(int v) { return (v & 1) != 0; }

// Sets the label to `n` in decimal unless it already reads so (written without making a string).
void showCount(ShownText& label, int n) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    const std::string_view text(digits, static_cast<std::size_t>(end - digits));
    if (label.text != text) label.text = text;
}

// True when `now` is before every one of the kScanGroup due times from `due` on, compared four at a time
// (the vector types of GCC and Clang; plain code where the machine has no vector unit). A NaN due time
// counts as due, as in the tick's own test.
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = std::int32_t __attribute__((vector_size(16)));
static_assert(kScanGroup == 8);
bool noneDue(const float* due, float now) {
    Floats4 a, b;
    std::memcpy(&a, due, sizeof a);
    std::memcpy(&b, due + 4, sizeof b);
    const Floats4 n = {now, now, now, now};
    const Ints4 before = (n < a) & (n < b);  // all bits set in a lane where both are still to come
    std::uint64_t halves[2];
    std::memcpy(halves, &before, sizeof halves);
    return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

std::string floatText(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

void TileBlockManagerCls::Init() {
    TileMap_ = gameObject().getComponentInChildren<hx::HexTilemap>(true);
    Grid_ = gameObject().getComponent<hx::HexGridLayout>();
    CurrentLevel = gameObject().getComponentInParent<LevelStateBase>();
    if (!GameManager || !TileMap_ || !CurrentLevel) {
        hx::Log::error("grid Init: the scene controller, the tile map or the puzzle component is missing");
        return;
    }

    TileMap_->compressBounds();
    bounds = TileMap_->cellBounds();
    allTiles = TileMap_->getTilesBlock(bounds);
    Rows = bounds.size.y;
    Cols = bounds.size.x;

    if (CrystalCount > 0) {
        DropState_ = DropState::DroppingCrystal;
        GameClock::current().pause(PauseReason::CrystalPhase);
        setGridPreview();
        disableAllPreviews();
    }

    if (GameManager && GameManager->authorLog)
        hx::Log::info(std::to_string(Cols) + "," + std::to_string(Rows) + " total:" + std::to_string(Cols * Rows));

    Blocks.clear();
    portalGroups_.clear();
    scanDirty_ = true;
    Blocks.resize(static_cast<std::size_t>(Cols) * static_cast<std::size_t>(Rows));
    blocksMade_ = true;
    for (int x = 0; x < Cols; ++x) {
        for (int y = 0; y < Rows; ++y) {
            const hx::TileRef& t = allTiles[x + y * Cols];
            if (!t) continue;
            addBlock(x, y, GameManager->DefaultRot->Name);
            if (!startsWith(t->name, "Portal") && t->name != "DefaultRot") {
                const CellPtr& kind = GameManager->kindNamed(t->name);
                if (!kind) {
                    hx::Log::error("grid Init: tile \"" + t->name + "\" at " + std::to_string(x) + "," +
                                   std::to_string(y) + " is no cell kind");
                    continue;
                }
                float start = 0.f;
                for (const WaveStart& w : WaveStarts) {
                    if (w.cell == hx::Vec2i{x, y}) {
                        start = w.startTime;
                        break;
                    }
                }
                CurrentLevel->waves.emplace_back(start, *kind, x, y);
            } else if (startsWith(t->name, "Portal")) {
                makePortalList(x, y, t->name);
            }
        }
    }

    for (const PortalsCls& p : portals) {
        for (const PortalsCls& have : CurrentLevel->Portals) {
            if (have.BaseColor == p.BaseColor) {
                hx::Log::info("yaaaaare, portal...... ERROR...");
                break;
            }
        }
        CurrentLevel->Portals.push_back(p);
    }

    for (const HintStart& h : Hints)
        CurrentLevel->HintInfos.push_back(std::make_shared<HintInfoCls>(h.cell, h.startTime, h.type));
}

void TileBlockManagerCls::onStart() {
    if (TileMap_) TileMap_->refreshAllTiles();
}

TileBlockCls* TileBlockManagerCls::blockAt(int x, int y) const {
    if (!blocksMade_ || x < 0 || y < 0 || x >= Cols || y >= Rows) return nullptr;
    return Blocks[x + y * Cols].get();
}

TileBlockCls& TileBlockManagerCls::addBlock(int x, int y, const std::string& cellName) {
    TileMap_->setTile({x, y, 0}, GetTileBase(cellName));
    auto block = std::make_unique<TileBlockCls>();
    pos = TileMap_->getCellCenterWorld({x, y, 0});
    block->WorldPosition = pos;
    block->BlockManager = this;
    block->X = x;
    block->Y = y;
    scanDirty_ = true;
    b = block.get();
    Blocks[x + y * Cols] = std::move(block);
    b->SetCurrentCellTo(GameManager->kindNamed(cellName));
    return *b;
}

hx::TileRef TileBlockManagerCls::GetTileBase(const std::string& name_) const {
    if (!GameManager) return nullptr;
    for (const hx::TileRef& t : GameManager->AllTileBases)
        if (t && t->name == name_) return t;
    return nullptr;
}

void TileBlockManagerCls::AddRotCounter(const std::string& name_, int n) {
    auto it = RotCounter.find(name_);
    if (it == RotCounter.end()) it = RotCounter.emplace(name_, 0).first;
    it->second += n;
}

void TileBlockManagerCls::update() {
    if (GameManager) {
        showCount(GameManager->AntiBacteriaRemaining, BrushCount);
        showCount(GameManager->CrystalRemaining, CrystalCount);
    }
    if (!blocksMade_) return;

    // Column by column: blocks act on their neighbours at once, so this order decides who sees what.
    // A block whose step cannot change anything yet is passed over: nothing is due on it before dueAt_,
    // and anything written to its pending cell wakes it (pendingWritten, which also wakes the neighbours
    // that could claim the new cell), so every trace stays as it was.
    const float now = hx::Time::time();
    if (scanDirty_ || scan_.size() != Blocks.size()) buildScan();
    if (GameManager->Pool != poolSeen_ || stepEveryBlock != everyBlockSeen_) {
        // Blocks waiting for their pending cell rest only while they show a growth preview or none can
        // be taken, and no block rests while every block is to be stepped.
        poolSeen_ = GameManager->Pool;
        everyBlockSeen_ = stepEveryBlock;
        for (TileBlockCls* block : scan_)
            if (block) wakeBlock(*block);
    }
    if (tickTimes_.size() >= kTickHistory || (!tickTimes_.empty() && now < tickTimes_.back())) settlePassTrackers();
    previousTickNow_ = tickNow_;
    tickNow_ = now;
    ++ticks_;
    tickTimes_.push_back(now);
    const TileBlockCls* hidden =
        HiddenBlockPos == hx::Vec2i{0, 0} ? nullptr : blockAt(HiddenBlockPos.x, HiddenBlockPos.y);
    inTick_ = true;
    // Most frames nothing is due on most blocks, so the due times are looked at a group at a time; the
    // array is padded to whole groups with times that never come.
    const int padded = static_cast<int>(dueAt_.size());
    float* due = dueAt_.data();
    for (int g = 0; g < padded; g += kScanGroup) {
        if (noneDue(due + g, now)) continue;
        for (int s = g; s < g + kScanGroup; ++s) {
            if (now < due[s]) continue;  // read again: a step may have woken a later block of the group
            TileBlockCls* block = scan_[s];
            scanPos_ = s;
            block->rest_ = TileBlockCls::Rest::Awake;
            block->Update_(now);
            if (block == hidden) hiddenBlockCheck(*block);  // a no-op for every other block
            const bool everyFrame = block == hidden || stepEveryBlock;
            due[s] = everyFrame ? -std::numeric_limits<float>::infinity() : block->plannedWake(ticks_);
        }
    }
    inTick_ = false;
    scanPos_ = -1;

    if (firsttime) {
        firsttime = false;
        sizePointerCollider();
    }

    if (CrystalCount == 0 && DropState_ == DropState::DroppingCrystal) {
        GameClock::current().resume(PauseReason::CrystalPhase);
        DropState_ = DropState::DroppingHealing;
        disableAllPreviews();
    }
}

void TileBlockManagerCls::buildScan() {
    scanDirty_ = false;
    scan_.assign(Blocks.size(), nullptr);
    const std::size_t groups = (Blocks.size() + kScanGroup - 1) / kScanGroup;
    dueAt_.assign(groups * kScanGroup, std::numeric_limits<float>::infinity());
    tickTimes_.reserve(kTickHistory + 1);
    int s = 0;
    for (int x = 0; x < Cols; ++x) {
        for (int y = 0; y < Rows; ++y, ++s) {
            TileBlockCls* block = Blocks[x + y * Cols].get();
            scan_[s] = block;
            if (!block) continue;
            block->scanIndex_ = s;
            block->rest_ = TileBlockCls::Rest::Awake;
            dueAt_[s] = -std::numeric_limits<float>::infinity();
        }
    }
}

float TileBlockManagerCls::lastClaimPassTime(const TileBlockCls& block) const {
    using Rest = TileBlockCls::Rest;
    if (block.rest_ != Rest::TracksClock && block.rest_ != Rest::TracksPasses)
        return block.lastInternalCheckForNeigbours;
    // The ticks after the one that last stepped the block, up to the last one that has passed over it.
    const bool notYetThisTick = inTick_ && block.scanIndex_ > scanPos_;
    const std::uint64_t lastTick = ticks_ - (notYetThisTick ? 1u : 0u);
    if (lastTick <= block.restTick_) return block.lastInternalCheckForNeigbours;
    // Plants, stones and crystals note the time of every step as their last (empty) claim pass.
    if (block.rest_ == Rest::TracksClock) return notYetThisTick ? previousTickNow_ : tickNow_;
    // A spreading block runs a pass at the first tick at or after one spread delay since its last; the
    // tick times never decrease, so each next pass is found by a binary search.
    float last = block.lastInternalCheckForNeigbours;
    const float delay = block.CurrentCell->SpreadDelay;
    auto from = tickTimes_.begin() + static_cast<std::ptrdiff_t>(block.restTick_ + 1 - historyFirstTick_);
    const auto to = tickTimes_.begin() + static_cast<std::ptrdiff_t>(lastTick + 1 - historyFirstTick_);
    while (from < to) {
        from = std::lower_bound(from, to, delay + last);
        if (from == to) break;
        last = *from++;
    }
    return last;
}

void TileBlockManagerCls::settlePassTrackers() {
    for (TileBlockCls* block : scan_)
        if (block && block->rest_ == TileBlockCls::Rest::TracksPasses) {
            block->lastInternalCheckForNeigbours = lastClaimPassTime(*block);
            block->restTick_ = ticks_;
        }
    tickTimes_.clear();
    historyFirstTick_ = ticks_ + 1;
}

template <class F>
void TileBlockManagerCls::forEachGridNeighbour(int x, int y, F&& f) const {
    auto at = [&](int nx, int ny) {
        if (TileBlockCls* n = Blocks[nx + ny * Cols].get()) f(*n);
    };
    const bool right = x<Cols - 1, left = x> 0, up = y<Rows - 1, down = y> 0;
    if (right) at(x + 1, y);
    if (left) at(x - 1, y);
    if (up) at(x, y + 1);
    if (down) at(x, y - 1);
    if (!isOdd(y)) {
        if (left && down) at(x - 1, y - 1);
        if (left && up) at(x - 1, y + 1);
    } else {
        if (right && up) at(x + 1, y + 1);
        if (right && down) at(x + 1, y - 1);
    }
}

bool TileBlockManagerCls::anyNeighbourClaimable(const TileBlockCls& block, const CellCls& claimer) const {
    bool any = false;
    forEachGridNeighbour(block.X, block.Y, [&](const TileBlockCls& n) {
        const CellCls& pending = *n.CellToBe;
        any = any || (!claimer.SameKindAs(pending) && claimer.CanPreyOn(pending));
    });
    return any;
}

void TileBlockManagerCls::pendingWritten(TileBlockCls& block) {
    if (block.rest_ != TileBlockCls::Rest::Awake) wakeBlock(block);
    if (!blocksMade_ || block.X < 0 || block.Y < 0 || block.X >= Cols || block.Y >= Rows) return;
    // Grid neighbours are neighbours both ways; blocks with portal partners never rest this way. A
    // neighbour that cannot claim the new pending cell would still take nothing, and rests on.
    if (!block.CellToBe) return;
    const CellCls& pending = *block.CellToBe;
    forEachGridNeighbour(block.X, block.Y, [&](TileBlockCls& n) {
        if (n.rest_ != TileBlockCls::Rest::TracksPasses) return;
        const CellCls& claimer = *n.CellToBe;
        if (!claimer.SameKindAs(pending) && claimer.CanPreyOn(pending)) wakeBlock(n);
    });
}

void TileBlockManagerCls::previewStopped(int x, int y) {
    if (TileBlockCls* block = blockAt(x, y)) wakeBlock(*block);
}

void TileBlockManagerCls::wakeBlock(TileBlockCls& block) {
    block.lastInternalCheckForNeigbours = lastClaimPassTime(block);
    block.rest_ = TileBlockCls::Rest::Awake;
    if (block.scanIndex_ >= 0 && static_cast<std::size_t>(block.scanIndex_) < scan_.size() &&
        scan_[block.scanIndex_] == &block)
        dueAt_[block.scanIndex_] = -std::numeric_limits<float>::infinity();
}

void TileBlockManagerCls::hiddenBlockCheck(TileBlockCls& block) {
    if (HiddenBlockPos == hx::Vec2i{0, 0} || justFoundHiddenBlock) return;
    if (block.X != HiddenBlockPos.x || block.Y != HiddenBlockPos.y || !block.CurrentCell->IsAnti) return;
    if (GameManager->savedHiddenBlockFound(GameManager->CurrentActiveLevelNumber)) return;
    GameManager->spawnCopy(GameManager->HiddenBlockTemplate, block.WorldPosition, &gameObject());
    GameManager->spawnCopy(GameManager->HiddenBlockEffect, block.WorldPosition, nullptr);
    if (CurrentLevel)
        GameManager->PlayClipAndThenKillIt("HiddenBlockFoundClip", &CurrentLevel->gameObject(), true, false, 0.f, 1.f,
                                           1.f);
    justFoundHiddenBlock = true;
    GameManager->hiddenBlockUncovered();
}

void TileBlockManagerCls::sizePointerCollider() {
    auto* collider = gameObject().getComponent<hx::BoxCollider2D>();
    if (!collider || !TileMap_) return;
    const hx::Vec2 s = TileMap_->cellToWorld({Cols, Rows, 0}).xy();
    collider->size = s + s * 0.2f;
    hx::Vec2 offset = collider->size / 2.f;
    collider->offset = {offset.x - collider->size.x * 0.1f, offset.y - collider->size.y * 0.1f};
    collider->setEnabled(true);  // the grid takes presses from its first frame on
}

const std::vector<TileBlockCls*>& TileBlockManagerCls::GetSurroundingBlocks(int x, int y) {
    surroundingBlocks.clear();
    forEachGridNeighbour(x, y, [&](TileBlockCls& n) { surroundingBlocks.push_back(&n); });
    const TileBlockCls* self = Blocks[x + y * Cols].get();
    if (self && self->PortalGroup >= 0) {
        // Partners are distinct, so each is looked for only among the (at most six) grid neighbours.
        const std::size_t gridNeighbours = surroundingBlocks.size();
        for (TileBlockCls* p : portalGroups_[self->PortalGroup]) {
            if (p == self) continue;
            bool listed = false;
            for (std::size_t i = 0; i < gridNeighbours && !listed; ++i) listed = surroundingBlocks[i] == p;
            if (!listed) surroundingBlocks.push_back(p);
        }
    }
    return surroundingBlocks;
}

int TileBlockManagerCls::GetNotNullBlocksCount() const {
    int n = 0;
    for (const auto& blk : Blocks) n += blk ? 1 : 0;
    return n;
}

int TileBlockManagerCls::GetAntiBlocksCount() const {
    int n = 0;
    for (const auto& blk : Blocks) n += (blk && blk->CurrentCell->IsAnti) ? 1 : 0;
    return n;
}

int TileBlockManagerCls::GetGoodBlockExceptAntiCount() const {
    int n = 0;
    for (const auto& blk : Blocks) {
        if (!blk) continue;
        const CellCls& c = *blk->CurrentCell;
        switch (c.Kind) {
            case CellKind::DefaultRot:
            case CellKind::GreenRot:
            case CellKind::StoneRot:
            case CellKind::StoneRot2:
            case CellKind::StoneRot3:
            case CellKind::CrystalRot:
                ++n;
                break;
            case CellKind::AntiDevilRot:
                n += c.IsAnti ? 0 : 1;
                break;
            default:
                break;
        }
    }
    return n;
}

std::vector<hx::Vec2> TileBlockManagerCls::GetGreensWorldPos() const {
    std::vector<hx::Vec2> out;
    if (!CurrentLevel || !GameManager) return out;
    for (const BacteriaWaves& w : CurrentLevel->waves) {
        if (w.Cell->Name != GameManager->GreenRot->Name) continue;
        TileBlockCls* blk = blockAt(w.StartBlockPositionX, w.StartBlockPositionY);
        if (blk && blk->CurrentCell->Name == "GreenRot")
            out.push_back(TileMap_->cellToWorld({w.StartBlockPositionX, w.StartBlockPositionY, 0}).xy());
    }
    return out;
}

void TileBlockManagerCls::makePortalList(int gridX, int gridY, const std::string& PortalName) {
    const auto sep = PortalName.find('_');
    int n = 0;
    bool ok = sep != std::string::npos;
    if (ok) {
        const std::string digits = PortalName.substr(sep + 1, PortalName.find('_', sep + 1) - sep - 1);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        ok = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
    }
    if (!ok) throw std::runtime_error("portal tile \"" + PortalName + "\" has no decimal group number");
    hx::Color c = n == 1   ? GameManager->PortalVisualSampleColor1
                  : n == 2 ? GameManager->PortalVisualSampleColor2
                  : n == 3 ? GameManager->PortalVisualSampleColor3
                           : hx::Color::black();
    PortalsCls* group = nullptr;
    for (PortalsCls& p : portals)
        if (p.BaseColor == c) {
            group = &p;
            break;
        }
    if (!group) group = &portals.emplace_back(std::vector<hx::Vec2i>{}, c);
    group->BlockGridPositions.push_back({gridX, gridY});
}

bool TileBlockManagerCls::hasPortalPartners(const TileBlockCls& block) const {
    return block.PortalGroup >= 0 && portalGroups_[block.PortalGroup].size() > 1;
}

void TileBlockManagerCls::SetPortal(const PortalsCls& portalInfo) {
    const int group = static_cast<int>(portalGroups_.size());
    std::vector<TileBlockCls*>& members = portalGroups_.emplace_back();
    for (hx::Vec2i p : portalInfo.BlockGridPositions) {
        TileBlockCls* blk = blockAt(p.x, p.y);
        if (!blk || blk->PortalGroup == group) continue;  // a position named twice joins once
        hx::GameObject* marker =
            GameManager->spawnCopy(GameManager->PortalVisualTemplate, blk->WorldPosition, &gameObject());
        blk->PortalVisual = marker;
        if (marker)
            if (auto* v = marker->getComponent<PortalVisualCls>()) v->BaseColor = portalInfo.BaseColor;
        // A block belongs to one group: joining this one takes it out of the group it was in.
        if (blk->PortalGroup >= 0) std::erase(portalGroups_[blk->PortalGroup], blk);
        blk->PortalGroup = group;
        members.push_back(blk);
    }
    for (TileBlockCls* blk : members) wakeBlock(*blk);  // their neighbours are not what they were
}

// ---- drops and crystals ----

bool TileBlockManagerCls::inputBlockedByWindows(bool includeWinWindow) const {
    if (!GameManager) return true;
    return GameManager->massageWindowShowing() || GameManager->hintWindowShowing() ||
           (includeWinWindow && GameManager->winWindowShowing());
}

bool TileBlockManagerCls::brushShown() const {
    return CurrentCrystalBrushGridPreview && CurrentCrystalBrushGridPreview->gameObject().activeSelf();
}

void TileBlockManagerCls::disableAllPreviews() {
    if (GameManager && GameManager->GridPreviewParentCls_) GameManager->GridPreviewParentCls_->DisableAll();
}

void TileBlockManagerCls::setGridPreview() {
    disableAllPreviews();
    if (!GameManager || !GameManager->GridPreviewParentCls_) return;
    CurrentCrystalBrushGridPreview = GameManager->GridPreviewParentCls_->preview(CurrentCrystalBrushGridPreviewName);
    if (!CurrentCrystalBrushGridPreview) return;
    CurrentCrystalBrushGridPreview->gameObject().setActive(true);
    setGridPreviewYOffset();
}

void TileBlockManagerCls::setGridPreviewYOffset() {
    const hx::Input& input = hx::Engine::current().input();
    temppos = input.pointerWorldPosition();
    temppos.z = 0.f;
    if (input.pointerDevice() != hx::PointerDevice::Mouse) temppos.y += kBrushLift;
    if (CurrentCrystalBrushGridPreview) CurrentCrystalBrushGridPreview->transform().setPosition(temppos);
}

void TileBlockManagerCls::onPointerDown(const hx::PointerEvent& e) {
    if (GameManager && GameManager->Observer) GameManager->Observer->onGridPress();
    if (inputBlockedByWindows(true) || !blocksMade_) return;
    hx::Vec3 p = e.worldPosition;
    hx::Vec3i c = TileMap_->worldToCell(p);

    if (DropState_ == DropState::DroppingHealing && CurrentLevel->IsHintBeignShowen) {
        if (GameClock::current().scale() != 0.f) return;
        if (CurrentLevel->CurrentHint && CurrentLevel->CurrentHint->HintType_ == HintType::Rot) {
            c = {CurrentLevel->CurrentHint->GridPos.x, CurrentLevel->CurrentHint->GridPos.y, 0};
            p = TileMap_->cellToWorld(c);
        }
    }

    if (GameManager && GameManager->authorLog)
        hx::Log::info("(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ") | " +
                      floatText(hx::Time::time() - CurrentLevel->levelStartTime));

    TileBlockCls* blk = blockAt(c.x, c.y);
    if (!blk) return;
    if (DropState_ == DropState::NoDropping) return;
    if (DropState_ == DropState::DroppingCrystal) {
        if (!brushShown() && CrystalCount >= 1) setGridPreview();
        return;
    }

    const CellCls& cur = *blk->CurrentCell;
    const bool refused = BrushCount == 0 || cur.Name == "GreenRot" || cur.IsAnti || cur.Name == "DefaultRot" ||
                         cur.Name == "StoneRot" || cur.Name == "StoneRot2" || cur.Name == "StoneRot3" ||
                         cur.Name == "CrystalRot" || cur.Name == "AntiDevilRot" || GameManager->hintWindowShowing();
    if (GameManager->Observer) GameManager->Observer->onDrop(c.x, c.y, !refused);
    if (refused) {
        answerRefusal({c});
        return;
    }

    if (GameClock::current().scale() == 0.f && CurrentLevel->IsHintBeignShowen) {
        GameClock::current().resume(PauseReason::HintShown);
        CurrentLevel->CurrentHint.reset();  // the hinted drop ends the hint's pause
    }
    GameManager->spawnCopy(GameManager->DropEffect, {p.x, p.y, 0.f}, &gameObject());
    blk->BlockThatGotThisBlockInfected = blk;
    blk->CellToBe = GameManager->GetProperAnti(cur);
    --BrushCount;
    GameManager->PlayClipAndThenKillIt("DropHealingClip", &CurrentLevel->gameObject(), true, false, 0.f, 1.f, 0.85f);
}

void TileBlockManagerCls::onPointerDrag(const hx::PointerEvent&) {
    if (GameManager && GameManager->Observer) GameManager->Observer->onGridDrag();
    if (!GameManager || GameManager->massageWindowShowing() || GameManager->hintWindowShowing() || CrystalCount < 1)
        return;
    if (!blocksMade_) return;
    setGridPreviewYOffset();
    if (!CurrentCrystalBrushGridPreview) return;
    const hx::Vec3i c = TileMap_->worldToCell(CurrentCrystalBrushGridPreview->transform().position());
    bool possible = false;
    if (blockAt(c.x, c.y)) {
        GetCrystalNeigbours(c);
        possible = !CrystalBrushBlocksSelected.empty();
    }
    if (CurrentCrystalBrushGridPreview->currentPossibleState != possible)
        CurrentCrystalBrushGridPreview->ChangeDropState(possible);
}

void TileBlockManagerCls::onPointerUp(const hx::PointerEvent&) {
    if (CrystalCount == 0 || !GameManager || GameManager->massageWindowShowing() || GameManager->hintWindowShowing())
        return;
    if (!blocksMade_) return;
    if (CurrentCrystalBrushGridPreview) {
        const hx::Vec3i c = TileMap_->worldToCell(CurrentCrystalBrushGridPreview->transform().position());
        if (blockAt(c.x, c.y)) {
            if (DropState_ != DropState::DroppingCrystal || CrystalCount < 1) return;  // the brush stays as it is
            const bool ok = GetCrystalNeigbours(c) && brushShown();
            if (GameManager->Observer) GameManager->Observer->onCrystal(c.x, c.y, ok);
            if (ok) {
                --CrystalCount;
                for (TileBlockCls* blk : CrystalBrushBlocksSelected) {
                    blk->CellToBe = GameManager->CrystalRot;
                    blk->TimeForCellToChange = 0.f;
                }
                CurrentLevel->CurrentHint.reset();  // the placed crystal ends the hint's pause
                GameClock::current().resume(PauseReason::HintShown);
                GameManager->PlayClipAndThenKillIt("DropCrystalClip", &CurrentLevel->gameObject(), true, false, 0.f,
                                                   0.6f, 1.f);
            } else {
                answerRefusal(brushCells(c));
            }
        }
    }
    disableAllPreviews();
}

void TileBlockManagerCls::onPointerCancel(const hx::PointerEvent&) {
    // A press the player did not end places no crystal: the brush is put away until the next press.
    if (blocksMade_ && CrystalCount > 0) disableAllPreviews();
}

void TileBlockManagerCls::answerRefusal(const std::vector<hx::Vec3i>& cells) {
    if (TileMap_)
        for (hx::Vec3i cell : cells) CellShakeCls::Shake(*TileMap_, cell);
    if (GameManager && CurrentLevel)
        GameManager->PlayClipAndThenKillIt("DropRefusedClip", &CurrentLevel->gameObject(), true, false, 0.f, 1.f, 1.f);
}

std::vector<hx::Vec3i> TileBlockManagerCls::brushCells(hx::Vec3i c) const {
    std::vector<hx::Vec3i> out;
    if (!CurrentCrystalBrushGridPreview) return out;
    for (hx::Vec2i o : CurrentCrystalBrushGridPreview->AllTilesPositions) {
        hx::Vec3i t{c.x + o.x, c.y + o.y, 0};
        if (isOdd(c.y) && isOdd(o.y)) t.x += 1;  // as GetCrystalNeigbours places the shape
        if (blockAt(t.x, t.y)) out.push_back(t);
    }
    return out;
}

bool TileBlockManagerCls::GetCrystalNeigbours(hx::Vec3i c) {
    CrystalBrushBlocksSelected.clear();
    auto fail = [&] {
        CrystalBrushBlocksSelected.clear();
        return false;
    };
    if (!CurrentCrystalBrushGridPreview) return fail();
    for (hx::Vec2i o : CurrentCrystalBrushGridPreview->AllTilesPositions) {
        hx::Vec2i t{c.x + o.x, c.y + o.y};
        // Rows an odd distance from the shape's origin land on the other row parity, offset half a cell.
        if (isOdd(c.y) && isOdd(o.y)) t.x += 1;
        temppos2 = t;
        if (TileBlockCls* blk = blockAt(t.x, t.y)) CrystalBrushBlocksSelected.push_back(blk);
    }
    for (TileBlockCls* blk : CrystalBrushBlocksSelected)
        if (blk->CurrentCell->Name != "DefaultRot" || blk->CellToBe->Name != "DefaultRot") return fail();
    for (TileBlockCls* blk : CrystalBrushBlocksSelected)
        for (const BacteriaWaves& w : CurrentLevel->waves)
            if (w.StartBlockPositionX == blk->X && w.StartBlockPositionY == blk->Y) return fail();
    if (!CurrentLevel->IsHintBeignShowen) return true;
    crystalhintpos.clear();
    for (const auto& h : CurrentLevel->HintInfos)
        if (h->HintType_ == HintType::Crystal) crystalhintpos.push_back(h->GridPos);
    tempCrystalHint = !crystalhintpos.empty();
    if (!tempCrystalHint) return true;
    isitintheRightHintCrystalPos = false;
    for (hx::Vec2i h : crystalhintpos)
        if (h.x == c.x && h.y == c.y) isitintheRightHintCrystalPos = true;
    return isitintheRightHintCrystalPos ? true : fail();
}

}  // namespace hexheal
