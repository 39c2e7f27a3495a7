// The rot board on its own, without an engine: its rules one by one, and whole plays checked frame by
// frame against a deliberately simple reference tick written out below (every cell every frame, cell
// records as shared objects, neighbours found by coordinates).

#include "simulation/rot_board.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "simulation/cell_catalogue.h"
#include "simulation/kind_tokens.h"

namespace hexheal {
namespace {

const KindTable& kinds() {
    static const KindTable table = [] {
        CellCatalogue c;
        c.useDefaultArt();
        c.InitCellTypes();
        return kindTableOf(c);
    }();
    return table;
}

CellKind K(const char* name) { return cellKindNamed(name); }
const char* nameOf(CellKind k) {
    return k == CellKind::Other ? "?" : kAllKindNames[static_cast<std::size_t>(k)].data();
}

// A painted board: rows in the puzzle-file form (top row first). Painted kinds are returned as waves,
// portal tiles as groups.
struct Painted {
    int cols = 0, rows = 0;
    struct Wave {
        int x, y;
        CellKind kind;
    };
    std::vector<Wave> waves;
    std::vector<std::vector<std::pair<int, int>>> portals;  // by group number
    std::vector<std::pair<int, int>> cells;
};

Painted paintRows(const std::vector<std::string>& rows) {
    Painted p;
    p.rows = static_cast<int>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int y = p.rows - 1 - static_cast<int>(i);
        std::size_t pos = 0;
        int x = 0;
        const std::string& row = rows[i];
        while (pos < row.size()) {
            while (pos < row.size() && row[pos] == ' ') ++pos;
            const std::size_t start = pos;
            while (pos < row.size() && row[pos] != ' ') ++pos;
            if (pos == start) break;
            auto m = readTileToken(row.substr(start, pos - start), nullptr);
            if (m && m->painted) {
                p.cells.emplace_back(x, y);
                if (m->portalGroup >= 0) {
                    if (static_cast<int>(p.portals.size()) <= m->portalGroup) p.portals.resize(m->portalGroup + 1);
                    p.portals[m->portalGroup].emplace_back(x, y);
                } else if (m->tileName != "DefaultRot") {
                    p.waves.push_back({x, y, cellKindNamed(m->tileName)});
                }
            }
            ++x;
        }
        p.cols = std::max(p.cols, x);
    }
    return p;
}

// ---------------------------------------------------------------------------------------------------
// The reference: the rules written as plainly as they can be, one cell object at a time.

struct Record {
    CellKind kind;
    bool anti;
};
using RecordPtr = std::shared_ptr<Record>;

struct RefCell {
    bool painted = false;
    RecordPtr cur, pend;
    float changeAt = 0.f, lastPass = 0.f, dieAt = RotBoard::kNoEnd, changedAt = 0.f;
    bool spent = false;
    int claimer = -1;                   // x * rows + y, as the board numbers cells
    CellKind growth = CellKind::Other;  // the growth preview shown
    bool death = false, deathStopping = false;
    int group = -1;
};

struct Reference {
    int cols = 0, rows = 0;
    std::vector<RefCell> cells;  // x + y * cols
    std::vector<std::vector<std::pair<int, int>>> groups;
    std::array<int, kKindCount> counts{};
    int cleaned = 0;
    std::vector<RotBoard::Event> events;
    bool offered = true;

    const KindRules& rules(CellKind k) const { return kinds()[static_cast<std::size_t>(k)]; }
    RecordPtr catalogue(CellKind k) const { return std::make_shared<Record>(Record{k, rules(k).anti}); }
    RefCell* at(int x, int y) {
        if (x < 0 || y < 0 || x >= cols || y >= rows) return nullptr;
        RefCell& c = cells[x + y * cols];
        return c.painted ? &c : nullptr;
    }
    int number(int x, int y) const { return x * rows + y; }

    void reset(int c, int r) {
        cols = c;
        rows = r;
        cells.assign(static_cast<std::size_t>(c * r), RefCell{});
    }
    void paint(int x, int y) {
        RefCell& c = cells[x + y * cols];
        c.painted = true;
        c.cur = c.pend = catalogue(CellKind::DefaultRot);
        ++counts[0];
    }
    void join(const std::vector<std::pair<int, int>>& members) {
        const int g = static_cast<int>(groups.size());
        groups.emplace_back();
        for (auto [x, y] : members) {
            RefCell* c = at(x, y);
            if (!c || c->group == g) continue;
            if (c->group >= 0) std::erase(groups[c->group], std::pair{x, y});
            c->group = g;
            groups[g].emplace_back(x, y);
        }
    }

