#include "simulation/rot_board.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "simulation/cell_catalogue.h"

namespace hexheal {

namespace {
constexpr auto kGround = static_cast<std::uint8_t>(CellKind::DefaultRot);
constexpr auto kPlant = static_cast<std::uint8_t>(CellKind::GreenRot);
constexpr auto kAntiDevil = static_cast<std::uint8_t>(CellKind::AntiDevilRot);
constexpr int kSlots = 6;

// Cells whose due times the tick looks at together.
constexpr int kGroup = 8;

// True when `now` is before every one of the kGroup due times from `due` on, compared four at a time
// (the vector types of GCC and Clang).
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = std::int32_t __attribute__((vector_size(16)));
static_assert(kGroup == 8);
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
}  // namespace

KindTable kindTableOf(const CellCatalogue& c) {
    KindTable t{};
    for (const CellPtr& k : c.AllCellTypes) {
        if (!k || k->Kind == CellKind::Other) continue;
        KindRules& r = t[static_cast<std::size_t>(k->Kind)];
        r.spreadDelay = k->SpreadDelay;
        r.lifeTime = k->LifeTime;
        r.anti = k->IsAnti;
        r.preys = k->Preys && !k->Preys->empty() ? k->PreyMask : 0u;
        try {
            r.healedBy = c.GetProperAnti(*k)->Kind;
        } catch (const std::logic_error&) {
            r.healedBy = CellKind::Other;  // nothing heals it
        }
    }
    return t;
}

void RotBoard::reset(int cols, int rows, const KindTable& kinds) {
    cols_ = std::max(cols, 0);
    rows_ = std::max(rows, 0);
    painted_ = 0;
    kinds_ = kinds;
    const auto n = static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_);
    cur_.assign(n, kUnpainted);
    pend_.assign(n, kUnpainted);
    flags_.assign(n, 0);
    growth_.assign(n, kNoPreview);
    // Padded to whole groups with times that never come.
    due_.assign((n + kGroup - 1) / kGroup * kGroup, std::numeric_limits<float>::infinity());
    followsFrom_.assign(n, 0);
    changeAt_.assign(n, 0.f);
    lastPass_.assign(n, 0.f);
    dieAt_.assign(n, kNoEnd);
    changedAt_.assign(n, 0.f);
    claimer_.assign(n, -1);
    pendFrom_.assign(n, -1);
    pendGen_.assign(n, 0);
    gen_.assign(n, 0);
    grid_.assign(n * kSlots, -1);
    group_.assign(n, -1);
    groups_.clear();
    counts.fill(0);
    cleaned = 0;
    events_.clear();
    inTick_ = false;
    stepping_ = -1;
    now_ = previousNow_ = 0.f;
    ticks_ = 0;
}

int RotBoard::paint(int x, int y) {
    const int c = cellAt(x, y);
    if (c < 0 || painted(c)) return c;
    ++painted_;
    cur_[c] = pend_[c] = kGround;
    due_[c] = -std::numeric_limits<float>::infinity();
    ++counts[kGround];
    // Grid neighbours are neighbours both ways: the new cell fills its own slots and the slot of each
    // painted neighbour that points back at it. Rows alternate: even rows reach their diagonal
    // neighbours to the left, odd rows to the right.
    const bool odd = (y & 1) != 0;
    const int dx = odd ? 1 : -1;
    const int at[kSlots][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}, {x + dx, y + dx}, {x + dx, y - dx}};
    // Slot of the neighbour that points back: right and left swap, up and down swap, and a diagonal
    // neighbour, on the other row parity, points back through the same slot.
    constexpr int back[kSlots] = {1, 0, 3, 2, 4, 5};
    for (int s = 0; s < kSlots; ++s) {
        const int n = cellAt(at[s][0], at[s][1]);
        if (n < 0 || !painted(n)) continue;
        grid_[static_cast<std::size_t>(c) * kSlots + s] = n;
        grid_[static_cast<std::size_t>(n) * kSlots + back[s]] = c;
    }
    return c;
}

int RotBoard::joinPortalGroup(std::span<const int> cells) {
    const int g = static_cast<int>(groups_.size());
    std::vector<int>& members = groups_.emplace_back();
    for (int c : cells) {
        if (!painted(c) || group_[c] == g) continue;  // a cell named twice joins once
        if (group_[c] >= 0) std::erase(groups_[group_[c]], c);
        group_[c] = g;
        members.push_back(c);
    }
    return g;
}

