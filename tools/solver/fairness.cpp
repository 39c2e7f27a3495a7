#include "tools/solver/fairness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>

namespace hexheal::solver {

namespace {

// Two taps never land in one frame: a drop moved next to another keeps this distance from it.
constexpr float kApart = 0.04f;

float roundMs(float t) { return std::round(t * 1000.f) / 1000.f; }

// Moves drops that would share a frame with an earlier one of the list just past it.
void keepApart(std::vector<Action>& drops, std::size_t moved) {
    for (std::size_t j = 0; j < drops.size(); ++j) {
        if (j == moved) continue;
        const float d = drops[moved].t - drops[j].t;
        if (std::fabs(d) < kApart) drops[moved].t = drops[j].t + (d >= 0.f ? kApart : -kApart);
    }
    drops[moved].t = std::max(drops[moved].t, 0.05f);
}

std::string fmt(const char* f, double a, double b = 0, double c = 0, double d = 0, double e = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a, b, c, d, e);
    return buf;
}

}  // namespace

bool isFirstWorld(const std::string& world) { return world == "1" || world == "c1" || world == "s1" || world == "b1"; }

FairnessRules fairnessRulesFor(const std::string& world) {
    FairnessRules r;
    r.minWindow = isFirstWorld(world) ? 1.2f : 0.6f;
    return r;
}

float earliestRotArrival(const PuzzleFile& puzzle) {
    float earliest = std::numeric_limits<float>::infinity();
    for (int y = 0; y < puzzle.rows; ++y)
        for (int x = 0; x < puzzle.cols; ++x) {
            if (!puzzle.painted(x, y) || !isRot(kindFromName(puzzle.tileAt(x, y)))) continue;
            float t = 0.f;
            for (const auto& w : puzzle.waves)
                if (int(w[0]) == x && int(w[1]) == y) {
                    t = w[2];
                    break;
                }
            earliest = std::min(earliest, t);
        }
    return earliest;
}

PuzzleFile withRotDelayed(const PuzzleFile& puzzle, float delay) {
    PuzzleFile out = puzzle;
    if (delay == 0.f) return out;
    out.waves.clear();
    for (int y = 0; y < puzzle.rows; ++y)
        for (int x = 0; x < puzzle.cols; ++x) {
            if (!puzzle.painted(x, y)) continue;
            float t = 0.f;
            for (const auto& w : puzzle.waves)
                if (int(w[0]) == x && int(w[1]) == y) {
                    t = w[2];
                    break;  // the first row for a cell is the one the grid takes
                }
            if (t > 0.f || isRot(kindFromName(puzzle.tileAt(x, y))))
                out.waves.push_back({float(x), float(y), roundMs(std::max(0.f, t + delay))});
            else if (t < 0.f)
                out.waves.push_back({float(x), float(y), t});
        }
    for (auto& h : out.hints)
        if (h[3] < 1.f) h[2] = roundMs(h[2] + delay);
    return out;
}

