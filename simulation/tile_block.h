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
    void showGreenDieEffect();
    void previewBirthStuff();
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
    void forgetInactivePreviews(bool birth, bool death);
};

}  // namespace hexheal