template <class F>
static void forEachNeighbourOf(int c, const std::int32_t* grid, const std::vector<std::int32_t>& group,
                               const std::vector<std::vector<int>>& groups, F&& f) {
    const std::int32_t* slots = grid + static_cast<std::size_t>(c) * kSlots;
    for (int s = 0; s < kSlots; ++s)
        if (slots[s] >= 0) f(slots[s]);
    if (group[c] < 0) return;
    for (int p : groups[group[c]]) {
        if (p == c) continue;
        // A partner that is also a grid neighbour was taken already.
        if (std::find(slots, slots + kSlots, p) != slots + kSlots) continue;
        f(p);
    }
}

const std::vector<int>& RotBoard::neighbours(int cell) {
    around_.clear();
    if (painted(cell)) forEachNeighbourOf(cell, grid_.data(), group_, groups_, [&](int n) { around_.push_back(n); });
    return around_;
}

void RotBoard::setPendingRecord(int c, CellKind k) {
    pend_[c] = static_cast<std::uint8_t>(k);
    pendFrom_[c] = -1;
    const bool anti = static_cast<std::size_t>(k) < kinds_.size() && kinds_[static_cast<std::size_t>(k)].anti;
    flags_[c] = anti ? flags_[c] | kPendAnti : flags_[c] & ~kPendAnti;
}

void RotBoard::arrive(int cell, CellKind kind, float time) {
    if (!painted(cell)) return;
    setPendingRecord(cell, kind);
    changeAt_[cell] = time;
    wake(cell);
}

void RotBoard::drop(int cell, CellKind healing) {
    if (!painted(cell)) return;
    setPendingRecord(cell, healing);
    claimer_[cell] = cell;
    wake(cell);
}

void RotBoard::placeCrystal(int cell) { arrive(cell, CellKind::CrystalRot, 0.f); }

bool RotBoard::canClaim(int c) const {
    // A kind with no prey claims nothing, and neither does a spent AntiDevilRot.
    if (rules(pend_[c]).preys == 0) return false;
    return !(cur_[c] == kAntiDevil && (flags_[c] & kSpent));
}

void RotBoard::claimAround(int c, float now) {
    if (cur_[c] == kAntiDevil && (flags_[c] & kSpent)) return;
    // Neighbours are claimed with this cell's pending record.
    const std::uint8_t k = pend_[c];
    const KindRules& r = rules(k);
    const std::uint8_t anti = flags_[c] & kPendAnti;
    const std::int32_t from = pendFrom_[c];
    const std::uint32_t gen = pendGen_[c];
    forEachNeighbourOf(c, grid_.data(), group_, groups_, [&](int n) {
        const std::uint8_t p = pend_[n];
        if (p == k) return;  // the same kind pending keeps its countdown
        if (!((r.preys >> p) & 1u)) return;
        changeAt_[n] = cur_[n] == kPlant && p == kPlant ? now + kPlantChangeDelay : now + r.spreadDelay;
        pend_[n] = k;
        flags_[n] = static_cast<std::uint8_t>((flags_[n] & ~kPendAnti) | anti);
        pendFrom_[n] = from;
        pendGen_[n] = gen;
        claimer_[n] = c;
        wake(n);
    });
}

void RotBoard::change(int c, float now) {
    changedAt_[c] = now;
    const std::uint8_t from = cur_[c];
    const std::uint8_t to = pend_[c];
    // A spent AntiDevilRot left the counts when it was spent: it is not taken off a second time.
    const bool counted = !(from == kAntiDevil && (flags_[c] & kSpent));
    flags_[c] &= ~kSpent;
    const bool wasHealing = flags_[c] & kCurAnti;
    const bool healing = flags_[c] & kPendAnti;
    // The cell's old record is left to whoever still has it pending.
    ++gen_[c];
    if (counted) --counts[from];
    ++counts[to];
    flags_[c] = static_cast<std::uint8_t>(healing ? flags_[c] | kCurAnti : flags_[c] & ~kCurAnti);
    cur_[c] = to;
    if (to == kGround) {
        // Bare ground takes the pending record itself and does nothing more.
        if (from != to) note(EventType::CellChanged, c, from, to);
        return;
    }
    // Every other kind becomes a record of the cell's own, which it pends too.
    pendFrom_[c] = c;
    pendGen_[c] = gen_[c];
    if (from == kPlant && to != kPlant) note(EventType::PlantOverrun, c, from, to);
    note(EventType::CellChanged, c, from, to);
    // The new cell attacks the moment it arrives.
    if (canClaim(c)) claimAround(c, now);
    if (!wasHealing && healing) ++cleaned;
    const float life = rules(to).lifeTime;
    dieAt_[c] = life != 0.f ? now + life : kNoEnd;
}

