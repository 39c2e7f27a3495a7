#pragma once
// The grid of one puzzle: a component on the puzzle's grid object, above its hexagonal tile map. Init
// turns every painted cell into a block of empty ground and every painted kind into a wave; the tick
// advances every block once per frame. The grid also answers the neighbour query, counts blocks for the
// win and lose rules and takes the player's drops and crystal brushes.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/collider.h"
#include "platform/component.h"
#include "platform/hex_tilemap.h"
#include "platform/input.h"
#include "simulation/bacteria_waves.h"
#include "simulation/brush_shapes.h"
#include "simulation/hint_info.h"
#include "simulation/portals.h"
#include "simulation/tile_block.h"

namespace hexheal {

class GameManagerBase;
class LevelStateBase;
class GridPreviewCls;
class PoolCls;

// How far (world units) the crystal brush floats above a finger, so the finger does not hide it. A
// player who wants the brush on a cell presses there and drags this far down. Under a mouse cursor,
// which hides nothing, the brush's centre is the cell under the cursor.
inline constexpr float kBrushLift = 5.f;

class TileBlockManagerCls : public hx::Component {
public:
    enum class DropState { DroppingHealing = 1, DroppingCrystal = 2, NoDropping = 3 };

    void Init();
    void onStart() override;
    void update() override;

    // Fills `surroundingBlocks` with the neighbours of block (x, y): up to six grid neighbours in the fixed
    // order, then its portal partners. The list is reused, so a query allocates nothing once warm.
    const std::vector<TileBlockCls*>& GetSurroundingBlocks(int x, int y);
    TileBlockCls& addBlock(int x, int y, const std::string& cellName);
    hx::TileRef GetTileBase(const std::string& name_) const;
    void AddRotCounter(const std::string& name_, int n);
    int GetNotNullBlocksCount() const;
    int GetGoodBlockExceptAntiCount() const;
    int GetAntiBlocksCount() const;
    std::vector<hx::Vec2> GetGreensWorldPos() const;
    void makePortalList(int gridX, int gridY, const std::string& PortalName);
    void SetPortal(const PortalsCls& portalInfo);

    // Drops and crystals.
    void onPointerDown(const hx::PointerEvent& e) override;
    void onPointerDrag(const hx::PointerEvent& e) override;
    void onPointerUp(const hx::PointerEvent& e) override;
    void onPointerCancel(const hx::PointerEvent& e) override;
    bool GetCrystalNeigbours(hx::Vec3i CenterBlockPos);
    void setGridPreview();
    void setGridPreviewYOffset();

    // The block at (x, y), or null (outside the grid or unpainted).
    TileBlockCls* blockAt(int x, int y) const;
    // Called when something is written to a resting block: the tick steps it again from its next turn.
    void wakeBlock(TileBlockCls& block);
    // Called when a preview that the block at (x, y) rests on stops being shown: wakes that block.
    void previewStopped(int x, int y);
    // Called when the pending cell of `block` is written: wakes it, and the neighbours resting until a
    // neighbour's pending cell changes.
    void pendingWritten(TileBlockCls& block);
    // The block's lastInternalCheckForNeigbours as stepping it every frame would have it: a resting block
    // has its field brought up to date only when it is woken.
    float lastClaimPassTime(const TileBlockCls& block) const;
    // True when a claim pass of `block` on behalf of `claimer` would take one of its grid neighbours.
    bool anyNeighbourClaimable(const TileBlockCls& block, const CellCls& claimer) const;
    bool hasBlocks() const { return blocksMade_; }
    // True when the block belongs to a portal group with other members.
    bool hasPortalPartners(const TileBlockCls& block) const;
    // The blocks of portal group `group` (a block's PortalGroup), in the order the group was set.
    const std::vector<TileBlockCls*>& portalGroup(int group) const { return portalGroups_[group]; }
    // Steps every block every frame, passing over none: the plain tick, slower, which the tick that lets
    // blocks rest must match state for state (the grid tests run both).
    bool stepEveryBlock = false;

    // --- authored ---
    int BrushCount = 0;
    int CrystalCount = 0;
    AllGridPreviewNames CurrentCrystalBrushGridPreviewName = AllGridPreviewNames::GridPreviewCircle1;
    std::vector<WaveStart> WaveStarts;  // the first one naming a cell counts
    std::vector<HintStart> Hints;
    hx::Vec2i HiddenBlockPos{0, 0};

    // --- set by code ---
    GridPreviewCls* CurrentCrystalBrushGridPreview = nullptr;
    hx::HexGridLayout* Grid_ = nullptr;
    hx::HexTilemap* TileMap_ = nullptr;
    std::vector<hx::TileRef> allTiles;
    hx::BoundsInt bounds{};
    GameManagerBase* GameManager = nullptr;
    LevelStateBase* CurrentLevel = nullptr;
    std::vector<std::unique_ptr<TileBlockCls>> Blocks;
    int BlockesCleaned = 0;
    int Cols = 0;
    int Rows = 0;
    std::vector<PortalsCls> portals;
    DropState DropState_ = DropState::DroppingHealing;
    std::map<std::string, int, std::less<>> RotCounter;
    hx::Vec3 temppos{};
    bool firsttime = true;
    bool justFoundHiddenBlock = false;
    std::vector<TileBlockCls*> surroundingBlocks;
    hx::Vec3 pos{};
    TileBlockCls* b = nullptr;
    hx::Vec2i temppos2{};
    bool tempCrystalHint = false;
    bool isitintheRightHintCrystalPos = false;
    std::vector<hx::Vec2i> crystalhintpos;
    std::vector<TileBlockCls*> CrystalBrushBlocksSelected;

private:
    void hiddenBlockCheck(TileBlockCls& block);
    void sizePointerCollider();
    void disableAllPreviews();
    bool brushShown() const;
    bool inputBlockedByWindows(bool includeWinWindow) const;
    // A refused drop or crystal: the cells shake and the refusal sound plays.
    void answerRefusal(const std::vector<hx::Vec3i>& cells);
    // The cells of the grid the brush covers with its centre on `c`.
    std::vector<hx::Vec3i> brushCells(hx::Vec3i c) const;

    void buildScan();
    // Brings every block resting through its claim passes up to date and starts the record of tick times
    // afresh (it is kept short, and only while the clock never goes back).
    void settlePassTrackers();
    // Calls f(block) for each painted grid neighbour of (x, y), in the neighbour query's order.
    template <class F>
    void forEachGridNeighbour(int x, int y, F&& f) const;

    bool blocksMade_ = false;
    // Each portal group's blocks, kept once per group: a map of many portals costs one entry per portal.
    std::vector<std::vector<TileBlockCls*>> portalGroups_;
    // The tick's scan order (column by column) with, per block, the game time before which its step can
    // change nothing; unpainted cells never come due.
    std::vector<TileBlockCls*> scan_;
    std::vector<float> dueAt_;
    bool scanDirty_ = true;
    bool inTick_ = false;
    int scanPos_ = -1;
    std::uint64_t ticks_ = 0;
    float tickNow_ = 0.f;
    float previousTickNow_ = 0.f;
    const PoolCls* poolSeen_ = nullptr;
    bool everyBlockSeen_ = false;
    // The game time of each tick from historyFirstTick_ on, for blocks resting through their claim passes.
    std::vector<float> tickTimes_;
    std::uint64_t historyFirstTick_ = 1;
};

}  // namespace hexheal