FairAnswer makeFair(const PuzzleFile& puzzle, const std::vector<Action>& crystals, const std::vector<Action>& drops,
                    const FairnessRules& rules) {
    FairAnswer fa;
    if (drops.empty()) {
        fa.why = "no drops";
        return fa;
    }
    std::vector<Action> d = drops;
    auto wins = [&](const PuzzleFile& p, const std::vector<Action>& a) {
        return winsPerfectly(p, crystals, a, rules.fps, rules.seconds);
    };
    if (!wins(puzzle, d)) {
        fa.why = "the answer does not win perfectly";
        return fa;
    }
    // Two passes: a drop's window depends on where the others are.
    const int steps = static_cast<int>(std::lround(2.5f / rules.step));
    std::vector<DropWindow> windows(d.size());
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < d.size(); ++i) {
            const float t0 = d[i].t;
            DropWindow w{t0, t0};
            auto at = [&](float t) {
                std::vector<Action> m = d;
                m[i].t = roundMs(t);
                keepApart(m, i);
                return wins(puzzle, m);
            };
            for (int k = 1; k <= steps; ++k) {
                const float t = t0 - rules.step * static_cast<float>(k);
                if (t < 0.05f || !at(t)) break;
                w.lo = t;
            }
            for (int k = 1; k <= steps; ++k) {
                const float t = t0 + rules.step * static_cast<float>(k);
                if (!at(t)) break;
                w.hi = t;
            }
            windows[i] = w;
            // Far too narrow after the first look: moving the others will not open it that much.
            if (pass == 0 && w.width() + 1e-3f < rules.minWindow * 0.6f) {
                fa.why = fmt("drop %.0f has a window of only %.2f s", double(i + 1), w.width());
                return fa;
            }
            const float mid = std::round((w.lo + w.hi) * 50.f) / 100.f;
            std::vector<Action> m = d;
            m[i].t = mid;
            keepApart(m, i);
            if (wins(puzzle, m)) d = m;
        }
    for (std::size_t i = 0; i < d.size(); ++i)
        if (windows[i].width() + 1e-3f < rules.minWindow) {
            fa.why = fmt("drop %.0f has a window of only %.2f s", double(i + 1), windows[i].width());
            return fa;
        }
    // The hint table in time order, never two hints within a frame at 30 fps.
    std::vector<std::size_t> byTime(d.size());
    for (std::size_t i = 0; i < d.size(); ++i) byTime[i] = i;
    std::stable_sort(byTime.begin(), byTime.end(), [&](std::size_t a, std::size_t b) { return d[a].t < d[b].t; });
    std::vector<Action> sorted;
    std::vector<DropWindow> sortedWindows;
    for (std::size_t i : byTime) {
        sorted.push_back(d[i]);
        sortedWindows.push_back(windows[i]);
    }
    for (std::size_t i = 1; i < sorted.size(); ++i)
        sorted[i].t = std::max(sorted[i].t, roundMs(sorted[i - 1].t + 0.12f));
    d = sorted;
    windows = sortedWindows;
    const std::size_t first = 0;
    // Put the middle of the first drop's window into the middle of the span after the look.
    const DropWindow& w = windows[first];
    // The window must begin by the frame in which a tap at the end of the look lands (a frame before a hint
    // of that time), whatever the rounding of the delay to 0.05 s.
    const float latest = rules.lookSeconds - static_cast<float>(1.0 / rules.fps) - w.lo;
    float delay = rules.lookSeconds + rules.minWindow * 0.5f - (w.lo + w.hi) * 0.5f;
    // Rot that already comes late may come earlier instead, as long as none of it is due before 0.05 s.
    const float soonest = -std::max(0.f, std::floor((earliestRotArrival(puzzle) - 0.05f) * 20.f + 1e-3f) / 20.f);
    delay = std::max(soonest, std::min(delay, latest));
    delay = std::ceil(delay * 20.f - 1e-3f) / 20.f;
    if (delay > latest + 1e-4f) delay = std::max(soonest, std::floor(latest * 20.f + 1e-3f) / 20.f);
    const PuzzleFile later = withRotDelayed(puzzle, delay);
    for (auto& a : d) a.t = roundMs(a.t + delay);
    for (double fps : {30.0, 60.0, 144.0})
        if (!winsPerfectly(later, crystals, d, fps, rules.seconds)) {
            fa.why = fmt("the delayed answer does not win perfectly at %.0f fps", fps);
            return fa;
        }
    const FairnessReport rep = measureFairness(later, crystals, d, rules, rules.minWindow + 0.3f, true);
    if (!rep.fair()) {
        fa.why = rep.broken.front();
        return fa;
    }
    fa.ok = true;
    fa.delay = delay;
    fa.drops = d;
    return fa;
}

void answerOf(const PuzzleFile& puzzle, std::vector<Action>& crystals, std::vector<Action>& drops) {
    crystals.clear();
    drops.clear();
    for (const auto& h : puzzle.hints) {
        if (h[3] >= 1.f)
            crystals.push_back({int(h[0]), int(h[1]), h[2]});
        else
            drops.push_back({int(h[0]), int(h[1]), h[2]});
    }
}