void RotBoard::spend(int c) {
    flags_[c] = static_cast<std::uint8_t>((flags_[c] & ~kCurAnti) | kSpent);
    --counts[kAntiDevil];
    // The spent record no longer heals wherever it is pending, its own cell included.
    const std::uint32_t gen = gen_[c];
    const int n = cellCount();
    for (int i = 0; i < n; ++i)
        if (pendFrom_[i] == c && pendGen_[i] == gen) flags_[i] &= ~kPendAnti;
    note(EventType::AntiSpent, c, kAntiDevil, kAntiDevil);
}

void RotBoard::step(int c, float now) {
    const std::uint8_t k = cur_[c];
    if (k == kGround && pend_[c] == kGround) return;  // bare ground does nothing until claimed
    if (k == kAntiDevil && now >= changedAt_[c] + kAntiDevilRotSpentAfter && !(flags_[c] & kSpent)) {
        spend(c);
        return;
    }
    if (pend_[c] != k) {
        if (now >= changeAt_[c]) change(c, now);
    } else if (now >= rules(k).spreadDelay + lastPass_[c] && k != kGround) {
        lastPass_[c] = now;
        if (canClaim(c)) claimAround(c, now);
    }

    // A growth preview while another kind is on its way; one of a kind no longer pending ends early and
    // another is asked for at once.
    const std::uint8_t shown = cur_[c], waiting = pend_[c];
    auto wantGrowth = [&] {
        if (!previewsOffered_) return;
        Event e{EventType::GrowthWanted, static_cast<CellKind>(shown), static_cast<CellKind>(waiting), c};
        e.claimer = claimer_[c];
        e.changeTime = changeAt_[c];
        events_.push_back(e);
    };
    if (growth_[c] != kNoPreview && growth_[c] != waiting) {
        growth_[c] = kNoPreview;
        note(EventType::GrowthStopped, c, shown, waiting);
        wantGrowth();
    } else if (growth_[c] == kNoPreview && shown != waiting && now < changeAt_[c]) {
        wantGrowth();
    }

    // A healing cell ends after its life: ground is pending, shown by a shrinking death preview.
    bool dying = false;
    if (now >= dieAt_[c] && dieAt_[c] != kNoEnd) {
        dieAt_[c] = kNoEnd;
        setPendingRecord(c, CellKind::DefaultRot);
        dying = true;
    }
    if (cur_[c] == pend_[c] && rules(cur_[c]).lifeTime != 0.f && dieAt_[c] == kNoEnd)
        dieAt_[c] = now + rules(cur_[c]).lifeTime;
    if (dying && !(flags_[c] & kDeath) && cur_[c] != kAntiDevil && previewsOffered_) {
        Event e{EventType::DeathWanted, kind(c), CellKind::DefaultRot, c};
        e.claimer = claimer_[c];
        events_.push_back(e);
    }
    if ((flags_[c] & (kDeath | kDeathStopping)) == kDeath && pend_[c] != kGround) {
        flags_[c] |= kDeathStopping;
        note(EventType::DeathStopped, c, cur_[c], pend_[c]);
    }
}

