#pragma once
// The grid of one puzzle: a component on the puzzle's grid object, above its hexagonal tile map. Init
// turns every cell the puzzle starts (`CellStarts`) into a block of empty ground on the grid's RotBoard,
// every kind a cell starts with into a wave and every portal into its group; the tile map only draws. Each frame the
// grid ticks the board, then shows the frame's events: tiles, sounds, previews, effects and the observer's calls. It
// also counts blocks for the win and lose rules and turns the player's drops and crystal brushes into board calls.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/collider.h"
#include "platform/component.h"
#include "platform/hex_tilemap.h"
#include "platform/input.h"
#include "simulation/bacteria_waves.h"
#include "simulation/brush_shapes.h"
#include "simulation/cell_start.h"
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

    // The neighbours of block (x, y) as a claim pass takes them: up to six grid neighbours in the fixed
    // order, then its portal partners. The list is reused, so a query allocates nothing once warm.
    const std::vector<TileBlockCls*>& GetSurroundingBlocks(int x, int y);
    int GetNotNullBlocksCount() const { return board_.paintedCells(); }
    int GetGoodBlockExceptAntiCount() const { return board_.goodCellsExceptHealing(); }
    int GetAntiBlocksCount() const { return board_.healingCells(); }
    // Changes from a non-healing cell to a healing one so far.
    int cleanedCount() const { return board_.cleaned; }
    std::vector<hx::Vec2> GetGreensWorldPos() const;
    // Puts (gridX, gridY) in the portal group numbered `group`.
    void makePortalList(int gridX, int gridY, int group);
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
    bool hasBlocks() const { return blocksMade_; }
    // The rot itself. The grid ticks it once a frame and shows what happened.
    RotBoard& board() { return board_; }
    const RotBoard& board() const { return board_; }
    // The kind held at (x, y) (Other outside the grid or unpainted), and its catalogue record.
    CellKind kindAt(int x, int y) const;
    const CellPtr& cellAt(int x, int y) const { return record(kindAt(x, y)); }
    // Makes `kind` arrive on (x, y) at `time` (a wave).
    void arrive(int x, int y, CellKind kind, float time);
    // The catalogue's record of a kind (null for Other).
    const CellPtr& record(CellKind k) const;
    // A preview the block on `cell` took stopped being shown.
    void previewEnded(int cell, const PreviewAbs& preview);

    // --- authored ---
    int BrushCount = 0;
    int CrystalCount = 0;
    AllGridPreviewNames CurrentCrystalBrushGridPreviewName = AllGridPreviewNames::GridPreviewCircle1;
    std::vector<CellStart> CellStarts;  // every painted cell, as the puzzle starts it
    std::vector<WaveStart> WaveStarts;  // the first one naming a cell counts
    std::vector<HintStart> Hints;
    hx::Vec2i HiddenBlockPos{0, 0};

    // --- set by code ---
    GridPreviewCls* CurrentCrystalBrushGridPreview = nullptr;
    hx::HexGridLayout* Grid_ = nullptr;
    hx::HexTilemap* TileMap_ = nullptr;
    hx::BoundsInt bounds{};
    GameManagerBase* GameManager = nullptr;
    LevelStateBase* CurrentLevel = nullptr;
    std::vector<std::unique_ptr<TileBlockCls>> Blocks;
    int Cols = 0;
    int Rows = 0;
    std::vector<PortalsCls> portals;
    DropState DropState_ = DropState::DroppingHealing;
    hx::Vec3 temppos{};
    bool firsttime = true;
    bool justFoundHiddenBlock = false;
    std::vector<TileBlockCls*> surroundingBlocks;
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

    // Shows what the board's tick did, in the tick's order.
    void present(const std::vector<RotBoard::Event>& events, float now);
    void paintCell(int cell, const hx::TileRef& tile);
    hx::TileRef GetTileBase(const std::string& name_) const;

    bool blocksMade_ = false;
    RotBoard board_;
    // Per kind: the catalogue's record, its tile; and the tile of a spent AntiDevilRot.
    std::array<CellPtr, kKindCount> records_{};
    std::array<hx::TileRef, kKindCount> tiles_{};
    hx::TileRef spentTile_;
};

}  // namespace hexheal