FairnessReport measureFairness(const PuzzleFile& puzzle, const std::vector<Action>& crystals,
                               const std::vector<Action>& drops, const FairnessRules& rules, float reach,
                               bool stopEarly) {
    FairnessReport rep;
    const std::string name = "puzzle " + std::to_string(puzzle.number);
    if (drops.empty()) {
        rep.broken.push_back(name + ": no drops in its answer to measure");
        return rep;
    }

    // Runs with one drop moved, remembered by the drop times they were made with: the answer itself is where
    // every drop's window starts, and the look span may meet the first drop's window.
    std::map<std::vector<float>, bool> memo;
    auto winsWith = [&](std::size_t i, float t) {
        std::vector<Action> d = drops;
        d[i].t = roundMs(t);
        keepApart(d, i);
        std::vector<float> key;
        for (const Action& a : d) key.push_back(a.t);
        auto it = memo.find(key);
        if (it != memo.end()) return it->second;
        const bool ok = winsPerfectly(puzzle, crystals, d, rules.fps, rules.seconds);
        memo.emplace(std::move(key), ok);
        return ok;
    };

    // A window, not an instant.
    const int steps = std::max(1, static_cast<int>(std::lround(reach / rules.step)));
    for (std::size_t i = 0; i < drops.size(); ++i) {
        const float t0 = drops[i].t;
        DropWindow w{t0, t0};
        if (!winsWith(i, t0)) {
            rep.windows.push_back({t0, t0 - rules.step});  // not even the hint time wins: width below zero
            rep.broken.push_back(
                name + fmt(": a window, not an instant: drop %.0f does not win perfectly at its own hint time %.2f s",
                           double(i + 1), t0));
            continue;
        }
        // Each side is followed outward until it is `side` wide, it loses, or it reaches `reach`.
        int below = 0, above = 0;
        bool belowEnds = false, aboveEnds = false;
        auto lower = [&](float side) {
            while (!belowEnds && t0 - w.lo < side - 1e-3f) {
                const float t = t0 - rules.step * static_cast<float>(below + 1);
                if (below >= steps || t < 0.05f || !winsWith(i, t)) {
                    belowEnds = true;
                } else {
                    w.lo = t;
                    ++below;
                }
            }
        };
        auto upper = [&](float side) {
            while (!aboveEnds && w.hi - t0 < side - 1e-3f) {
                const float t = t0 + rules.step * static_cast<float>(above + 1);
                if (above >= steps || !winsWith(i, t)) {
                    aboveEnds = true;
                } else {
                    w.hi = t;
                    ++above;
                }
            }
        };
        if (stopEarly) {
            // Only until the rule is certain to hold: the lower side leaves the upper one just its edge to
            // cover, and is taken up again only where the upper side falls short.
            lower(rules.minWindow - rules.edge);
            upper(std::max(rules.edge, rules.minWindow - (t0 - w.lo)));
            lower(std::max(rules.edge, rules.minWindow - (w.hi - t0)));
        } else {
            lower(std::numeric_limits<float>::infinity());
            upper(std::numeric_limits<float>::infinity());
        }
        rep.windows.push_back(w);
        const float tol = 1e-3f;
        if (w.width() + tol < rules.minWindow)
            rep.broken.push_back(name + fmt(": a window, not an instant: drop %.0f wins only from %.2f s to %.2f s "
                                            "(%.2f s wide, at least %.2f s needed)",
                                            double(i + 1), w.lo, w.hi, w.width(), rules.minWindow));
        else if (t0 - w.lo + tol < rules.edge || w.hi - t0 + tol < rules.edge)
            rep.broken.push_back(name + fmt(": a window, not an instant: the hint of drop %.0f at %.2f s sits too near "
                                            "an edge of its window %.2f-%.2f s",
                                            double(i + 1), t0, w.lo, w.hi));
    }

    // Time to look: the first drop of the answer, made anywhere in the span after the look.
    std::size_t first = 0;
    for (std::size_t i = 1; i < drops.size(); ++i)
        if (drops[i].t < drops[first].t) first = i;
    // Edges to the frame: a tap made when the clock shows t lands in the same frame as a hint of time t or,
    // by the rounding of the frame clock, one frame earlier (a tap at 2.00 s can lose where the hint at 2.00 s
    // wins). So every tap time of the span is replayed as a hint one frame earlier, and the first frames of the
    // span one by one; the rest every step.
    const float from = rules.lookSeconds, to = rules.lookSeconds + rules.minWindow;
    const float frame = static_cast<float>(1.0 / rules.fps);
    std::vector<float> taps;
    for (float t = from; t < from + rules.step - 1e-4f; t += frame) taps.push_back(t);
    const int lookSteps = static_cast<int>(std::lround((to - from) / rules.step));
    for (int k = 1; k <= lookSteps; ++k) taps.push_back(from + rules.step * static_cast<float>(k));
    for (float t : taps) {
        if (!winsWith(first, t - frame)) {
            rep.lookFailsAt = t;
            break;
        }
    }
    if (rep.lookFailsAt >= 0.f)
        rep.broken.push_back(name + fmt(": no time to look: the first drop fails when made at %.2f s (it must win "
                                        "anywhere from %.2f s to %.2f s)",
                                        rep.lookFailsAt, from, to));

    // Several hands at once.
    std::mt19937 rng(rules.seed);
    std::uniform_real_distribution<float> offset(-rules.jitter, rules.jitter);
    const int mayLose = rules.replays - rules.mustWin;
    for (int s = 0; s < rules.replays; ++s) {
        std::vector<Action> d = drops;
        for (auto& a : d) a.t = roundMs(a.t + offset(rng));
        for (std::size_t i = 0; i < d.size(); ++i) keepApart(d, i);
        ++rep.handsRun;
        rep.handsWon += winsPerfectly(puzzle, crystals, d, rules.fps, rules.seconds);
        const int lost = rep.handsRun - rep.handsWon;
        if (stopEarly && (lost > mayLose || rep.handsWon >= rules.mustWin)) break;
    }
    const int lost = rep.handsRun - rep.handsWon;
    if (lost > mayLose)
        rep.broken.push_back(name + fmt(": several hands at once: %.0f of %.0f replays with every drop moved by up to "
                                        "%.2f s lost a plant or the puzzle (at most %.0f may)",
                                        lost, rep.handsRun, rules.jitter, mayLose));
    return rep;
}

}  // namespace hexheal::solver
