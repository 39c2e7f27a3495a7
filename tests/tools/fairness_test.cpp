// Whether a person can play an answer: the three measurements on small boards, each broken on purpose in a
// copy of a fair puzzle, and the delay that turns a reflex test into a puzzle.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/puzzle_file.h"
#include "platform/log.h"
#include "tools/solver/fairness.h"

using namespace hexheal;
using namespace hexheal::solver;

namespace {

PuzzleFile parse(const std::string& text) {
    std::string error;
    auto p = parsePuzzleFile(text, "inline.json", &error);
    EXPECT_TRUE(p) << error;
    return p ? *p : PuzzleFile{};
}

// Two rots four cells apart with plants in the corners: one drop heals both once they have met. The rot lands
// at 1.2 s, so the drop wins from 1.7 s to 3.3 s.
std::string twoRots(const std::string& world, const std::string& waves, const std::string& hint) {
    return R"({"number": 9, "world": ")" + world + R"(", "brushCount": 1, "rows": [
  "G _ _ _ _ _ _ _ _ _ G",
  "_ _ _ _ _ _ _ _ _ _ .",
  "_ _ _ _ _ _ _ _ _ _ _",
  "_ _ _ _ _ _ _ _ _ _ .",
  "_ _ _ N _ _ _ N _ _ _",
  "_ _ _ _ _ _ _ _ _ _ .",
  "_ _ _ _ _ _ _ _ _ _ _",
  "_ _ _ _ _ _ _ _ _ _ .",
  "G _ _ _ _ _ _ _ _ _ G"], "waves": [)" +
           waves + R"(], "hints": [[3, 4, )" + hint + R"(, 0]]})";
}

// The same rots with one plant just below them: the drop has 0.6 s.
std::string nearPlant(const std::string& world) {
    return R"({"number": 9, "world": ")" + world + R"(", "brushCount": 1, "rows": [
  "_ _ _ _ _ _ _ _ _ _ _",
  "_ _ _ _ _ _ _ _ _ _ .",
  "_ _ _ _ _ _ _ _ _ _ _",
  "_ _ _ _ _ _ _ _ _ _ .",
  "_ _ _ N _ _ _ N _ _ _",
  "_ _ _ _ _ _ _ _ _ _ .",
  "_ _ _ _ _ G _ _ _ _ _",
  "_ _ _ _ _ _ _ _ _ _ .",
  "_ _ _ _ _ _ _ _ _ _ _"], "waves": [[3, 4, 1.2], [7, 4, 1.2]], "hints": [[3, 4, 2.0, 0]]})";
}

const char* const kLate = "[3, 4, 1.2], [7, 4, 1.2]";

// Windows followed 1.3 s either way: enough for every board here.
FairnessReport measure(const PuzzleFile& p, bool stopEarly = false) {
    hx::Log::setEchoEnabled(false);
    std::vector<Action> crystals, drops;
    answerOf(p, crystals, drops);
    FairnessReport r = measureFairness(p, crystals, drops, fairnessRulesFor(p.world), 1.3f, stopEarly);
    hx::Log::setEchoEnabled(true);
    return r;
}

bool says(const FairnessReport& r, const std::string& rule) {
    for (const std::string& line : r.broken)
        if (line.rfind("puzzle 9: " + rule, 0) == 0) return true;
    return false;
}

std::string lines(const FairnessReport& r) {
    std::string out;
    for (const std::string& line : r.broken) out += "\n  " + line;
    return out;
}

TEST(Fairness, AFairPuzzleKeepsAllThreeRules) {
    const FairnessReport r = measure(parse(twoRots("1", kLate, "2.5")));
    EXPECT_TRUE(r.fair()) << lines(r);
    ASSERT_EQ(r.windows.size(), 1u);
    EXPECT_NEAR(r.windows[0].lo, 1.7f, 0.01f);
    EXPECT_NEAR(r.windows[0].hi, 3.3f, 0.01f);
    EXPECT_EQ(r.handsRun, 100);
    EXPECT_EQ(r.handsWon, 100);
}

struct BrokenCopy {
    const char* what;
    std::string text;
    std::vector<const char*> broken;  // the rules named, in this order
};

