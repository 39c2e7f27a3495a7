#pragma once
// Whether a puzzle's answer can be played by a person rather than a machine. Three things are measured on the
// answer (usually the puzzle's own hint table), each by replaying the puzzle with the game's own code:
//
//   time to look      a player who looks at a new board for two seconds still has a whole window left: the
//                     first drop wins perfectly anywhere from 2 s to 2 s plus the window width after the clock
//                     starts (in a crystal puzzle, after the last crystal);
//   a window          each drop, the others kept, wins perfectly anywhere in a window at least 1.2 s wide in a
//                     campaign's first world and 0.6 s elsewhere, with its hint time at least 0.2 s inside
//                     each edge;
//   several hands     all drops moved together, each by its own random offset of up to 0.2 s either way,
//                     still win perfectly in at least 95 of 100 replays at 60 frames per second.
//
// "Anywhere" is sampled every 0.05 s (three frames at 60 fps), both edges included.

#include <string>
#include <vector>

#include "gameplay/puzzle_file.h"
#include "tools/solver/run_record.h"

namespace hexheal::solver {

struct FairnessRules {
    float lookSeconds = 2.0f;  // how long a player looks at a new board before the first tap
    float minWindow = 0.6f;    // narrowest window a drop may have
    float edge = 0.2f;         // the hint time at least this far inside its window
    float jitter = 0.2f;       // several hands: each drop moved by up to this much either way
    int replays = 100;         // several hands: replays made
    int mustWin = 95;          // several hands: replays that must win perfectly
    double fps = 60.0;         // frame rate of every fairness replay
    float step = 0.05f;        // sampling step of windows
    unsigned seed = 1;         // seed of the several-hands offsets
    double seconds = 40.0;     // length of one replay (game seconds)
};

// The rules for a puzzle of the given world: wider windows in the first world of each campaign.
FairnessRules fairnessRulesFor(const std::string& world);
bool isFirstWorld(const std::string& world);

struct DropWindow {
    float lo = 0.f;  // earliest sampled time that still wins perfectly, the others kept
    float hi = 0.f;  // latest one
    float width() const { return hi - lo; }
};

struct FairnessReport {
    std::vector<DropWindow> windows;  // per drop, measured outward from its hint time
    float lookFailsAt = -1.f;         // first sampled time of the look span at which the first drop fails; -1: none
    int handsWon = 0;                 // several-hands replays that won perfectly
    int handsRun = 0;
    std::vector<std::string> broken;  // one line per broken rule, naming the puzzle and the rule
    bool fair() const { return broken.empty(); }
    double handsRate() const { return handsRun > 0 ? static_cast<double>(handsWon) / handsRun : 1.0; }
};

// Measures the three rules on the given answer. `reach` bounds how far (seconds) each window is followed from
// its hint time in either direction: the content check only needs enough to decide, the solver reports more.
// With `stopEarly` each window is followed and the several-hands replays are made only until the outcome of
// their rule is certain (the windows reported are then only as wide as that needed).
FairnessReport measureFairness(const PuzzleFile& puzzle, const std::vector<Action>& crystals,
                               const std::vector<Action>& drops, const FairnessRules& rules, float reach,
                               bool stopEarly = false);

// The same puzzle with every rot (and everything that already came later) arriving `delay` seconds later
// (earlier for a negative delay, which the caller keeps small enough that nothing becomes due before the
// start); plants, stones and portals present at the start stay. Until the rot lands the board stands still, so an
// answer of the original puzzle, every drop `delay` later, plays the same.
PuzzleFile withRotDelayed(const PuzzleFile& puzzle, float delay);

// When the first rot of the puzzle lands (0 for rot painted at once; infinity without rot).
float earliestRotArrival(const PuzzleFile& puzzle);

// An answer moved to where a person can play it: every drop in the middle of its window, then the rot delayed
// so that the first drop's window covers the span after the look. `ok` when the result keeps all three rules
// and still wins perfectly at 30, 60 and 144 frames per second.
struct FairAnswer {
    bool ok = false;
    float delay = 0.f;
    std::vector<Action> drops;  // in the delayed puzzle's time
    std::string why;            // when not ok: the first broken rule, or what stopped the attempt
};
FairAnswer makeFair(const PuzzleFile& puzzle, const std::vector<Action>& crystals, const std::vector<Action>& drops,
                    const FairnessRules& rules);

// The puzzle's own hint table split into crystals and drops, in table order.
void answerOf(const PuzzleFile& puzzle, std::vector<Action>& crystals, std::vector<Action>& drops);

}  // namespace hexheal::solver