    std::vector<std::pair<int, int>> neighbours(int x, int y) {
        std::vector<std::pair<int, int>> out;
        const bool odd = y % 2 != 0;
        const std::pair<int, int> around[] = {{x + 1, y},
                                              {x - 1, y},
                                              {x, y + 1},
                                              {x, y - 1},
                                              {odd ? x + 1 : x - 1, odd ? y + 1 : y - 1},
                                              {odd ? x + 1 : x - 1, odd ? y - 1 : y + 1}};
        for (auto [nx, ny] : around)
            if (at(nx, ny)) out.emplace_back(nx, ny);
        if (RefCell* self = at(x, y); self->group >= 0)
            for (auto p : groups[self->group])
                if (p != std::pair{x, y} && std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
        return out;
    }

    void event(RotBoard::EventType t, int x, int y, CellKind from, CellKind to) {
        RotBoard::Event e{t, from, to};
        e.cell = number(x, y);
        events.push_back(e);
    }

    RefCell& byNumber(int n) { return *at(n / rows, n % rows); }
    void showsGrowth(int n, CellKind k) { byNumber(n).growth = k; }
    void showsDeath(int n) { byNumber(n).death = true, byNumber(n).deathStopping = false; }
    void growthEnded(int n) { byNumber(n).growth = CellKind::Other; }
    void deathEnded(int n) { byNumber(n).death = byNumber(n).deathStopping = false; }

    bool spentDevil(const RefCell& c) const { return c.cur->kind == CellKind::AntiDevilRot && c.spent; }

    void claim(int x, int y, const RecordPtr& with, float now) {
        if (spentDevil(*at(x, y))) return;
        for (auto [nx, ny] : neighbours(x, y)) {
            RefCell& n = *at(nx, ny);
            if (n.pend->kind == with->kind) continue;
            if (!((rules(with->kind).preys >> static_cast<unsigned>(n.pend->kind)) & 1u)) continue;
            if (n.cur->kind == CellKind::GreenRot && n.pend->kind == CellKind::GreenRot)
                n.changeAt = now + RotBoard::kPlantChangeDelay;
            else
                n.changeAt = now + rules(with->kind).spreadDelay;
            n.pend = with;
            n.claimer = number(x, y);
        }
    }

    void change(int x, int y, float now) {
        RefCell& c = *at(x, y);
        const RecordPtr next = c.pend;
        c.changedAt = now;
        const bool counted = !spentDevil(c);
        c.spent = false;
        const CellKind from = c.cur->kind;
        if (next->kind == CellKind::DefaultRot) {
            if (counted) --counts[static_cast<std::size_t>(from)];
            ++counts[0];
            c.cur = next;
            if (from != next->kind) event(RotBoard::EventType::CellChanged, x, y, from, next->kind);
            return;
        }
        auto copy = std::make_shared<Record>(*next);
        if (counted) --counts[static_cast<std::size_t>(from)];
        ++counts[static_cast<std::size_t>(copy->kind)];
        if (from == CellKind::GreenRot && copy->kind != CellKind::GreenRot)
            event(RotBoard::EventType::PlantOverrun, x, y, from, copy->kind);
        const RecordPtr last = c.cur;
        c.cur = c.pend = copy;
        event(RotBoard::EventType::CellChanged, x, y, from, copy->kind);
        if (rules(copy->kind).preys) claim(x, y, copy, now);
        if (!last->anti && copy->anti) ++cleaned;
        c.dieAt = rules(copy->kind).lifeTime != 0.f ? now + rules(copy->kind).lifeTime : RotBoard::kNoEnd;
    }

    void step(int x, int y, float now) {
        RefCell& c = *at(x, y);
        if (c.cur->kind == CellKind::DefaultRot && c.pend->kind == CellKind::DefaultRot) return;
        if (c.cur->kind == CellKind::AntiDevilRot && now >= c.changedAt + RotBoard::kAntiDevilRotSpentAfter &&
            !c.spent) {
            c.cur->anti = false;
            c.spent = true;
            --counts[static_cast<std::size_t>(CellKind::AntiDevilRot)];
            event(RotBoard::EventType::AntiSpent, x, y, CellKind::AntiDevilRot, CellKind::AntiDevilRot);
            return;
        }
        if (c.pend->kind != c.cur->kind) {
            if (now >= c.changeAt) change(x, y, now);
        } else if (now >= rules(c.cur->kind).spreadDelay + c.lastPass && c.cur->kind != CellKind::DefaultRot) {
            c.lastPass = now;
            if (rules(c.pend->kind).preys && !spentDevil(c)) claim(x, y, c.pend, now);
        }
        const CellKind shown = c.cur->kind, waiting = c.pend->kind;
        auto want = [&] {
            if (!offered) return;
            RotBoard::Event e{RotBoard::EventType::GrowthWanted, shown, waiting};
            e.cell = number(x, y);
            e.claimer = c.claimer;
            e.changeTime = c.changeAt;
            events.push_back(e);
        };
        if (c.growth != CellKind::Other && c.growth != waiting) {
            c.growth = CellKind::Other;
            event(RotBoard::EventType::GrowthStopped, x, y, shown, waiting);
            want();
        } else if (c.growth == CellKind::Other && shown != waiting && now < c.changeAt) {
            want();
        }
        bool dying = false;
        if (now >= c.dieAt && c.dieAt != RotBoard::kNoEnd) {
            c.dieAt = RotBoard::kNoEnd;
            c.pend = catalogue(CellKind::DefaultRot);
            dying = true;
        }
        if (c.cur->kind == c.pend->kind && rules(c.cur->kind).lifeTime != 0.f && c.dieAt == RotBoard::kNoEnd)
            c.dieAt = now + rules(c.cur->kind).lifeTime;
        if (dying && !c.death && c.cur->kind != CellKind::AntiDevilRot && offered) {
            RotBoard::Event e{RotBoard::EventType::DeathWanted, c.cur->kind, CellKind::DefaultRot};
            e.cell = number(x, y);
            e.claimer = c.claimer;
            events.push_back(e);
        }
        if (c.death && !c.deathStopping && c.pend->kind != CellKind::DefaultRot) {
            c.deathStopping = true;
            event(RotBoard::EventType::DeathStopped, x, y, c.cur->kind, c.pend->kind);
        }
    }

    const std::vector<RotBoard::Event>& tick(float now) {
        events.clear();
        for (int x = 0; x < cols; ++x)
            for (int y = 0; y < rows; ++y)
                if (at(x, y)) step(x, y, now);
        return events;
    }
};

// ---------------------------------------------------------------------------------------------------
// One play, run on the board and on the reference, with a small preview pool on each side that holds
// previews as the game's view would and tells its model so.

struct Action {
    enum Type { Arrive, Drop, Crystal, Portal } type;
    int frame;
    int x = 0, y = 0;
    CellKind kind = CellKind::Other;
    std::vector<std::pair<int, int>> members = {};
};

struct Play {
    const char* what;
    std::vector<std::string> rows;
    double fps;
    int frames;
    std::map<std::pair<int, int>, float> lateWaves;  // painted kinds that come later (seconds)
    std::vector<Action> actions;
};

// Stands for the view and its preview pool: shows a preview when asked if a copy is free, for as long
// as the real one lives, and tells its model when it ends.
struct PreviewPool {
    int free = 0;
    struct Held {
        float growthEnds = -1.f, deathEnds = -1.f;
        bool deathEarly = false;
    };
    std::map<int, Held> held;
    int orphans = 0;  // growth previews ended early that no cell counts as its own any more