// Copies of the fair puzzle, each broken in one way: which rules the check names.
TEST(Fairness, EachBrokenCopyIsNamedByTheRuleItBreaks) {
    const std::vector<BrokenCopy> cases = {
        // The rot lands at once: the drop must come before 2.1 s, before a new player has looked.
        {"rot at once", twoRots("1", "", "1.3"), {"no time to look"}},
        // The hint 0.05 s inside its window: one edge too near, and shaken hands miss it often.
        {"hint at the edge", twoRots("1", kLate, "1.75"), {"a window, not an instant", "several hands at once"}},
        // A hint that does not even win where it stands.
        {"hint too late", twoRots("1", kLate, "3.5"), {"a window, not an instant", "several hands at once"}},
        // A plant next to the rot: 0.6 s is too little in a first world, and the look span runs past it.
        {"narrow window, first world", nearPlant("c1"), {"a window, not an instant", "no time to look"}},
        // The same 0.6 s is enough later in a campaign; the look span still is not.
        {"narrow window, later world", nearPlant("c2"), {"no time to look"}},
        // Rot landing at 1.515 s: the hint at 2.00 s still wins, a tap at 2.00 s can land a frame earlier and
        // lose. The window's edge is measured to the frame, not to the 0.05 s step.
        {"window a frame after the look", twoRots("1", "[3, 4, 1.515], [7, 4, 1.515]", "2.6"), {"no time to look"}},
    };
    for (const BrokenCopy& c : cases) {
        SCOPED_TRACE(c.what);
        const FairnessReport r = measure(parse(c.text), true);
        std::vector<std::string> named;
        for (const char* rule : {"a window, not an instant", "no time to look", "several hands at once"})
            if (says(r, rule)) named.push_back(rule);
        EXPECT_EQ(named, std::vector<std::string>(c.broken.begin(), c.broken.end())) << lines(r);
    }
}

// The content check stops following a window once its rule is certain, and the several-hands replays once
// their count is: it must come to the verdict a whole measurement comes to, rule for rule, wherever the hint
// sits in its window (here 1.7-3.3 s: a short lower side, a short upper side, an edge just kept or missed).
TEST(Fairness, StoppingEarlyNamesTheRulesAWholeMeasurementNames) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"hint in the middle", twoRots("1", kLate, "2.5")},
        {"0.3 s above the lower edge", twoRots("1", kLate, "2.0")},
        {"0.2 s below the upper edge", twoRots("1", kLate, "3.1")},
        {"0.15 s below the upper edge", twoRots("1", kLate, "3.15")},
        {"0.05 s above the lower edge", twoRots("1", kLate, "1.75")},
        {"a hint that loses", twoRots("1", kLate, "3.5")},
        {"rot at once", twoRots("1", "", "1.3")},
        {"narrow window, first world", nearPlant("c1")},
    };
    // 20 several-hands replays of which 19 must win: the same rule in small, as replays are what cost here.
    FairnessRules rules = fairnessRulesFor("1");
    rules.replays = 20;
    rules.mustWin = 19;
    auto measureWith = [&](const PuzzleFile& p, bool stopEarly) {
        hx::Log::setEchoEnabled(false);
        std::vector<Action> crystals, drops;
        answerOf(p, crystals, drops);
        FairnessRules r = rules;
        r.minWindow = fairnessRulesFor(p.world).minWindow;
        FairnessReport rep = measureFairness(p, crystals, drops, r, 1.3f, stopEarly);
        hx::Log::setEchoEnabled(true);
        return rep;
    };
    int fair = 0;
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        const PuzzleFile p = parse(text);
        const FairnessReport whole = measureWith(p, false), early = measureWith(p, true);
        fair += whole.fair();
        for (const char* rule : {"a window, not an instant", "no time to look", "several hands at once"})
            EXPECT_EQ(says(early, rule), says(whole, rule))
                << rule << "\nwhole:" << lines(whole) << "\nearly:" << lines(early);
        ASSERT_EQ(early.windows.size(), whole.windows.size());
        // What the early window shows lies within the whole one.
        EXPECT_GE(early.windows[0].lo, whole.windows[0].lo - 1e-4f);
        EXPECT_LE(early.windows[0].hi, whole.windows[0].hi + 1e-4f);
    }
    EXPECT_EQ(fair, 3) << "the table should hold fair boards and broken ones";
}

TEST(Fairness, DelayingTheRotLetsThePlayerLookFirst) {
    // The puzzle as a machine would play it: rot at once, the drop at 1.3 s.
    const PuzzleFile quick = parse(twoRots("1", "", "1.3"));
    ASSERT_FALSE(measure(quick).fair());
    hx::Log::setEchoEnabled(false);
    std::vector<Action> crystals, drops;
    answerOf(quick, crystals, drops);
    const FairAnswer fa = makeFair(quick, crystals, drops, fairnessRulesFor("1"));
    hx::Log::setEchoEnabled(true);
    ASSERT_TRUE(fa.ok) << fa.why;
    EXPECT_GT(fa.delay, 0.f);
    const PuzzleFile later = withRotDelayed(quick, fa.delay);
    // Both rots now come as waves at the delay; the plants stay from the start.
    ASSERT_EQ(later.waves.size(), 2u);
    for (const auto& w : later.waves) EXPECT_FLOAT_EQ(w[2], fa.delay);
    PuzzleFile played = later;
    played.hints = {{float(fa.drops[0].x), float(fa.drops[0].y), fa.drops[0].t, 0.f}};
    const FairnessReport r = measure(played);
    EXPECT_TRUE(r.fair()) << lines(r);
}

}  // namespace
