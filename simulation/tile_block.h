#pragma once
// One hexagonal block of a puzzle's grid: the cell it holds, the cell pending on it and when that takes
// over. Its step carries out pending changes, makes spreading cells claim their neighbours, ends healing
// cells after their life time and spends an AntiDevilRot 0.4 s after it arrived.

#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "simulation/cell.h"

namespace hexheal {

class TileBlockManagerCls;
class PreviewAbs;

class TileBlockCls {
public:
    const CellPtr& GetCurrentCell() const { return CurrentCell; }
    void SetCurrentCellTo(const CellPtr& cell);
    void Update_();
    // One claim pass on the neighbours on behalf of `newCell` (a record this block holds).
    void ChangeNiegboursCell(const CellPtr& newCell);
    // The same, with the frame's game time read once by the caller (the clock does not move in a frame).
    void SetCurrentCellTo(const CellPtr& cell, float now);
    void Update_(float now);
    void ChangeNiegboursCell(const CellPtr& newCell, float now);
    void showGreenDieEffect();
    void previewBirthStuff();
    void previewBirthStuff(float now);
    void previewDeathStuff();
    PreviewAbs* newPreviewBirth();

    int X = 0;
    int Y = 0;
    TileBlockManagerCls* BlockManager = nullptr;
    float TimeForCellToChange = 0.f;
    CellPtr CellToBe;
    TileBlockCls* BlockThatGotThisBlockInfected = nullptr;
    CellPtr CurrentCell;
    CellPtr lastCell;
    float lastInternalCheckForNeigbours = 0.f;
    float timeToDie = -100.f;
    hx::Vec3 WorldPosition{};
    hx::Ref<PreviewAbs> PreviewBirth;
    hx::Ref<PreviewAbs> PreviewDeath;
    std::vector<TileBlockCls*> ConnectedPortalBlocks;
    hx::Ref<hx::GameObject> PortalVisual;
    CellPtr justCreatedCell;
    float lastChangeTime = 0.f;
    bool isAntiDevilRotDeath = false;
    std::vector<TileBlockCls*> neigbours;

private:
    void paint(const std::string& tileName);
    // Lets go of a preview that went back to its pool (inactive) or was destroyed.
    static void forgetInactivePreview(hx::Ref<PreviewAbs>& preview);
    // False when a claim pass on behalf of `newCell` could not take any neighbour.
    bool canClaim(const CellCls& newCell) const;
};

}  // namespace hexheal
