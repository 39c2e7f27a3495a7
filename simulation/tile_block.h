#pragma once
// One hexagonal block of a puzzle's grid: the cell it holds, the cell pending on it and when that takes
// over. Its step carries out pending changes, makes spreading cells claim their neighbours, ends healing
// cells after their life time and spends an AntiDevilRot 0.4 s after it arrived.

#include <cstdint>
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "simulation/cell.h"

namespace hexheal {

class TileBlockManagerCls;
class PreviewAbs;
class TileBlockCls;

// A block's pending cell. It reads like the cell pointer it holds; writing it also tells the grid, whose
// tick passes over blocks that have nothing due until something is written to them.
class PendingCell {
public:
    explicit PendingCell(TileBlockCls& owner) : owner_(&owner) {}
    PendingCell(const PendingCell&) = delete;
    PendingCell& operator=(const PendingCell& other) { return *this = other.ptr_; }
    PendingCell& operator=(const CellPtr& cell);

    operator const CellPtr&() const { return ptr_; }
    const CellPtr& get() const { return ptr_; }
    CellCls* operator->() const { return ptr_.get(); }
    CellCls& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    friend bool operator==(const PendingCell& a, const CellPtr& b) { return a.ptr_ == b; }

private:
    CellPtr ptr_;
    TileBlockCls* owner_;
};

class TileBlockCls {
public:
    TileBlockCls() = default;
    TileBlockCls(const TileBlockCls&) = delete;
    TileBlockCls& operator=(const TileBlockCls&) = delete;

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
    PendingCell CellToBe{*this};
    TileBlockCls* BlockThatGotThisBlockInfected = nullptr;
    CellPtr CurrentCell;
    CellPtr lastCell;
    float lastInternalCheckForNeigbours = 0.f;
    float timeToDie = -100.f;
    hx::Vec3 WorldPosition{};
    hx::Ref<PreviewAbs> PreviewBirth;
    hx::Ref<PreviewAbs> PreviewDeath;
    // The portal group the block belongs to (an index into the grid's groups), or -1. The grid keeps each
    // group's blocks once; every member counts the others as neighbours.
    int PortalGroup = -1;
    hx::Ref<hx::GameObject> PortalVisual;
    CellPtr justCreatedCell;
    float lastChangeTime = 0.f;
    bool isAntiDevilRotDeath = false;

    // How the grid's tick may pass over this block until something is written to it (see the tick).
    enum class Rest : std::uint8_t { Awake, Quiet, TracksClock, TracksPasses };
    // After a step in the tick: the earliest game time at which the next step can change anything, or
    // -infinity when the block must be stepped every frame. Marks the block resting accordingly.
    float plannedWake(std::uint64_t tick);

private:
    friend class TileBlockManagerCls;
    friend class PendingCell;
    void wake();

    int scanIndex_ = -1;
    Rest rest_ = Rest::Awake;
    std::uint64_t restTick_ = 0;

    void paint(const std::string& tileName);
    // Lets go of a preview that went back to its pool (inactive) or was destroyed.
    static void forgetInactivePreview(hx::Ref<PreviewAbs>& preview);
    // True when every preview the block holds is shown and will tell the grid when it stops (the block
    // may then rest): its step would do nothing with them until then.
    bool previewsWatched();
    // False when a claim pass on behalf of `newCell` could not take any neighbour.
    bool canClaim(const CellCls& newCell) const;
};

}  // namespace hexheal
