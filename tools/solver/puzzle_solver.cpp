/*
 * Searches for a set of crystals and timed drops that wins a puzzle with no plant lost, by
 * replaying the puzzle again and again. solve() gets crystal placements from crystalBeam(), then
 * dfs() adds one drop at a time: each replay's event log goes through candidates(), which proposes
 * the next cells and times. A perfect run must still pass verify() at each checked frame rate
 * before centre() shifts its drops and perturbedRate() shakes them. All replays go through run()
 * and raise the shared evaluations_ counter, which dfs() compares with opt_.budget. Cells are
 * plain indices, x + y * cols_, throughout.
 */
#include "tools/solver/puzzle_solver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>

namespace hexheal::solver {

namespace {

constexpr float kMinGap = 0.15f;  // two hints never fall into one frame, even at 30 frames per second

bool isPortal(const std::string& tile) { return tile.rfind("Portal", 0) == 0; }

// Portal groups 1, 2 and 3 have their own colours; every other number shares the black group.
int portalGroup(const std::string& tile) {
    // The number after the first underscore counts: "Portal_2" gives 2, while "Portal_7" gives 0.
    // A name without an underscore, or with no digits after it, also ends up in group 0, because
    // atoi returns 0 for it.
    const auto us = tile.find('_');
    const int n = us == std::string::npos ? 0 : std::atoi(tile.c_str() + us + 1);
    return (n >= 1 && n <= 3) ? n : 0;
}

}  // namespace

// Adds up what makes an answer hard and takes off 15 for each spare drop. With p = 0.75, 3
// actions, 31 runs, 1 spare and a 1 s window: 25 + 30 + 5 * log2(32) - 15 + 25 = 90. The window is
// clamped to 0..2 s, so it adds between 50 and 0 points, and a negative total becomes 0.
int difficultyFigure(double p, int actions, int runsToFind, int spare, float narrowestWindow) {
    const double w = std::clamp(static_cast<double>(narrowestWindow), 0.0, 2.0);
    const double d =
        100.0 * (1.0 - p) + 10.0 * actions + 5.0 * std::log2(1.0 + runsToFind) - 15.0 * spare + 25.0 * (2.0 - w);
    return std::max(0, static_cast<int>(std::lround(d)));
}

// Builds the board tables that the search reads: which cells are painted, which hold a wave tile,
// and which cells touch. Unpainted cells keep an empty neighbour list, so a flood fill can't cross
// them.
PuzzleSolver::PuzzleSolver(const PuzzleFile& puzzle, const BrushShapeTable& shapes, SolverOptions options)
    : puzzle_(puzzle), shapes_(shapes), opt_(std::move(options)), cols_(puzzle.cols), rows_(puzzle.rows) {
    const int n = cols_ * rows_;
    painted_.assign(static_cast<std::size_t>(n), 0);
    waveCell_.assign(static_cast<std::size_t>(n), 0);
    neighbours_.assign(static_cast<std::size_t>(n), {});
    std::map<int, std::vector<int>> portals;
    for (int y = 0; y < rows_; ++y)
        for (int x = 0; x < cols_; ++x) {
            const int i = x + y * cols_;
            if (!puzzle.painted(x, y)) continue;
            painted_[i] = 1;
            const std::string& tile = puzzle.tileAt(x, y);
            if (isPortal(tile))
                portals[portalGroup(tile)].push_back(i);
            else if (tile != "DefaultRot")
                waveCell_[i] = 1;
        }
    // Needs a second pass, since a cell's neighbours can lie in rows whose painted_ flags the
    // first pass had not set yet.
    for (int y = 0; y < rows_; ++y)
        for (int x = 0; x < cols_; ++x) {
            const int i = x + y * cols_;
            if (!painted_[i]) continue;
            const bool odd = (y & 1) != 0;
            // Rows are staggered: besides the four straight neighbours, an odd row touches x + 1
            // in the rows above and below, an even row x - 1. So (1,1) touches (2,0) and (2,2),
            // while (2,2) touches (1,1) and (1,3).
            const int dx5 = odd ? 1 : -1;
            const int cand[6][2] = {{x + 1, y},
                                    {x - 1, y},
                                    {x, y + 1},
                                    {x, y - 1},
                                    {x + dx5, y - (odd ? -1 : 1)},
                                    {x + dx5, y + (odd ? -1 : 1)}};
            for (const auto& c : cand) {
                if (c[0] < 0 || c[1] < 0 || c[0] >= cols_ || c[1] >= rows_) continue;
                const int j = c[0] + c[1] * cols_;
                if (painted_[j]) neighbours_[i].push_back(j);
            }
        }
    // Portals of one group count as touching however far apart they are. The double loop visits
    // each pair in both orders, which keeps the links two-way, and the find stops adjacent portals
    // from being listed twice.
    for (const auto& [group, cells] : portals)
        for (int a : cells)
            for (int b : cells)
                if (a != b && std::find(neighbours_[a].begin(), neighbours_[a].end(), b) == neighbours_[a].end())
                    neighbours_[a].push_back(b);
}

// Counts each replay against the budget but does not enforce it; dfs() checks the limit, so
// centring, verifying and jitter runs may go past it.
RunRecord PuzzleSolver::run(const std::vector<Action>& crystals, const std::vector<Action>& drops, double fps) {
    ++evaluations_;
    return runWithHints(puzzle_, crystals, drops, fps, opt_.seconds);
}

// Converts staggered rows to slanted axes, where the step count is half the sum of the three axis
// differences. Cells (1,1) and (2,2) become (1,1) and (1,2): (0 + 1 + 1) / 2 = 1, matching the
// neighbour table.
int PuzzleSolver::hexDistance(int a, int b) const {
    auto cube = [this](int i, int& q, int& r) {
        const int x = i % cols_, y = i / cols_;
        q = x - (y - (y & 1)) / 2;
        r = y;
    };
    int q1, r1, q2, r2;
    cube(a, q1, r1);
    cube(b, q2, r2);
    const int dq = q1 - q2, dr = r1 - r2;
    return (std::abs(dq) + std::abs(dr) + std::abs(dq + dr)) / 2;
}

// Flood-fills touching cells of the same rot kind into groups. Both vectors are indexed by cell
// and must cover the whole board.
std::vector<PuzzleSolver::Component> PuzzleSolver::components(const std::vector<Kind>& kinds,
                                                              const std::vector<float>& since) const {
    std::vector<Component> out;
    std::vector<char> seen(kinds.size(), 0);
    std::vector<int> stack;
    for (int i = 0; i < static_cast<int>(kinds.size()); ++i) {
        if (seen[i] || !isRot(kinds[i])) continue;
        Component c{kinds[i], i, 0};
        stack.assign(1, i);
        seen[i] = 1;
        while (!stack.empty()) {
            const int j = stack.back();
            stack.pop_back();
            ++c.size;
            // The group is named after its longest-standing cell, with the lower index winning a
            // tie. Cells that join later don't change that name, so a growing rot is still
            // recognised as the same one, while a merge of two groups drops one name.
            if (since[j] < since[c.rep] || (since[j] == since[c.rep] && j < c.rep)) c.rep = j;
            for (int k : neighbours_[j])
                if (!seen[k] && kinds[k] == c.kind) {
                    seen[k] = 1;
                    stack.push_back(k);
                }
        }
        out.push_back(c);
    }
    return out;
}

// Replays the event log in steps of 0.1 s and joins successive samples with the same rot groups
// into intervals. Each chosen interval yields one candidate per lasting group, all at the
// interval's middle.
std::vector<PuzzleSolver::Candidate> PuzzleSolver::candidates(const RunRecord& rec, float tFrom) {
    // Drops after the first plant loss can't lead to a perfect run, so the scan ends there, at the
    // end of the run, or 1 s before the time limit, whichever comes first.
    const float tEnd = std::min({rec.firstPlantLoss, rec.endTime, static_cast<float>(opt_.seconds) - 1.f});
    std::vector<Kind> kinds(painted_.size(), Kind::Default);
    std::vector<float> since(painted_.size(), 0.f);
    std::size_t next = 0;

    struct Interval {
        float a, b;
        std::vector<Component> comps;
        std::vector<std::pair<int, int>> signature;
    };
    std::vector<Interval> intervals;
    for (float tau = tFrom; tau < tEnd - 0.05f; tau += 0.1f) {
        while (next < rec.events.size() && rec.events[next].t <= tau) {
            const CellEvent& e = rec.events[next++];
            const int i = e.x + e.y * cols_;
            kinds[i] = e.to;
            since[i] = e.t;
        }
        std::vector<Component> comps = components(kinds, since);
        // A drop is safe only on a cell that has held its rot for a moment (it still does a frame later).
        std::vector<std::pair<int, int>> sig;
        for (const Component& c : comps)
            if (tau - since[c.rep] >= 0.05f) sig.emplace_back(static_cast<int>(c.kind), c.rep);
        std::sort(sig.begin(), sig.end());
        if (sig.empty()) continue;
        // The 0.11 s tolerance spans just one sampling step. If a sample without usable rot lies
        // between, the same signature opens a new interval, so the middle can't fall into the gap.
        if (!intervals.empty() && intervals.back().signature == sig && intervals.back().b >= tau - 0.11f) {
            intervals.back().b = tau;
            continue;
        }
        // The groups stored are those of the interval's first sample, so the sizes used for
        // sorting below are the sizes at its start.
        intervals.push_back({tau, tau, std::move(comps), std::move(sig)});
    }
    // Latest situations first: waiting lets rots merge, so late drops need fewer of them.
    std::vector<Candidate> out;
    const std::size_t maxIntervals = 14;
    std::vector<std::size_t> pick;
    if (intervals.size() <= maxIntervals) {
        for (std::size_t k = 0; k < intervals.size(); ++k) pick.push_back(k);
    } else {
        // Spreads 14 picks evenly, including the first and last interval: with 27 intervals the
        // indices are 0, 2, 4, up to 26.
        for (std::size_t k = 0; k < maxIntervals; ++k) pick.push_back(k * (intervals.size() - 1) / (maxIntervals - 1));
    }
    for (auto it = pick.rbegin(); it != pick.rend(); ++it) {
        const Interval& iv = intervals[*it];
        const float t = std::round((iv.a + (iv.b - iv.a) * 0.5f) * 100.f) / 100.f;
        std::vector<Component> comps = iv.comps;
        std::sort(comps.begin(), comps.end(), [](const Component& a, const Component& b) { return a.size > b.size; });
        for (const Component& c : comps) {
            // A group whose naming cell had turned less than 0.05 s before the sample was left out
            // of the signature and is no target here either.
            if (std::find_if(iv.signature.begin(), iv.signature.end(),
                             [&](const auto& s) { return s.second == c.rep; }) == iv.signature.end())
                continue;
            out.push_back({t, c.rep, c.size, iv.a});
        }
    }
    return out;
}

// Depth-first search over drops in time order. On success drops holds the full answer; on failure
// it is back to what the caller passed in, because each pushed drop is popped again.
bool PuzzleSolver::dfs(const std::vector<Action>& crystals, std::vector<Action>& drops) {
    if (evaluations_ >= opt_.budget || (opt_.maxAnswers > 0 && answersRefused_ >= opt_.maxAnswers)) return false;
    const RunRecord rec = run(crystals, drops);
    // A refused or unplaced action makes the whole branch worthless: the replay then shows a
    // different game from the one the action list describes.
    if (rec.dropsRefused > 0 || rec.crystalsRefused > 0 || rec.dropsAccepted < static_cast<int>(drops.size()) ||
        rec.crystalsPlaced < static_cast<int>(crystals.size()))
        return false;
    // Once a plant has died by the time of the last drop, no later drop can bring back a perfect
    // result.
    if (!drops.empty() && rec.firstPlantLoss <= drops.back().t) return false;
    if (rec.perfect()) {
        if (!verify(crystals, drops)) return false;
        if (!opt_.accept || opt_.accept(crystals, drops)) return true;
        // An answer that accept turns down counts toward maxAnswers, and the search goes on with
        // the siblings of its last drop rather than adding more drops.
        ++answersRefused_;
        return false;
    }
    if (rec.outcome == HeadlessRunResult::Outcome::Won) return false;
    if (static_cast<int>(drops.size()) >= puzzle_.brushCount) return false;
    // The next drop starts at least 0.2 s after the last one, which keeps times increasing and
    // leaves a margin over kMinGap.
    const float from = drops.empty() ? 0.3f : drops.back().t + kMinGap + 0.05f;
    for (const Candidate& c : candidates(rec, from)) {
        drops.push_back({c.cell % cols_, c.cell / cols_, c.t});
        if (dfs(crystals, drops)) return true;
        drops.pop_back();
        if (evaluations_ >= opt_.budget || (opt_.maxAnswers > 0 && answersRefused_ >= opt_.maxAnswers)) return false;
    }
    return false;
}

// Stops at the first frame rate whose replay is not perfect, so a failing answer costs fewer runs
// than a proven one.
bool PuzzleSolver::verify(const std::vector<Action>& crystals, const std::vector<Action>& drops) {
    for (double fps : opt_.checkFps) {
        const RunRecord r = run(crystals, drops, fps);
        if (!r.perfect()) return false;
    }
    return true;
}

// Lists the centres where a crystal covers at least one painted cell and no busy one. An unknown
// crystal brush gives an empty list.
std::vector<int> PuzzleSolver::crystalCentres(const std::vector<Action>& placed) const {
    auto it = shapes_.find(puzzle_.crystalBrush);
    std::vector<int> out;
    if (it == shapes_.end()) return out;
    // Blocks that are not idle when the puzzle stands frozen: the cells of every wave released at once and
    // their neighbours (claimed in the first frame), and the crystals already placed.
    std::vector<char> busy(painted_.size(), 0);
    // Wave cells with a nonzero time stay busy themselves, but their neighbours remain free, as
    // that rot is not released at the start.
    std::set<std::pair<int, int>> later;
    for (const auto& w : puzzle_.waves)
        if (w[2] != 0.f) later.insert({int(w[0]), int(w[1])});
    for (int i = 0; i < static_cast<int>(painted_.size()); ++i) {
        if (!waveCell_[i]) continue;
        busy[i] = 1;
        const int x = i % cols_, y = i / cols_;
        const Kind k = kindFromName(puzzle_.tileAt(x, y));
        if (isRot(k) && !later.count({x, y}))
            for (int j : neighbours_[i]) busy[j] = 1;
    }
    auto cellsOf = [&](int cx, int cy, std::vector<int>& cells) {
        cells.clear();
        for (const hx::Vec2i& o : it->second) {
            int tx = cx + o.x, ty = cy + o.y;
            // Shape offsets are written for an even centre row. From an odd row, cells an odd
            // number of rows away sit one column further right: offset (0,1) from (2,1) lands on
            // (3,2).
            if ((cy & 1) && (o.y & 1)) ++tx;
            if (tx < 0 || ty < 0 || tx >= cols_ || ty >= rows_) continue;
            const int j = tx + ty * cols_;
            if (painted_[j]) cells.push_back(j);
        }
    };
    std::vector<int> cells;
    for (const Action& p : placed) {
        cellsOf(p.x, p.y, cells);
        for (int j : cells) busy[j] = 1;
    }
    for (int i = 0; i < static_cast<int>(painted_.size()); ++i) {
        if (!painted_[i]) continue;
        cellsOf(i % cols_, i / cols_, cells);
        if (cells.empty()) continue;
        bool ok = true;
        for (int j : cells) ok = ok && !busy[j];
        if (ok) out.push_back(i);
    }
    return out;
}

// Places crystals level by level and keeps the six best partial placements, each judged by a
// replay without drops. Only placements with the full crystal count are returned, best first.
std::vector<std::vector<Action>> PuzzleSolver::crystalBeam() {
    struct Entry {
        std::vector<Action> crystals;
        float score;
    };
    const std::size_t width = 6;
    std::vector<Entry> beam{{{}, 0.f}};
    for (int level = 0; level < puzzle_.crystalCount; ++level) {
        std::vector<Entry> next;
        std::set<std::vector<int>> seen;
        for (const Entry& e : beam) {
            for (int c : crystalCentres(e.crystals)) {
                std::vector<Action> cs = e.crystals;
                cs.push_back({c % cols_, c / cols_, 0.f});
                std::vector<int> key;
                // The sorted cells serve as the key, so the same crystals placed in another order
                // are not replayed again.
                for (const Action& a : cs) key.push_back(a.x + a.y * cols_);
                std::sort(key.begin(), key.end());
                if (!seen.insert(key).second) continue;
                const RunRecord r = run(cs, {});
                if (r.crystalsPlaced < static_cast<int>(cs.size())) continue;
                // Longer plant survival first; then fewer rot blocks at the end.
                int rot = 0;
                std::vector<Kind> kinds(painted_.size(), Kind::Default);
                for (const CellEvent& ev : r.events)
                    if (ev.t <= std::min(r.firstPlantLoss, 40.f)) kinds[ev.x + ev.y * cols_] = ev.to;
                for (Kind k : kinds) rot += isRot(k);
                // One second of plant survival weighs as much as 100 rot blocks: a loss at 12 s
                // with 30 rot scores 1170, ahead of 11.5 s with 5 rot at 1145.
                next.push_back({cs, std::min(r.firstPlantLoss, 60.f) * 100.f - static_cast<float>(rot)});
            }
        }
        std::stable_sort(next.begin(), next.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
        if (next.size() > width) next.resize(width);
        beam = std::move(next);
        if (beam.empty()) break;
    }
    std::vector<std::vector<Action>> out;
    for (const Entry& e : beam)
        if (static_cast<int>(e.crystals.size()) == puzzle_.crystalCount) out.push_back(e.crystals);
    return out;
}

// Moves drops one after another to the middle of their winning span, so each later drop is tested
// against the already moved earlier ones. The times passed in must win already, since t0 itself is
// not tested.
void PuzzleSolver::centre(const std::vector<Action>& crystals, std::vector<Action>& drops,
                          std::vector<float>& windows) {
    windows.assign(drops.size(), 0.f);
    const float step = 0.05f;
    const int reach = 40;  // up to 2 s either way
    for (std::size_t i = 0; i < drops.size(); ++i) {
        const float t0 = drops[i].t;
        const float lowBound = i == 0 ? 0.1f : drops[i - 1].t + kMinGap;
        const float highBound = i + 1 < drops.size() ? drops[i + 1].t - kMinGap : 1e9f;
        auto wins = [&](float t) {
            std::vector<Action> d = drops;
            d[i].t = t;
            return run(crystals, d).perfect();
        };
        float lo = t0, hi = t0;
        // Walks outward and stops at the first miss, so a separate winning span further away is
        // not counted.
        for (int k = 1; k <= reach; ++k) {
            const float t = t0 - step * static_cast<float>(k);
            if (t < lowBound || !wins(t)) break;
            lo = t;
        }
        for (int k = 1; k <= reach; ++k) {
            const float t = t0 + step * static_cast<float>(k);
            if (t > highBound || !wins(t)) break;
            hi = t;
        }
        windows[i] = hi - lo;
        // Multiplying the sum by 50 and dividing by 100 gives the midpoint rounded to hundredths:
        // 1.0 and 1.5 become 1.25.
        drops[i].t = std::round((lo + hi) * 50.f) / 100.f;
    }
}

// Share of shaken replays that stay perfect. The generator is seeded afresh on each call, so equal
// input draws the same shifts; without drops or samples the rate is 1.
double PuzzleSolver::perturbedRate(const std::vector<Action>& crystals, const std::vector<Action>& drops) {
    if (drops.empty() || opt_.jitterSamples <= 0) return 1.0;
    std::mt19937 rng(opt_.seed);
    std::uniform_real_distribution<float> u(-opt_.jitter, opt_.jitter);
    int good = 0;
    for (int s = 0; s < opt_.jitterSamples; ++s) {
        std::vector<Action> d = drops;
        for (std::size_t i = 0; i < d.size(); ++i) {
            d[i].t = std::max(0.1f, d[i].t + u(rng));
            // Shaking could swap two close drops, so each is pushed to at least kMinGap after the
            // one before it.
            if (i > 0) d[i].t = std::max(d[i].t, d[i - 1].t + kMinGap);
        }
        good += run(crystals, d).perfect();
    }
    return static_cast<double>(good) / opt_.jitterSamples;
}

SolveReport PuzzleSolver::solve() {
    const auto start = std::chrono::steady_clock::now();
    SolveReport rep;
    std::vector<std::vector<Action>> crystalSets;
    if (puzzle_.crystalCount > 0)
        crystalSets = crystalBeam();
    else
        crystalSets.push_back({});
    if (crystalSets.empty()) rep.failure = "no crystal placement fits";

    const int totalBudget = opt_.budget;
    for (std::size_t s = 0; s < crystalSets.size() && !rep.solved; ++s) {
        // Shares the remaining runs among the placements still to try, and runs a placement leaves
        // unused pass to the next. With 900 in total, 100 spent and two placements, the first may
        // go up to run 500.
        opt_.budget = std::min(totalBudget,
                               evaluations_ + (totalBudget - evaluations_) / static_cast<int>(crystalSets.size() - s));
        std::vector<Action> drops;
        if (dfs(crystalSets[s], drops)) {
            rep.solved = true;
            rep.crystals = crystalSets[s];
            rep.drops = drops;
        }
    }
    opt_.budget = totalBudget;
    // Taken before centring and jitter, so the difficulty reflects the search effort alone.
    rep.evaluationsToFind = evaluations_;
    if (!rep.solved) {
        if (rep.failure.empty())
            rep.failure = "no perfect answer found within " + std::to_string(totalBudget) + " runs";
        rep.evaluations = evaluations_;
        rep.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return rep;
    }

    // Move every drop into the middle of the span of times that still win, if the result still proves.
    std::vector<Action> centred = rep.drops;
    // Works on a copy because centre() tests at a single frame rate; the moved times replace the
    // proven ones only after verify() passes at all checked rates.
    centre(rep.crystals, centred, rep.windows);
    if (verify(rep.crystals, centred)) rep.drops = centred;

    rep.perturbedWinRate = perturbedRate(rep.crystals, rep.drops);
    rep.spareDrops = puzzle_.brushCount - static_cast<int>(rep.drops.size());

    // Cells that a healing cell reached in every checked run: where a hidden block may sit.
    std::set<int> healed;
    bool firstRun = true;
    for (double fps : opt_.checkFps) {
        const RunRecord r = run(rep.crystals, rep.drops, fps);
        std::set<int> here;
        for (const CellEvent& e : r.events)
            if (isAnti(e.to)) here.insert(e.x + e.y * cols_);
        if (firstRun)
            healed = here;
        else {
            std::set<int> both;
            std::set_intersection(healed.begin(), healed.end(), here.begin(), here.end(),
                                  std::inserter(both, both.begin()));
            healed = both;
        }
        firstRun = false;
    }
    // Cell (0,0) is removed because a hidden block at 0,0 means that there is none.
    healed.erase(0);
    for (int c : healed) rep.healedCells.push_back({c % cols_, c / cols_});
    if (opt_.pickHidden && !healed.empty()) {
        int best = -1, bestDist = -1;
        for (int c : healed) {
            int d = 1 << 20;
            for (const Action& a : rep.drops) d = std::min(d, hexDistance(c, a.x + a.y * cols_));
            // Takes the healed cell whose nearest drop is farthest away; on a tie the lowest index
            // stays, as the set is walked in order.
            if (d > bestDist) {
                bestDist = d;
                best = c;
            }
        }
        rep.hidden = {best % cols_, best / cols_};
    }

    const int actions = static_cast<int>(rep.drops.size() + rep.crystals.size());
    const float narrowest = rep.windows.empty() ? 0.f : *std::min_element(rep.windows.begin(), rep.windows.end());
    rep.difficulty = difficultyFigure(rep.perturbedWinRate, actions, rep.evaluationsToFind, rep.spareDrops, narrowest);
    rep.evaluations = evaluations_;
    rep.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rep;
}

}  // namespace hexheal::solver
