#pragma once
// The rot of one puzzle as plain data: per cell the kind it holds, the kind pending on it and when that
// takes over, when it last ran a claim pass, when a healing cell ends, whether an AntiDevilRot is spent,
// its portal group, and which previews the view shows on it. tick(now) advances every cell once, column
// by column, and returns what happened in that frame; the grid's view turns those events into tiles,
// sounds, previews and effects afterwards. Nothing here knows about the engine, objects or names: kinds
// are small integers (CellKind).
//
// A cell whose step cannot change anything before a known time is passed over until then (or until
// something is written to it); every cell still ends each tick exactly as if it had been stepped.
//
// A cell's current and pending kind each come from a record, as a change copies the pending record: a
// record made when a cell changes belongs to that cell and is shared by every neighbour it claims. The
// only thing that ever changes on a record is an AntiDevilRot's healing flag, which goes when it is
// spent; a neighbour that takes over a claim of a spent AntiDevilRot arrives without it.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "simulation/cell.h"

namespace hexheal {

class CellCatalogue;

inline constexpr int kKindCount = 16;

// The constants of one kind, as the catalogue has them.
struct KindRules {
    float spreadDelay = 0.f;
    float lifeTime = 0.f;
    bool anti = false;
    std::uint32_t preys = 0;  // bit k: takes cells pending kind k
    // The healing kind a drop on this kind pends, or Other when a drop cannot heal it.
    CellKind healedBy = CellKind::Other;
};
using KindTable = std::array<KindRules, kKindCount>;

// The constants of the catalogue's sixteen kinds.
KindTable kindTableOf(const CellCatalogue& catalogue);

class RotBoard {
public:
    // Time values that mean "no healing end pending" (as the blocks always kept it).
    static constexpr float kNoEnd = -100.f;
    // A plant that is claimed while nothing is pending on it changes over this soon, whatever the attacker.
    static constexpr float kPlantChangeDelay = 0.01f;
    // An AntiDevilRot is spent this long after it arrived.
    static constexpr float kAntiDevilRotSpentAfter = 0.4f;

    enum class EventType : std::uint8_t {
        // `from` changed to `to` on the cell (not its first cell).
        CellChanged,
        // A plant was overrun (comes just before its CellChanged).
        PlantOverrun,
        // An AntiDevilRot was spent and stays on the cell without healing.
        AntiSpent,
        // The cell waits for `to` (from `claimer`, arriving at `changeTime`) and shows no growth preview:
        // the view shows one if it can (showsGrowth). Asked again every frame until it does.
        GrowthWanted,
        // The growth preview the cell shows is of a kind no longer pending: it ends early and is no
        // longer the cell's. A GrowthWanted for the new kind follows.
        GrowthStopped,
        // A healing cell of kind `from` ended and ground (`to`) is pending: the view shows its death
        // preview if it can (showsDeath).
        DeathWanted,
        // Something other than ground is pending on a cell that shows its death preview: it ends early.
        DeathStopped,
    };
    struct Event {
        EventType type;
        CellKind from = CellKind::Other;
        CellKind to = CellKind::Other;
        int cell = -1;
        int claimer = -1;
        float changeTime = 0.f;
    };

    // A board of cols x rows unpainted cells.
    void reset(int cols, int rows, const KindTable& kinds);
    const KindTable& kinds() const { return kinds_; }
    int cols() const { return cols_; }
    int rows() const { return rows_; }
    // Cells are numbered in the tick's order, column by column.
    int cellAt(int x, int y) const { return x < 0 || y < 0 || x >= cols_ || y >= rows_ ? -1 : x * rows_ + y; }
    int xOf(int cell) const { return cell / rows_; }
    int yOf(int cell) const { return cell % rows_; }
    int cellCount() const { return cols_ * rows_; }
    // Makes (x, y) a cell of bare ground; returns it.
    int paint(int x, int y);
    bool painted(int cell) const { return cell >= 0 && cur_[cell] != kUnpainted; }

    // Puts `cells` into a new portal group (a cell in another group leaves it); returns the group.
    int joinPortalGroup(std::span<const int> cells);
    int portalGroupOf(int cell) const { return group_[cell]; }
    const std::vector<int>& portalGroup(int group) const { return groups_[group]; }
    // The cell's neighbours as a claim pass takes them: up to six grid neighbours in a fixed order, then
    // its portal partners. The list is reused.
    const std::vector<int>& neighbours(int cell);

    // What the player and the waves do. A wave pends its kind to arrive now; a drop pends the healing
    // kind of the cell's kind from the cell itself (the countdown stays as it was); a crystal arrives at
    // once. The pending record is the catalogue's.
    void arrive(int cell, CellKind kind, float changeTime);
    void drop(int cell, CellKind healing);
    void placeCrystal(int cell);

