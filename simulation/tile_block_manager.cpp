/*
 * Builds a puzzle's blocks from its authored starts, runs the rot one tick per frame and turns
 * presses into drops and crystals. Init has to finish first: blocksMade_ turns true near its end,
 * and ticking, block lookups and input handling give up early while it is false. Input and waves
 * act on board_, while update hands the events of each tick to present, which brings tiles,
 * previews and the observer up to date. DropState_ decides what a press means: with crystals to
 * place the game clock is paused and presses raise the brush, and once they are used up update
 * switches to healing drops.
 */
#include "simulation/tile_block_manager.h"

#include <algorithm>
#include <charconv>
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

// Testing the lowest bit also works for negative values, which a brush offset may have: -3 & 1 is
// 1, whereas -3 % 2 is -1.
bool isOdd(int v) { return (v & 1) != 0; }

// Sets the label to `n` in decimal unless it already reads so (written without making a string).
void showCount(ShownText& label, int n) {
    // Sixteen characters hold any 32-bit int (the longest, -2147483648, takes eleven), so the
    // conversion cannot run out of room and its error code is not looked at.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    const std::string_view text(digits, static_cast<std::size_t>(end - digits));
    if (label.text != text) label.text = text;
}

std::string floatText(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

// GameManager is not looked up here, so it must be set before the call. If a part is missing, Init
// returns with blocksMade_ still false and the grid stays without blocks.
void TileBlockManagerCls::Init() {
    TileMap_ = gameObject().getComponentInChildren<hx::HexTilemap>(true);
    Grid_ = gameObject().getComponent<hx::HexGridLayout>();
    CurrentLevel = gameObject().getComponentInParent<LevelStateBase>();
    if (!GameManager || !TileMap_ || !CurrentLevel) {
        hx::Log::error("grid Init: the scene controller, the tile map or the puzzle component is missing");
        return;
    }

    // The bounds are tightened before they are read, because Rows and Cols come from them and
    // every index into the block arrays depends on those two.
    TileMap_->compressBounds();
    bounds = TileMap_->cellBounds();
    Rows = bounds.size.y;
    Cols = bounds.size.x;

    // Without crystals DropState_ keeps its default, DroppingHealing, and the clock is not paused
    // here. The pause made here is ended by update, with the same reason, once CrystalCount is 0.
    if (CrystalCount > 0) {
        DropState_ = DropState::DroppingCrystal;
        GameClock::current().pause(PauseReason::CrystalPhase);
        // This picks the brush and switches it on, and the next call hides it again.
        // CurrentCrystalBrushGridPreview stays set, so the brush is ready but unseen until the
        // first press.
        setGridPreview();
        disableAllPreviews();
    }

    if (GameManager && GameManager->authorLog)
        hx::Log::info(std::to_string(Cols) + "," + std::to_string(Rows) + " total:" + std::to_string(Cols * Rows));

    // If the catalogue lists a kind twice, the later entry wins. Other is kept out, so record()
    // gives null for it.
    for (const CellPtr& k : GameManager->AllCellTypes)
        if (k && k->Kind != CellKind::Other) records_[static_cast<std::size_t>(k->Kind)] = k;
    // Tiles are found by name once, here, so that showing an event later is a plain array access.
    // A kind without a record gets a null tile.
    for (int k = 0; k < kKindCount; ++k) tiles_[k] = records_[k] ? GetTileBase(records_[k]->Name) : nullptr;
    // A spent AntiDevilRot has a picture of its own but no kind of its own, so its tile is kept
    // beside the per-kind table.
    spentTile_ = GetTileBase("AntiDevilRotDeath");

    // Each cell's start in its place on the map. The map bounds the grid; a start outside it or a second
    // start of the same cell is left out.
    const std::size_t cellCount = static_cast<std::size_t>(Cols) * static_cast<std::size_t>(Rows);
    // The entries point into CellStarts, so that vector must not change while Init still reads
    // them.
    std::vector<const CellStart*> startAt(cellCount, nullptr);
    for (const CellStart& s : CellStarts) {
        const hx::Vec2i c = s.cell;
        auto where = [c] { return "grid Init: cell " + std::to_string(c.x) + "," + std::to_string(c.y); };
        if (c.x < 0 || c.y < 0 || c.x >= Cols || c.y >= Rows) {
            hx::Log::error(where() + " lies outside the map (" + std::to_string(Cols) + " x " + std::to_string(Rows) +
                           " cells); it is left out");
            continue;
        }
        // Cells are numbered row by row: with 13 columns, (4, 2) is 4 + 2 * 13 = 30. The slot is a
        // reference, so assigning it below records the start and lets a second one for the same
        // cell be noticed.
        const CellStart*& slot = startAt[static_cast<std::size_t>(c.x + c.y * Cols)];
        if (slot) {
            hx::Log::error(where() + " is started twice; the first start counts");
            continue;
        }
        slot = &s;
    }
    // The tile map only draws: a tile it paints where no cell starts is no block.
    int paintedWithoutStart = 0;
    hx::Vec2i firstWithoutStart{};
    const std::vector<hx::TileRef> painted = TileMap_->getTilesBlock(bounds);
    // The increment stands last in the condition, so it runs only for a painted cell without a
    // start. It yields 0 for the first of them, which is the one remembered; as the scan goes by
    // columns, that is the one with the lowest x, then the lowest y.
    for (int x = 0; x < Cols; ++x)
        for (int y = 0; y < Rows; ++y)
            if (painted[static_cast<std::size_t>(x + y * Cols)] && !startAt[static_cast<std::size_t>(x + y * Cols)] &&
                paintedWithoutStart++ == 0)
                firstWithoutStart = {x, y};
    if (paintedWithoutStart > 0)
        hx::Log::error("grid Init: the tile map paints " + std::to_string(paintedWithoutStart) +
                       " cells where no cell starts (the first at " + std::to_string(firstWithoutStart.x) + "," +
                       std::to_string(firstWithoutStart.y) + "); they are no blocks");

    // Clearing before resizing leaves every slot null, even if blocks were there before. Slots of
    // cells that are not started stay null, which is how blockAt reports them.
    Blocks.clear();
    Blocks.resize(cellCount);
    // The board needs its size and its table of kinds before the loop below paints cells on it.
    board_.reset(Cols, Rows, kindTableOf(*GameManager));
    blocksMade_ = true;
    const hx::TileRef& ground = tiles_[static_cast<std::size_t>(CellKind::DefaultRot)];
    for (int x = 0; x < Cols; ++x) {
        for (int y = 0; y < Rows; ++y) {
            const CellStart* start = startAt[static_cast<std::size_t>(x + y * Cols)];
            if (!start) continue;
            auto block = std::make_unique<TileBlockCls>();
            block->WorldPosition = TileMap_->getCellCenterWorld({x, y, 0});
            block->BlockManager = this;
            block->X = x;
            block->Y = y;
            // The board hands back its own number for the cell. The block keeps it, and later
            // board calls about this block use it.
            block->Cell = board_.paint(x, y);
            Blocks[x + y * Cols] = std::move(block);
            TileMap_->setTile({x, y, 0}, ground);
            // A portal cell stays ground and gets no wave; its authored kind is not read. It is
            // only noted in its group here, and SetPortal later makes the marker and the join on
            // the board.
            if (start->isPortal()) {
                makePortalList(x, y, start->portalGroup);
            } else if (start->kind != CellKind::DefaultRot) {
                // The block already exists as ground at this point, so a kind without a record
                // costs the cell its wave and nothing more.
                const CellPtr& kind = record(start->kind);
                if (!kind) {
                    hx::Log::error("grid Init: cell " + std::to_string(x) + "," + std::to_string(y) +
                                   " starts as no cell kind (" + std::to_string(static_cast<int>(start->kind)) +
                                   "); it stays ground");
                    continue;
                }
                float begin = 0.f;
                // A cell that no WaveStart names begins at 0.
                for (const WaveStart& w : WaveStarts) {
                    if (w.cell == hx::Vec2i{x, y}) {
                        begin = w.startTime;
                        break;
                    }
                }
                // The kind is not put on the board here: the cell is ground until its wave
                // arrives.
                CurrentLevel->waves.emplace_back(begin, *kind, x, y);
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

// Both coordinates are checked because the index alone would not show a bad one: with 13 columns,
// (13, 0) gives index 13, which is the block at (0, 1). The grid owns the block, so the pointer
// lasts only until Blocks is rebuilt.
TileBlockCls* TileBlockManagerCls::blockAt(int x, int y) const {
    if (!blocksMade_ || x < 0 || y < 0 || x >= Cols || y >= Rows) return nullptr;
    return Blocks[x + y * Cols].get();
}

// Here and in present, -1 stands for no cell, and painted() is relied on to turn it down.
CellKind TileBlockManagerCls::kindAt(int x, int y) const {
    const int c = blocksMade_ ? board_.cellAt(x, y) : -1;
    return board_.painted(c) ? board_.kind(c) : CellKind::Other;
}

// The result is a reference, so the null record is static and outlives the call. A negative value
// becomes a huge index when cast and fails the same bound check as one that is too large.
const CellPtr& TileBlockManagerCls::record(CellKind k) const {
    static const CellPtr kNone;
    return static_cast<std::size_t>(k) < records_.size() ? records_[static_cast<std::size_t>(k)] : kNone;
}

void TileBlockManagerCls::arrive(int x, int y, CellKind kind, float time) {
    if (blocksMade_) board_.arrive(board_.cellAt(x, y), kind, time);
}

hx::TileRef TileBlockManagerCls::GetTileBase(const std::string& name_) const {
    if (!GameManager) return nullptr;
    for (const hx::TileRef& t : GameManager->AllTileBases)
        if (t && t->name == name_) return t;
    return nullptr;
}

// The counters are refreshed before the check for blocks, so they read correctly even on a grid
// whose Init gave up.
void TileBlockManagerCls::update() {
    if (GameManager) {
        showCount(GameManager->AntiBacteriaRemaining, BrushCount);
        showCount(GameManager->CrystalRemaining, CrystalCount);
    }
    if (!blocksMade_) return;

    // Column by column, every block once: blocks act on their neighbours at once, so this order decides
    // who sees what. What the tick did is shown afterwards, in the same order.
    const float now = hx::Time::time();
    // The board is told again before each tick whether a pool exists, so a pool that is set or
    // taken away later is noticed.
    board_.offerPreviews(GameManager->Pool != nullptr);
    present(board_.tick(now), now);

    if (firsttime) {
        firsttime = false;
        sizePointerCollider();
    }

    // Leaving DroppingCrystal makes this run once per crystal phase. A press between the last
    // crystal and this step still meets the crystal state, but raises no brush because
    // CrystalCount is already 0.
    if (CrystalCount == 0 && DropState_ == DropState::DroppingCrystal) {
        GameClock::current().resume(PauseReason::CrystalPhase);
        DropState_ = DropState::DroppingHealing;
        disableAllPreviews();
    }
}

void TileBlockManagerCls::previewEnded(int cell, const PreviewAbs& preview) {
    if (!blocksMade_ || !board_.painted(cell)) return;
    if (TileBlockCls* block = blockAt(board_.xOf(cell), board_.yOf(cell))) block->previewEnded(preview);
}

void TileBlockManagerCls::paintCell(int cell, const hx::TileRef& tile) {
    TileMap_->setTile({board_.xOf(cell), board_.yOf(cell), 0}, tile);
}

// Reached only once blocks are made, which Init does only with a GameManager, so it is used
// unchecked here and must stay set for as long as the grid is updated.
void TileBlockManagerCls::present(const std::vector<RotBoard::Event>& events, float now) {
    // The hidden block is looked at once its own step is done, before the blocks after it are shown.
    const int hiddenCell = HiddenBlockPos == hx::Vec2i{0, 0} ? -1 : board_.cellAt(HiddenBlockPos.x, HiddenBlockPos.y);
    // The position (0, 0) means that the puzzle has no hidden block, so the block in that corner
    // cannot be one.
    TileBlockCls* hidden = board_.painted(hiddenCell) ? blockAt(HiddenBlockPos.x, HiddenBlockPos.y) : nullptr;
    PuzzleObserver* observer = GameManager->Observer;
    for (const RotBoard::Event& e : events) {
        // This relies on events coming in rising cell order. With the hidden block on cell 30 and
        // events on 12, 30 and 31, the check falls between the last two. Without an event past
        // cell 30 it is made after the loop, so it happens even in a frame without events.
        if (hidden && e.cell > hiddenCell) {
            hiddenBlockCheck(*hidden);
            hidden = nullptr;
        }
        // The board's cell number is turned into coordinates first, because Blocks has its own
        // layout, x + y * Cols, and e.cell must not be taken as an index into it.
        TileBlockCls& block = *Blocks[board_.xOf(e.cell) + board_.yOf(e.cell) * Cols];
        switch (e.type) {
            case RotBoard::EventType::PlantOverrun:
                block.showGreenDieEffect();
                break;
            case RotBoard::EventType::CellChanged:
                paintCell(e.cell, tiles_[static_cast<std::size_t>(e.to)]);
                // The observer is told names rather than kinds, so with an observer present both
                // kinds need a catalogue record.
                if (observer) observer->onCellChanged(block, record(e.from)->Name, record(e.to)->Name);
                break;
            case RotBoard::EventType::AntiSpent:
                paintCell(e.cell, spentTile_);
                if (observer) observer->onAntiDevilRotSpent(block);
                break;
            case RotBoard::EventType::GrowthWanted:
            case RotBoard::EventType::GrowthStopped:
            case RotBoard::EventType::DeathWanted:
            case RotBoard::EventType::DeathStopped:
                block.showPreview(e, now);
                break;
        }
    }
    if (hidden) hiddenBlockCheck(*hidden);
}

// The find counts only while the block is healing. justFoundHiddenBlock stops a repeat in the
// frames that follow, and the saved flag stops one when the level is played again; the save is
// asked last, after the cheap tests.
void TileBlockManagerCls::hiddenBlockCheck(TileBlockCls& block) {
    if (HiddenBlockPos == hx::Vec2i{0, 0} || justFoundHiddenBlock) return;
    if (block.X != HiddenBlockPos.x || block.Y != HiddenBlockPos.y || !board_.healing(block.Cell)) return;
    if (GameManager->savedHiddenBlockFound(GameManager->CurrentActiveLevelNumber)) return;
    GameManager->spawnCopy(GameManager->HiddenBlockTemplate, block.WorldPosition, &gameObject());
    GameManager->spawnCopy(GameManager->HiddenBlockEffect, block.WorldPosition, nullptr);
    if (CurrentLevel)
        GameManager->PlayClipAndThenKillIt("HiddenBlockFoundClip", &CurrentLevel->gameObject(), true, false, 0.f, 1.f,
                                           1.f);
    justFoundHiddenBlock = true;
    GameManager->hiddenBlockUncovered();
}

// Makes the press area a little larger than the grid. If the far corner lies at x = 10, the size
// becomes 12 and the offset 6 - 1.2 = 4.8, so the box reaches from -1.2 to 10.8. Presses in the
// margin still arrive, and blockAt then finds no block for them.
void TileBlockManagerCls::sizePointerCollider() {
    auto* collider = gameObject().getComponent<hx::BoxCollider2D>();
    if (!collider || !TileMap_) return;
    const hx::Vec2 s = TileMap_->cellToWorld({Cols, Rows, 0}).xy();
    collider->size = s + s * 0.2f;
    hx::Vec2 offset = collider->size / 2.f;
    collider->offset = {offset.x - collider->size.x * 0.1f, offset.y - collider->size.y * 0.1f};
    collider->setEnabled(true);  // the grid takes presses from its first frame on
}

// The next call overwrites the returned list, so a caller that needs two results at once must copy
// the first. An unpainted cell gives an empty list.
const std::vector<TileBlockCls*>& TileBlockManagerCls::GetSurroundingBlocks(int x, int y) {
    surroundingBlocks.clear();
    const int c = board_.cellAt(x, y);
    if (!blocksMade_ || !board_.painted(c)) return surroundingBlocks;
    for (int n : board_.neighbours(c)) surroundingBlocks.push_back(blockAt(board_.xOf(n), board_.yOf(n)));
    return surroundingBlocks;
}

// Lists the plants that still stand where they started: a start that has been overrun, or whose
// wave has not yet arrived, is left out, and so is GreenRot on any cell where no GreenRot wave
// starts.
std::vector<hx::Vec2> TileBlockManagerCls::GetGreensWorldPos() const {
    std::vector<hx::Vec2> out;
    if (!CurrentLevel || !GameManager) return out;
    for (const BacteriaWaves& w : CurrentLevel->waves) {
        if (w.Cell->Kind != CellKind::GreenRot) continue;
        if (kindAt(w.StartBlockPositionX, w.StartBlockPositionY) == CellKind::GreenRot)
            out.push_back(TileMap_->cellToWorld({w.StartBlockPositionX, w.StartBlockPositionY, 0}).xy());
    }
    return out;
}

// As colour is the key, the three sample colours must differ from each other and from black, or
// separate groups would merge into one.
void TileBlockManagerCls::makePortalList(int gridX, int gridY, int group) {
    // Groups are told apart by colour: every number but 1, 2 and 3 joins the one black group.
    hx::Color c = group == 1   ? GameManager->PortalVisualSampleColor1
                  : group == 2 ? GameManager->PortalVisualSampleColor2
                  : group == 3 ? GameManager->PortalVisualSampleColor3
                               : hx::Color::black();
    PortalsCls* found = nullptr;
    for (PortalsCls& p : portals)
        if (p.BaseColor == c) {
            found = &p;
            break;
        }
    // The pointer comes from emplace_back itself, since growing the vector may move the groups
    // already in it.
    if (!found) found = &portals.emplace_back(std::vector<hx::Vec2i>{}, c);
    found->BlockGridPositions.push_back({gridX, gridY});
}

// Needs the blocks from Init, because without them no position finds a member. The members are
// gathered first and joined in one call.
void TileBlockManagerCls::SetPortal(const PortalsCls& portalInfo) {
    std::vector<int> members;
    for (hx::Vec2i p : portalInfo.BlockGridPositions) {
        TileBlockCls* blk = blockAt(p.x, p.y);
        if (!blk || std::find(members.begin(), members.end(), blk->Cell) != members.end())
            continue;  // a position named twice joins once
        hx::GameObject* marker =
            GameManager->spawnCopy(GameManager->PortalVisualTemplate, blk->WorldPosition, &gameObject());
        // A block joins its group even when no marker could be made, so the portal works without
        // its picture.
        blk->PortalVisual = marker;
        if (marker)
            if (auto* v = marker->getComponent<PortalVisualCls>()) v->BaseColor = portalInfo.BaseColor;
        members.push_back(blk->Cell);
    }
    // A block belongs to one group: joining this one takes it out of the group it was in.
    board_.joinPortalGroup(members);
}

// ---- drops and crystals ----

bool TileBlockManagerCls::inputBlockedByWindows(bool includeWinWindow) const {
    // Without a controller input counts as blocked, which lets onPointerDown use GameManager
    // unchecked after this test.
    if (!GameManager) return true;
    return GameManager->massageWindowShowing() || GameManager->hintWindowShowing() ||
           (includeWinWindow && GameManager->winWindowShowing());
}

// The brush pointer stays set while the brush is hidden, so the object's active flag has to be
// asked as well.
bool TileBlockManagerCls::brushShown() const {
    return CurrentCrystalBrushGridPreview && CurrentCrystalBrushGridPreview->gameObject().activeSelf();
}

void TileBlockManagerCls::disableAllPreviews() {
    if (GameManager && GameManager->GridPreviewParentCls_) GameManager->GridPreviewParentCls_->DisableAll();
}

// The other previews are switched off first, so one brush at most is showing. The lookup may leave
// the pointer null, which is why its users test it.
void TileBlockManagerCls::setGridPreview() {
    disableAllPreviews();
    if (!GameManager || !GameManager->GridPreviewParentCls_) return;
    CurrentCrystalBrushGridPreview = GameManager->GridPreviewParentCls_->preview(CurrentCrystalBrushGridPreviewName);
    if (!CurrentCrystalBrushGridPreview) return;
    CurrentCrystalBrushGridPreview->gameObject().setActive(true);
    setGridPreviewYOffset();
}

// With the pointer at y = 2, a finger puts the brush at y = 7 and a mouse at y = 2. Drag and
// release therefore take the cell from the brush's position, not from the pointer's.
void TileBlockManagerCls::setGridPreviewYOffset() {
    const hx::Input& input = hx::Engine::current().input();
    temppos = input.pointerWorldPosition();
    temppos.z = 0.f;
    if (input.pointerDevice() != hx::PointerDevice::Mouse) temppos.y += kBrushLift;
    if (CurrentCrystalBrushGridPreview) CurrentCrystalBrushGridPreview->transform().setPosition(temppos);
}

void TileBlockManagerCls::onPointerDown(const hx::PointerEvent& e) {
    // The observer hears of a press before any check, so ignored presses reach it too.
    if (GameManager && GameManager->Observer) GameManager->Observer->onGridPress();
    if (inputBlockedByWindows(true) || !blocksMade_) return;
    hx::Vec3 p = e.worldPosition;
    hx::Vec3i c = TileMap_->worldToCell(p);

    // During a hint a press counts only while the clock stands still. For a Rot hint it is then
    // moved to the hinted cell wherever it landed: with the hint on (4, 2), a press on (7, 5) acts
    // on (4, 2). The point p moves along, so the drop effect appears there as well.
    if (DropState_ == DropState::DroppingHealing && CurrentLevel->IsHintBeignShowen) {
        if (GameClock::current().scale() != 0.f) return;
        if (CurrentLevel->CurrentHint && CurrentLevel->CurrentHint->HintType_ == HintType::Rot) {
            c = {CurrentLevel->CurrentHint->GridPos.x, CurrentLevel->CurrentHint->GridPos.y, 0};
            p = TileMap_->cellToWorld(c);
        }
    }

    // Written before the block is looked up, so presses beside the grid are logged too.
    if (GameManager && GameManager->authorLog)
        hx::Log::info("(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ") | " +
                      floatText(hx::Time::time() - CurrentLevel->levelStartTime));

    TileBlockCls* blk = blockAt(c.x, c.y);
    if (!blk) return;
    if (DropState_ == DropState::NoDropping) return;
    // In the crystal phase a press only raises the brush; the crystal is placed on release, in
    // onPointerUp.
    if (DropState_ == DropState::DroppingCrystal) {
        if (!brushShown() && CrystalCount >= 1) setGridPreview();
        return;
    }

    // Only rot takes a drop: not ground, plants, stones, crystals or anything healing (nor an
    // AntiDevilRot, spent or not).
    const CellKind cur = board_.kind(blk->Cell);
    // A healedBy of Other means that nothing heals this kind.
    const CellKind healing = board_.kinds()[static_cast<std::size_t>(cur)].healedBy;
    bool healable = healing != CellKind::Other && !board_.healing(blk->Cell);
    // These kinds are refused outright, whatever healer the catalogue names for them.
    switch (cur) {
        case CellKind::StoneRot:
        case CellKind::StoneRot2:
        case CellKind::StoneRot3:
        case CellKind::AntiDevilRot:
            healable = false;
            break;
        default:
            break;
    }
    const bool refused = BrushCount == 0 || !healable || GameManager->hintWindowShowing();
    // Reported for accepted and refused drops alike, before either has changed anything.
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
    // The board gets the healing kind that belongs to the rot found here. Refusals have returned
    // by now, so only an accepted drop uses up a brush: 3 becomes 2, while a refused press leaves
    // 3.
    board_.drop(blk->Cell, healing);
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
    // A failed GetCrystalNeigbours empties its list, so a list with blocks in it means the shape
    // fits here. A centre off the grid is not possible at all.
    bool possible = false;
    if (blockAt(c.x, c.y)) {
        GetCrystalNeigbours(c);
        possible = !CrystalBrushBlocksSelected.empty();
    }
    // The brush is told only when the answer changes, not on every drag event.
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
            // GetCrystalNeigbours runs first because it fills the list placed below. A brush that
            // is not showing places nothing, even where the shape would fit.
            const bool ok = GetCrystalNeigbours(c) && brushShown();
            if (GameManager->Observer) GameManager->Observer->onCrystal(c.x, c.y, ok);
            if (ok) {
                // The whole shape costs one crystal, however many blocks it covers: over seven
                // blocks the count still drops by one.
                --CrystalCount;
                for (TileBlockCls* blk : CrystalBrushBlocksSelected) board_.placeCrystal(blk->Cell);
                CurrentLevel->CurrentHint.reset();  // the placed crystal ends the hint's pause
                GameClock::current().resume(PauseReason::HintShown);
                GameManager->PlayClipAndThenKillIt("DropCrystalClip", &CurrentLevel->gameObject(), true, false, 0.f,
                                                   0.6f, 1.f);
            } else {
                answerRefusal(brushCells(c));
            }
        }
    }
    // Reached after a placed crystal, after a refused one and after a release with the brush off
    // the grid. The last spends nothing and gives no refusal.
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

// Works out the shape a second time because GetCrystalNeigbours empties its list when it refuses,
// which would leave no cells to shake. Nothing is checked here except that a block exists.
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

// Answers in two ways: the return value says whether the shape may be placed, and
// CrystalBrushBlocksSelected holds the blocks it would cover. Every refusal goes through fail(),
// so blocks from a refused shape are never left in the list.
bool TileBlockManagerCls::GetCrystalNeigbours(hx::Vec3i c) {
    CrystalBrushBlocksSelected.clear();
    auto fail = [&] {
        CrystalBrushBlocksSelected.clear();
        return false;
    };
    if (!CurrentCrystalBrushGridPreview) return fail();
    for (hx::Vec2i o : CurrentCrystalBrushGridPreview->AllTilesPositions) {
        // From centre (4, 3) the offset (0, 1) gives (4, 4) and is moved on to (5, 4). From (4, 2)
        // the same offset stays at (4, 3), and the offset (0, 2) is not moved from either row.
        hx::Vec2i t{c.x + o.x, c.y + o.y};
        // Rows an odd distance from the shape's origin land on the other row parity, offset half a cell.
        if (isOdd(c.y) && isOdd(o.y)) t.x += 1;
        temppos2 = t;
        // Parts of the shape that fall beside the grid are dropped rather than refused, so a brush
        // may hang over the edge.
        if (TileBlockCls* blk = blockAt(t.x, t.y)) CrystalBrushBlocksSelected.push_back(blk);
    }
    // Each covered block must be ground now and have nothing else pending; a single block that
    // fails this refuses the whole shape.
    for (TileBlockCls* blk : CrystalBrushBlocksSelected)
        if (board_.kind(blk->Cell) != CellKind::DefaultRot || board_.pending(blk->Cell) != CellKind::DefaultRot)
            return fail();
    // A cell where a wave starts is refused even while it is still ground, whatever the wave's
    // start time.
    for (TileBlockCls* blk : CrystalBrushBlocksSelected)
        for (const BacteriaWaves& w : CurrentLevel->waves)
            if (w.StartBlockPositionX == blk->X && w.StartBlockPositionY == blk->Y) return fail();
    if (!CurrentLevel->IsHintBeignShowen) return true;
    crystalhintpos.clear();
    // Crystal hints are gathered from the whole level, not just the one on show. If there are
    // none, the hint does not limit where a crystal goes.
    for (const auto& h : CurrentLevel->HintInfos)
        if (h->HintType_ == HintType::Crystal) crystalhintpos.push_back(h->GridPos);
    tempCrystalHint = !crystalhintpos.empty();
    if (!tempCrystalHint) return true;
    isitintheRightHintCrystalPos = false;
    // The centre has to match a hint exactly: with a hint on (1, 3), a brush centred on (2, 3) is
    // refused even if it covers (1, 3).
    for (hx::Vec2i h : crystalhintpos)
        if (h.x == c.x && h.y == c.y) isitintheRightHintCrystalPos = true;
    return isitintheRightHintCrystalPos ? true : fail();
}

}  // namespace hexheal