    template <class Model>
    void age(float now, Model& m) {
        free += orphans;
        orphans = 0;
        for (auto& [cell, h] : held) {
            if (h.growthEnds >= 0.f && now >= h.growthEnds) {
                h.growthEnds = -1.f, ++free;
                m.growthEnded(cell);
            }
            if (h.deathEnds >= 0.f && (h.deathEarly || now >= h.deathEnds)) {
                h.deathEnds = -1.f, h.deathEarly = false, ++free;
                m.deathEnded(cell);
            }
        }
    }
    template <class Model>
    void answer(const RotBoard::Event& e, float now, Model& m) {
        Held& h = held[e.cell];
        switch (e.type) {
            case RotBoard::EventType::GrowthWanted:
                if (free == 0) break;
                --free, h.growthEnds = std::max(e.changeTime, now);
                m.showsGrowth(e.cell, e.to);
                break;
            case RotBoard::EventType::GrowthStopped:
                if (h.growthEnds >= 0.f) h.growthEnds = -1.f, ++orphans;
                break;
            case RotBoard::EventType::DeathWanted:
                if (free == 0) break;
                --free, h.deathEnds = now + kinds()[static_cast<std::size_t>(e.from)].lifeTime;
                m.showsDeath(e.cell);
                break;
            case RotBoard::EventType::DeathStopped:
                h.deathEarly = true;
                break;
            default:
                break;
        }
    }
};

std::string eventsText(const std::vector<RotBoard::Event>& events) {
    std::string s;
    char buf[160];
    for (const RotBoard::Event& e : events) {
        std::snprintf(buf, sizeof buf, "[%d c%d %s>%s by%d T%a] ", static_cast<int>(e.type), e.cell, nameOf(e.from),
                      nameOf(e.to), e.claimer, e.changeTime);
        s += buf;
    }
    return s;
}

std::string boardState(const RotBoard& b) {
    std::string s;
    char buf[200];
    for (int c = 0; c < b.cellCount(); ++c) {
        if (!b.painted(c)) continue;
        std::snprintf(buf, sizeof buf, "(%d,%d) %s%s>%s%s T%a L%a D%a C%a %s by%d %s%s | ", b.xOf(c), b.yOf(c),
                      nameOf(b.kind(c)), b.healing(c) ? "+" : "", nameOf(b.pending(c)), b.pendingHealing(c) ? "+" : "",
                      b.changeTime(c), b.lastClaimPass(c), b.endsAt(c), b.lastChange(c), b.spent(c) ? "spent" : "-",
                      b.claimer(c), nameOf(b.growthShown(c)), b.deathShown(c) ? " death" : "");
        s += buf;
    }
    s += "cleaned " + std::to_string(b.cleaned);
    for (int k = 0; k < kKindCount; ++k) s += " " + std::to_string(b.counts[k]);
    return s;
}

std::string referenceState(Reference& r) {
    std::string s;
    char buf[200];
    for (int x = 0; x < r.cols; ++x)
        for (int y = 0; y < r.rows; ++y) {
            const RefCell* c = r.at(x, y);
            if (!c) continue;
            std::snprintf(buf, sizeof buf, "(%d,%d) %s%s>%s%s T%a L%a D%a C%a %s by%d %s%s | ", x, y,
                          nameOf(c->cur->kind), c->cur->anti ? "+" : "", nameOf(c->pend->kind),
                          c->pend->anti ? "+" : "", c->changeAt, c->lastPass, c->dieAt, c->changedAt,
                          c->spent ? "spent" : "-", c->claimer, nameOf(c->growth), c->death ? " death" : "");
            s += buf;
        }
    s += "cleaned " + std::to_string(r.cleaned);
    for (int k = 0; k < kKindCount; ++k) s += " " + std::to_string(r.counts[k]);
    return s;
}

// Plays `p` on both with `pool` copies of previews (each side its own pool); returns the first frame
// where they differ, written out, or "".
std::string firstDifference(const Play& p, int pool) {
    const Painted painted = paintRows(p.rows);
    RotBoard board;
    Reference ref;
    board.reset(painted.cols, painted.rows, kinds());
    ref.reset(painted.cols, painted.rows);
    for (auto [x, y] : painted.cells) {
        board.paint(x, y);
        ref.paint(x, y);
    }
    auto joinBoth = [&](const std::vector<std::pair<int, int>>& members) {
        std::vector<int> cells;
        for (auto [x, y] : members) cells.push_back(board.cellAt(x, y));
        board.joinPortalGroup(cells);
        ref.join(members);
    };
    for (const auto& g : painted.portals)
        if (!g.empty()) joinBoth(g);
    PreviewPool boardPool, refPool;
    boardPool.free = refPool.free = pool;
    board.offerPreviews(pool > 0);
    ref.offered = pool > 0;

    std::vector<bool> waveDone(painted.waves.size(), false);
    bool anythingHappened = false;
    for (int f = 0; f < p.frames; ++f) {
        const float now = static_cast<float>(f / p.fps);
        for (std::size_t i = 0; i < painted.waves.size(); ++i) {
            const auto& w = painted.waves[i];
            auto late = p.lateWaves.find({w.x, w.y});
            if (waveDone[i] || now < (late == p.lateWaves.end() ? 0.f : late->second)) continue;
            waveDone[i] = true;
            board.arrive(board.cellAt(w.x, w.y), w.kind, now);
            ref.at(w.x, w.y)->pend = ref.catalogue(w.kind);
            ref.at(w.x, w.y)->changeAt = now;
        }
        for (const Action& a : p.actions) {
            if (a.frame != f) continue;
            const int c = board.cellAt(a.x, a.y);
            RefCell* rc = a.type == Action::Portal ? nullptr : ref.at(a.x, a.y);
            switch (a.type) {
                case Action::Arrive:
                    board.arrive(c, a.kind, now);
                    rc->pend = ref.catalogue(a.kind);
                    rc->changeAt = now;
                    break;
                case Action::Drop: {
                    // The view refuses drops on anything a drop cannot heal, or on a healing cell.
                    const CellKind heal = kinds()[static_cast<std::size_t>(board.kind(c))].healedBy;
                    if (heal == CellKind::Other || board.healing(c) || board.kind(c) == CellKind::AntiDevilRot ||
                        board.kind(c) == CellKind::StoneRot || board.kind(c) == CellKind::StoneRot2 ||
                        board.kind(c) == CellKind::StoneRot3)
                        break;
                    board.drop(c, heal);
                    rc->pend = ref.catalogue(heal);
                    rc->claimer = c;
                    break;
                }
                case Action::Crystal:
                    board.placeCrystal(c);
                    rc->pend = ref.catalogue(CellKind::CrystalRot);
                    rc->changeAt = 0.f;
                    break;
                case Action::Portal:
                    joinBoth(a.members);
                    break;
            }
        }
        boardPool.age(now, board);
        refPool.age(now, ref);
        const std::vector<RotBoard::Event>& boardEventList = board.tick(now);
        const std::vector<RotBoard::Event>& refEventList = ref.tick(now);
        const std::string boardEvents = eventsText(boardEventList);
        const std::string refEvents = eventsText(refEventList);
        for (const RotBoard::Event& e : boardEventList) boardPool.answer(e, now, board);
        for (const RotBoard::Event& e : refEventList) refPool.answer(e, now, ref);
        const std::string a = boardState(board) + " || " + boardEvents;
        const std::string b = referenceState(ref) + " || " + refEvents;
        if (a != b) {
            // The first part (a cell, the counts or the events) that differs.
            std::size_t from = 0;
            while (from < a.size() && from < b.size() && a[from] == b[from]) ++from;
            from = a.rfind(" | ", from) == std::string::npos ? 0 : a.rfind(" | ", from);
            return std::string(p.what) + ", pool " + std::to_string(pool) + ", frame " + std::to_string(f) +
                   ":\n board:     " + a.substr(from, 300) + "\n reference: " + b.substr(from, 300);
        }
        anythingHappened = anythingHappened || !boardEvents.empty();
    }
    if (!anythingHappened) return std::string(p.what) + ": nothing happened";
    return "";
}

// A mixed board of every kind the puzzle files paint, picked by a fixed hash, with two portal groups.
std::vector<std::string> mixedRows(int cols, int rows) {
    std::vector<std::string> out;
    for (int y = 0; y < rows; ++y) {
        std::string row;
        for (int x = 0; x < cols; ++x) {
            const unsigned h = (static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u) % 100u;
            const char* t = h < 35   ? "_"
                            : h < 48 ? "N"
                            : h < 56 ? "M"
                            : h < 64 ? "F"
                            : h < 69 ? "V"
                            : h < 84 ? "G"
                            : h < 90 ? "S"
                            : h < 93 ? "S2"
                            : h < 95 ? "C"
                            : h < 96 ? "."
                            : h < 98 ? "P1"
                                     : "P2";
            row += (x ? " " : "") + std::string(t);
        }
        out.push_back(row);
    }
    return out;
}

Action drop(int frame, int x, int y) { return {Action::Drop, frame, x, y}; }
Action arrive(int frame, int x, int y, const char* kind) { return {Action::Arrive, frame, x, y, K(kind)}; }
Action crystal(int frame, int x, int y) { return {Action::Crystal, frame, x, y}; }
Action portal(int frame, std::vector<std::pair<int, int>> members) {
    return {Action::Portal, frame, 0, 0, CellKind::Other, std::move(members)};
}

std::vector<Play> plays() {
    return {
        {"mixed board at 60 fps",
         mixedRows(14, 12),
         60,
         900,
         {{{3, 4}, 2.5f}, {{10, 2}, 4.f}, {{7, 9}, 6.25f}},
         {drop(40, 2, 3), drop(41, 9, 8), drop(120, 5, 5), drop(200, 12, 1), drop(300, 6, 10), crystal(100, 0, 0),
          portal(250, {{1, 1}, {12, 10}, {6, 6}})}},
        {"mixed board at 30 fps",
         mixedRows(14, 12),
         30,
         450,
         {{{3, 4}, 2.5f}},
         {drop(20, 2, 3), drop(60, 5, 5), arrive(100, 11, 3, "CrystalRot")}},
        {"mixed board at 144 fps",
         mixedRows(11, 9),
         144,
         1500,
         {{{2, 2}, 1.5f}},
         {drop(100, 3, 3), drop(400, 8, 6), drop(700, 1, 7)}},
        {"healing kinds meet their prey",
         {"V V _ N N", "_ V F F _", "N _ V _ M", "G G M M G"},
         60,
         400,
         {},
         {arrive(30, 0, 3, "AntiDevilRot"), arrive(32, 4, 3, "AntiNormalRot"), arrive(34, 2, 2, "AntiFastRot"),
          arrive(36, 4, 1, "AntiNormal2Rot"), arrive(60, 0, 3, "AntiAntiDevilRot"), arrive(90, 2, 1, "AntiStoneRot"),
          arrive(120, 1, 0, "DefaultRot")}},
        // Devil rot keeps coming back next to a healing cell, so some claims it sends out are taken over
        // only after it is spent: those cells arrive without healing.
        {"an AntiDevilRot spent while its claims are still pending",
         {"V V V V V V", "V _ V _ V _", "V V V V V V"},
         60,
         300,
         {},
         {arrive(5, 0, 1, "AntiDevilRot"), arrive(40, 1, 1, "DevilRot"), arrive(41, 3, 1, "DevilRot"),
          arrive(70, 5, 1, "DevilRot"), arrive(90, 2, 1, "AntiAntiDevilRot"), drop(120, 5, 0)}},
        // The rot at (1,1) has nothing to take among its grid neighbours, only through its portal: when the
        // partner is turned back to ground, which no grid neighbour of the rot sees, the rot's next claim
        // pass takes it again.
        {"a portal partner written to ground while its neighbour rests",
         {"S S S S S", "S P1 S P1 S", "S S S S S"},
         60,
         400,
         {},
         {arrive(10, 1, 1, "NormalRot"), arrive(150, 3, 1, "DefaultRot"), arrive(260, 3, 1, "DefaultRot")}},
        // Portal groups set again while rot runs through them: a cell leaves its group for the new one.
        {"portal partners that change",
         {"_ _ _ _ _ _", "P1 _ S _ P1 _", "_ S S S _ G", "M _ S _ _ P2"},
         60,
         500,
         {{{0, 0}, 1.f}},
         {portal(100, {{4, 2}, {5, 0}}), portal(200, {{0, 2}, {2, 3}, {5, 0}}), arrive(300, 4, 2, "DefaultRot"),
          drop(320, 0, 0), crystal(10, 3, 3)}},
    };
}

TEST(RotBoard, EveryFrameMatchesTheReferenceTick) {
    for (const Play& p : plays()) EXPECT_EQ(firstDifference(p, 0), "");
}

// A view that holds previews makes the board look at the cell every frame; a small pool runs dry, so
// cells wait without previews and take one when another comes back.
TEST(RotBoard, WithPreviewsHeldEveryFrameMatchesTheReferenceTick) {
    for (int pool : {200, 4, 1})
        for (const Play& p : plays()) EXPECT_EQ(firstDifference(p, pool), "");
}

// ---------------------------------------------------------------------------------------------------
// The rules one by one, on small boards.

struct Small {
    RotBoard b;
    float now = 0.f;
    explicit Small(const std::vector<std::string>& rows) {
        const Painted p = paintRows(rows);
        b.reset(p.cols, p.rows, kinds());
        for (auto [x, y] : p.cells) b.paint(x, y);
        for (const auto& g : p.portals) {
            std::vector<int> cells;
            for (auto [x, y] : g) cells.push_back(b.cellAt(x, y));
            if (!cells.empty()) b.joinPortalGroup(cells);
        }
        for (const auto& w : p.waves) b.arrive(b.cellAt(w.x, w.y), w.kind, 0.f);
    }
    int at(int x, int y) const { return b.cellAt(x, y); }
    CellKind kind(int x, int y) const { return b.kind(at(x, y)); }
    CellKind pending(int x, int y) const { return b.pending(at(x, y)); }
    const std::vector<RotBoard::Event>& step(float dt = 0.01f) {
        const auto& e = b.tick(now);
        now += dt;
        return e;
    }
    void runUntil(float t) {
        while (now <= t) step();
    }
};

TEST(RotBoard, NeighboursFollowTheRowParityThenThePortal) {
    Small s({"_ _ _ _", "_ P1 P1 _", "_ _ _ _", "_ _ _ P1"});
    auto xy = [&](const std::vector<int>& cells) {
        std::vector<std::pair<int, int>> out;
        for (int c : cells) out.emplace_back(s.b.xOf(c), s.b.yOf(c));
        return out;
    };
    using V = std::vector<std::pair<int, int>>;
    // (1,2) is on an even row: its diagonals are to the left. Its partner (2,2) is a grid neighbour
    // already and is listed once; (3,0) comes after the grid neighbours.
    EXPECT_EQ(xy(s.b.neighbours(s.at(1, 2))), (V{{2, 2}, {0, 2}, {1, 3}, {1, 1}, {0, 1}, {0, 3}, {3, 0}}));
    // (2,1) is on an odd row: diagonals to the right.
    EXPECT_EQ(xy(s.b.neighbours(s.at(2, 1))), (V{{3, 1}, {1, 1}, {2, 2}, {2, 0}, {3, 2}, {3, 0}}));
    // Joining another group leaves the first.
    const int cells[] = {s.at(2, 2), s.at(3, 3)};
    s.b.joinPortalGroup(cells);
    EXPECT_EQ(xy(s.b.neighbours(s.at(3, 0))), (V{{2, 0}, {3, 1}, {2, 1}, {1, 2}}));
    EXPECT_EQ(xy(s.b.neighbours(s.at(3, 3))), (V{{2, 3}, {3, 2}, {2, 2}}));
}

TEST(RotBoard, ARotClaimsWithItsDelayAPlantInAHundredthAndTheLastOtherKindWins) {
    Small s({"N _ G F"});
    s.step();  // t=0: N arrives at (0,0) and claims (1,0)
    EXPECT_EQ(s.kind(0, 0), K("NormalRot"));
    EXPECT_EQ(s.pending(1, 0), K("NormalRot"));
    EXPECT_FLOAT_EQ(s.b.changeTime(s.at(1, 0)), 0.8f);
    // Fast rot at (3,0) claims the plant at (2,0): a plant changes a hundredth after its claim.
    EXPECT_EQ(s.pending(2, 0), K("FastRot"));
    EXPECT_FLOAT_EQ(s.b.changeTime(s.at(2, 0)), 0.01f);
    s.runUntil(0.02f);
    EXPECT_EQ(s.kind(2, 0), K("FastRot"));
    // The fast rot then claims (1,0) over the normal rot's pending claim and restarts the countdown.
    EXPECT_EQ(s.pending(1, 0), K("FastRot"));
    const float claimedAt = s.b.changeTime(s.at(1, 0)) - 0.45f;
    EXPECT_NEAR(claimedAt, 0.01f, 1e-6f);
    // A normal rot pass later sees fast rot pending there: it cannot take it back.
    s.runUntil(0.9f);
    EXPECT_EQ(s.kind(1, 0), K("FastRot"));
}

TEST(RotBoard, APlantOverrunComesBeforeItsChangeAndEveryChangeIsCounted) {
    Small s({"G N"});
    s.step();  // both arrive
    EXPECT_EQ(s.b.counts[static_cast<int>(CellKind::GreenRot)], 1);
    EXPECT_EQ(s.b.counts[static_cast<int>(CellKind::NormalRot)], 1);
    std::string seen;
    while (s.now < 0.1f)
        for (const auto& e : s.step())
            if (e.type <= RotBoard::EventType::AntiSpent)
                seen += std::to_string(static_cast<int>(e.type)) + nameOf(e.from) + ">" + nameOf(e.to) + " ";
    EXPECT_EQ(seen, "1GreenRot>NormalRot 0GreenRot>NormalRot ");
    EXPECT_EQ(s.b.counts[static_cast<int>(CellKind::GreenRot)], 0);
    EXPECT_EQ(s.b.counts[static_cast<int>(CellKind::NormalRot)], 2);
    EXPECT_EQ(s.b.counts[0], 0);
}

TEST(RotBoard, AHealingCellEndsAfterItsLifeAndTheCellIsGroundAgain) {
    Small s({"N N N"});
    s.step();
    s.b.drop(s.at(0, 0), CellKind::AntiNormalRot);
    EXPECT_EQ(s.b.claimer(s.at(0, 0)), s.at(0, 0));
    s.step();  // arrives (the countdown was long over) and claims its neighbour
    EXPECT_EQ(s.kind(0, 0), K("AntiNormalRot"));
    EXPECT_TRUE(s.b.healing(s.at(0, 0)));
    EXPECT_EQ(s.b.cleaned, 1);
    EXPECT_FLOAT_EQ(s.b.endsAt(s.at(0, 0)), 0.01f + 0.27f);
    bool dyingSeen = false;
    while (s.kind(0, 0) != CellKind::DefaultRot && s.now < 2.f)
        for (const auto& e : s.step())
            if (e.type == RotBoard::EventType::DeathWanted && e.cell == s.at(0, 0)) {
                dyingSeen = true;
                EXPECT_EQ(e.from, CellKind::AntiNormalRot);
                EXPECT_EQ(e.to, CellKind::DefaultRot);
                EXPECT_EQ(s.b.pending(s.at(0, 0)), CellKind::DefaultRot);
            }
    EXPECT_TRUE(dyingSeen);
    EXPECT_EQ(s.kind(0, 0), CellKind::DefaultRot);
    EXPECT_NEAR(s.now - 0.01f, 0.01f + 0.27f + 0.01f, 0.011f);  // one step after its end
    // The whole row was healed and is ground again.
    s.runUntil(3.f);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(s.kind(x, 0), CellKind::DefaultRot) << x;
    EXPECT_EQ(s.b.cleaned, 3);
}

TEST(RotBoard, AnAntiDevilRotIsSpentStaysAndItsLateClaimsArriveWithoutHealing) {
    Small s({"_ V"});
    s.step();
    s.b.arrive(s.at(0, 0), CellKind::AntiDevilRot, s.now);
    s.step();  // (0,0) arrives at 0.01 and claims the devil rot for 0.16
    const int a = s.at(0, 0), v = s.at(1, 0);
    EXPECT_TRUE(s.b.healing(a));
    EXPECT_EQ(s.b.pending(v), CellKind::AntiDevilRot);
    EXPECT_TRUE(s.b.pendingHealing(v));
    // Spent 0.4 s after it arrived: it stays, heals no more and is counted out; the cell it healed is
    // still healing.
    int spentEvents = 0;
    while (s.now < 0.45f)
        for (const auto& e : s.step()) spentEvents += e.type == RotBoard::EventType::AntiSpent && e.cell == a;
    EXPECT_EQ(spentEvents, 1);
    EXPECT_TRUE(s.b.spent(a));
    EXPECT_FALSE(s.b.healing(a));
    EXPECT_EQ(s.b.kind(a), CellKind::AntiDevilRot);
    EXPECT_TRUE(s.b.healing(v));
    EXPECT_EQ(s.b.counts[static_cast<int>(CellKind::AntiDevilRot)], 1);
    EXPECT_EQ(s.b.healingCells(), 1);
    EXPECT_EQ(s.b.goodCellsExceptHealing(), 1);
    // Devil rot back beside the spent one is not taken.
    s.runUntil(1.f);
    s.b.arrive(v, CellKind::DevilRot, s.now);
    s.runUntil(3.f);
    EXPECT_EQ(s.b.kind(a), CellKind::AntiDevilRot);
    EXPECT_EQ(s.b.kind(v), CellKind::DevilRot);
    EXPECT_EQ(s.b.counts[static_cast<int>(CellKind::AntiDevilRot)], 0);
    EXPECT_EQ(s.b.counts[static_cast<int>(CellKind::DevilRot)], 1);

    // A claim the AntiDevilRot sent before it was spent, taken over after: arrives spent-looking.
    Small t({"V _ _"});
    t.step();
    t.b.arrive(t.at(1, 0), CellKind::AntiDevilRot, t.now);
    t.step();  // (1,0) arrives at 0.01 and takes (0,0) 0.15 later
    // Devil rot lands on (2,0) at 0.3: the healing cell's pass at about 0.31 claims it for 0.46, after
    // the spend at 0.41.
    while (t.now < 0.3f) t.step();
    t.b.arrive(t.at(2, 0), CellKind::DevilRot, t.now);
    t.runUntil(0.5f);
    EXPECT_EQ(t.b.kind(t.at(2, 0)), CellKind::AntiDevilRot);
    EXPECT_FALSE(t.b.healing(t.at(2, 0)));
    EXPECT_TRUE(t.b.healing(t.at(0, 0)));  // taken over before the spend
    EXPECT_EQ(t.b.cleaned, 2);             // (1,0) and (0,0), not (2,0)
}

TEST(RotBoard, ACrystalArrivesAtOnceAndTakesNothing) {
    Small s({"N _ _"});
    s.step();
    s.b.placeCrystal(s.at(2, 0));
    s.step();
    EXPECT_EQ(s.kind(2, 0), CellKind::CrystalRot);
    s.runUntil(3.f);
    EXPECT_EQ(s.kind(1, 0), CellKind::NormalRot);
    EXPECT_EQ(s.kind(2, 0), CellKind::CrystalRot);
    EXPECT_EQ(s.b.goodCellsExceptHealing(), 1);
}

TEST(RotBoard, AWaitingCellAsksForAGrowthPreviewUntilItShowsOneOfTheKindPending) {
    Small s({"N _ F"});
    auto growth = [&](const std::vector<RotBoard::Event>& events) {
        std::string out;
        for (const auto& e : events)
            if (e.type == RotBoard::EventType::GrowthWanted || e.type == RotBoard::EventType::GrowthStopped)
                out += (e.type == RotBoard::EventType::GrowthWanted ? "want " : "stop ") + std::to_string(e.cell) +
                       nameOf(e.to) + " ";
        return out;
    };
    const std::string middle = std::to_string(s.at(1, 0));
    // Claimed by the normal rot before its own step, by the fast rot after it.
    EXPECT_EQ(growth(s.step()), "want " + middle + "NormalRot ");
    // Nothing shown (the pool is dry): asked again every frame, now for the fast rot.
    EXPECT_EQ(growth(s.step()), "want " + middle + "FastRot ");
    s.b.showsGrowth(s.at(1, 0), CellKind::FastRot);
    EXPECT_EQ(growth(s.step()), "");
    // Without previews at all nothing is asked for.
    s.b.growthEnded(s.at(1, 0));
    s.b.offerPreviews(false);
    EXPECT_EQ(growth(s.step()), "");
    s.b.offerPreviews(true);
    EXPECT_EQ(growth(s.step()), "want " + middle + "FastRot ");
    // A preview of a kind no longer pending ends early, and one of the new kind is asked for.
    s.b.showsGrowth(s.at(1, 0), CellKind::NormalRot);
    EXPECT_EQ(growth(s.step()), "stop " + middle + "FastRot want " + middle + "FastRot ");
    EXPECT_EQ(s.b.growthShown(s.at(1, 0)), CellKind::Other);
}

TEST(RotBoard, AHealingEndAsksForADeathPreviewThatEndsEarlyWhenRotIsPendingAgain) {
    Small s({"N N"});
    s.step();
    s.b.drop(s.at(0, 0), CellKind::AntiNormalRot);
    s.step();
    s.b.arrive(s.at(1, 0), CellKind::DefaultRot, s.now);  // nothing for the healing cell to take
    int wanted = 0, stopped = 0;
    while (s.b.pending(s.at(0, 0)) != CellKind::DefaultRot)
        for (const auto& e : s.step()) wanted += e.type == RotBoard::EventType::DeathWanted;
    EXPECT_EQ(wanted, 1);
    s.b.showsDeath(s.at(0, 0));
    EXPECT_TRUE(s.b.deathShown(s.at(0, 0)));
    // Normal rot claims the dying cell: its death preview ends early, once.
    s.b.arrive(s.at(1, 0), CellKind::NormalRot, s.now);
    for (int i = 0; i < 3; ++i)
        for (const auto& e : s.step()) stopped += e.type == RotBoard::EventType::DeathStopped && e.cell == s.at(0, 0);
    EXPECT_EQ(s.b.pending(s.at(0, 0)), CellKind::NormalRot);
    EXPECT_EQ(stopped, 1);
}

}  // namespace
}  // namespace hexheal