float RotBoard::dueAfterStep(int c, float now) {
    constexpr float kNow = -std::numeric_limits<float>::infinity();
    constexpr float kNever = std::numeric_limits<float>::infinity();
    const std::uint8_t k = cur_[c], p = pend_[c];
    if (k == kGround && p == kGround) return kNever;
    if ((flags_[c] & (kDeath | kDeathStopping)) == kDeath && p != kGround) return kNow;
    if (growth_[c] != kNoPreview && growth_[c] != p) return kNow;
    float due = kNever;
    if (k == kAntiDevil && !(flags_[c] & kSpent)) due = changedAt_[c] + kAntiDevilRotSpentAfter;
    const KindRules& r = rules(k);
    if (p != k) {
        // Waiting for the pending kind; without a growth preview it asks for one every frame.
        if (growth_[c] == kNoPreview && now < changeAt_[c] && previewsOffered_) return kNow;
        due = std::min(due, changeAt_[c]);
    } else {
        if (r.lifeTime != 0.f && dieAt_[c] == kNoEnd) return kNow;
        if (r.spreadDelay != 0.f) {
            due = std::min(due, r.spreadDelay + lastPass_[c]);
        } else if (r.preys == 0) {
            // Plants, stones and crystals run an empty claim pass at every step, which only notes the
            // time: lastClaimPass() works it out until the cell is stepped again.
            flags_[c] |= kFollowsClock;
            followsFrom_[c] = ticks_;
        } else {
            return kNow;
        }
    }
    if (dieAt_[c] != kNoEnd) due = std::min(due, dieAt_[c]);
    return due;
}

void RotBoard::wake(int c) {
    if (flags_[c] & kFollowsClock) {
        lastPass_[c] = lastClaimPass(c);
        flags_[c] &= ~kFollowsClock;
    }
    due_[c] = -std::numeric_limits<float>::infinity();
}

float RotBoard::lastClaimPass(int c) const {
    if (!(flags_[c] & kFollowsClock)) return lastPass_[c];
    // Its step would have noted the time of every tick after the one it began in, up to the last one
    // whose turn has passed it.
    const bool turnToCome = inTick_ && c > stepping_;
    const std::uint32_t last = turnToCome ? ticks_ - 1 : ticks_;
    if (last == followsFrom_[c]) return lastPass_[c];
    return turnToCome ? previousNow_ : now_;
}

const std::vector<RotBoard::Event>& RotBoard::tick(float now) {
    events_.clear();
    previousNow_ = now_;
    now_ = now;
    ++ticks_;
    inTick_ = true;
    // Most frames nothing is due on most cells: the due times are looked at a group at a time. A step
    // may wake a later cell of the group, so each time is read again.
    const int padded = static_cast<int>(due_.size());
    for (int g = 0; g < padded; g += kGroup) {
        if (noneDue(due_.data() + g, now)) continue;
        for (int c = g; c < g + kGroup; ++c) {
            if (now < due_[c]) continue;
            stepping_ = c;
            if (flags_[c] & kFollowsClock) wake(c);
            step(c, now);
            due_[c] = dueAfterStep(c, now);
        }
    }
    inTick_ = false;
    stepping_ = -1;
    return events_;
}

void RotBoard::offerPreviews(bool offered) {
    if (offered == previewsOffered_) return;
    previewsOffered_ = offered;
    for (int c = 0; c < cellCount(); ++c)
        if (painted(c)) wake(c);
}

void RotBoard::showsGrowth(int cell, CellKind kind) {
    growth_[cell] = static_cast<std::uint8_t>(kind);
    wake(cell);
}

void RotBoard::showsDeath(int cell) {
    flags_[cell] = static_cast<std::uint8_t>((flags_[cell] | kDeath) & ~kDeathStopping);
    wake(cell);
}

void RotBoard::growthEnded(int cell) {
    growth_[cell] = kNoPreview;
    wake(cell);
}

void RotBoard::deathEnded(int cell) {
    flags_[cell] &= static_cast<std::uint8_t>(~(kDeath | kDeathStopping));
    wake(cell);
}

int RotBoard::healingCells() const {
    int h = 0;
    for (std::size_t c = 0; c < cur_.size(); ++c) h += cur_[c] != kUnpainted && (flags_[c] & kCurAnti);
    return h;
}

int RotBoard::goodCellsExceptHealing() const {
    int g = 0;
    for (std::size_t c = 0; c < cur_.size(); ++c) {
        switch (static_cast<CellKind>(cur_[c])) {
            case CellKind::DefaultRot:
            case CellKind::GreenRot:
            case CellKind::StoneRot:
            case CellKind::StoneRot2:
            case CellKind::StoneRot3:
            case CellKind::CrystalRot:
                ++g;
                break;
            case CellKind::AntiDevilRot:
                g += (flags_[c] & kCurAnti) ? 0 : 1;
                break;
            default:
                break;
        }
    }
    return g;
}

}  // namespace hexheal