    // Advances every cell one step at game time `now`. The events are valid until the next tick.
    const std::vector<Event>& tick(float now);

    // --- reading a cell ---
    CellKind kind(int cell) const { return static_cast<CellKind>(cur_[cell]); }
    CellKind pending(int cell) const { return static_cast<CellKind>(pend_[cell]); }
    // The current record's healing flag (false on a spent AntiDevilRot and on one that arrived spent).
    bool healing(int cell) const { return flags_[cell] & kCurAnti; }
    bool pendingHealing(int cell) const { return flags_[cell] & kPendAnti; }
    bool spent(int cell) const { return flags_[cell] & kSpent; }
    float changeTime(int cell) const { return changeAt_[cell]; }
    float lastClaimPass(int cell) const;
    float endsAt(int cell) const { return dieAt_[cell]; }
    float lastChange(int cell) const { return changedAt_[cell]; }
    int claimer(int cell) const { return claimer_[cell]; }

    // --- what the view shows, as the board must know it ---
    // Whether the view has previews to show at all (no pool: it never asks for growth previews).
    void offerPreviews(bool offered);
    // The view shows a growth preview of `kind` on the cell / a death preview; the preview ended (its
    // life ran out, it ended early or went away).
    void showsGrowth(int cell, CellKind kind);
    void showsDeath(int cell);
    void growthEnded(int cell);
    void deathEnded(int cell);
    // The kind of the growth preview shown on the cell (Other: none), and whether it shows a death one.
    CellKind growthShown(int cell) const { return static_cast<CellKind>(growth_[cell]); }
    bool deathShown(int cell) const { return flags_[cell] & kDeath; }

    // --- counts the rules read ---
    // Cells holding each kind; a spent AntiDevilRot is not counted.
    std::array<int, kKindCount> counts{};
    // Changes from a non-healing record to a healing one.
    int cleaned = 0;
    int paintedCells() const { return painted_; }
    // Cells whose record heals.
    int healingCells() const;
    // Ground, plants, stones and crystals, and AntiDevilRot that no longer heals.
    int goodCellsExceptHealing() const;

private:
    static constexpr std::uint8_t kUnpainted = 0xff;
    static constexpr std::uint8_t kNoPreview = static_cast<std::uint8_t>(CellKind::Other);
    enum : std::uint8_t {
        kCurAnti = 1,
        kPendAnti = 2,
        kSpent = 4,
        kDeath = 8,           // shows a death preview
        kDeathStopping = 16,  // ... told to end early
        kFollowsClock = 32,   // resting with a claim pass due every frame (see wake)
    };

    void step(int c, float now);
    // The game time before which the cell's step can change nothing (it then rests), worked out after
    // its step.
    float dueAfterStep(int c, float now);
    // Something was written to the cell from outside its own step: it is stepped again from its turn in
    // the next tick (or this one, if its turn is still to come).
    void wake(int c);
    void change(int c, float now);
    void claimAround(int c, float now);
    bool canClaim(int c) const;
    void spend(int c);
    void setPendingRecord(int c, CellKind k);
    void note(EventType t, int c, std::uint8_t from, std::uint8_t to) {
        events_.push_back({t, static_cast<CellKind>(from), static_cast<CellKind>(to), c});
    }
    const KindRules& rules(std::uint8_t k) const { return kinds_[k]; }

    int cols_ = 0, rows_ = 0, painted_ = 0;
    KindTable kinds_{};
    std::vector<std::uint8_t> cur_, pend_, flags_, growth_;
    std::vector<float> changeAt_, lastPass_, dieAt_, changedAt_, due_;
    // The tick in which a cell began to follow the clock (kFollowsClock).
    std::vector<std::uint32_t> followsFrom_;
    std::vector<std::int32_t> claimer_;
    // The pending record: the cell whose record it is (-1: the catalogue's) and which of its records.
    std::vector<std::int32_t> pendFrom_;
    std::vector<std::uint32_t> pendGen_, gen_;
    // Grid neighbours, six slots a cell (-1 for none), and portal groups.
    std::vector<std::int32_t> grid_;
    std::vector<std::int32_t> group_;
    std::vector<std::vector<int>> groups_;
    std::vector<int> around_;
    std::vector<Event> events_;
    bool previewsOffered_ = true;
    // The tick under way (the cell being stepped), this tick's time and the previous one's.
    bool inTick_ = false;
    int stepping_ = -1;
    float now_ = 0.f, previousNow_ = 0.f;
    std::uint32_t ticks_ = 0;
};

}  // namespace hexheal
