#pragma once
// Rules a whole campaign keeps beyond each puzzle's own proof, measured with the game's own code:
//
//   everything can be reached   a new save that plays every puzzle the best way, in an order the unlock rules
//                               allow, opens every world and can complete every achievement (the progression's
//                               own unlock and achievement rules, over the real puzzles);
//   a lesson needs its lesson   a puzzle that introduces a mechanic cannot be won perfectly while ignoring it
//                               (portals painted as plain ground, crystals taken away, one kind of drop, ...);
//   a decision, not a reflex    where to make the first drop is a choice: at the first drop's hint time, at most
//                               half of the rot blocks on the board win perfectly when the drop lands there
//                               instead; and the puzzles of one world do not share one answer shape.
//
// Each broken rule is one line naming the puzzle (or puzzles) and the rule.

#include <string>
#include <vector>

#include "gameplay/puzzle_file.h"
#include "tools/solver/run_record.h"

namespace hexheal::solver {

// ---- everything can be reached ------------------------------------------------------------------------

// What the best play of one puzzle leaves in the save: its rating, whether the hidden block was found, the
// drops left and the blocks healed.
struct PuzzlePlay {
    int number = 0;
    std::string world;
    int rating = 0;
    bool hiddenFound = false;
    int dropsLeft = 0;
    int cleaned = 0;
};

// Replays the puzzle's own hint table at 60 frames per second; the hidden block counts as found when a
// healing cell reaches it.
PuzzlePlay playBest(const PuzzleFile& puzzle);

// Plays a new save through the campaigns: every open puzzle is played as `plays` says (the first puzzle is
// also lost ten times), blocks are healed by playing won puzzles again as long as an achievement needs them,
// and the progression's own rules open puzzles and worlds and complete achievements, until nothing changes.
// Returns one line per world that never opens, puzzle that never opens and achievement never completed.
std::vector<std::string> unreachable(const std::vector<PuzzlePlay>& plays);

// ---- a lesson needs its lesson ------------------------------------------------------------------------

// The mechanic a puzzle's start message introduces, by its picture ("" when it is no lesson of one).
std::string lessonOf(const PuzzleFile& puzzle);

// The same puzzle with every tile named `from` painted as `to` (waves and hints kept).
PuzzleFile repainted(const PuzzleFile& puzzle, const std::string& from, const std::string& to);

// Whether a portal carried rot in the run: a portal block took a rot kind that none of its neighbours held
// before that moment while a portal of its group held it.
bool rotCrossedAPortal(const PuzzleFile& puzzle, const RunRecord& run);

// The lines of the broken lesson rule (empty when the puzzle is no lesson or keeps it). `searchBudget` bounds
// the solver runs used to look for an answer that ignores the mechanic.
std::vector<std::string> lessonBroken(const PuzzleFile& puzzle, int searchBudget = 1500);

// ---- a decision, not a reflex -------------------------------------------------------------------------

struct FirstDropChoice {
    float t = 0.f;     // the first drop's hint time
    int rotCells = 0;  // rot blocks on the board at that moment
    int winning = 0;   // of those, the ones where the first drop still wins perfectly
    double share() const { return rotCells > 0 ? static_cast<double>(winning) / rotCells : 1.0; }
};
FirstDropChoice firstDropChoice(const PuzzleFile& puzzle);

// The shape of an answer: per drop in time order, the kind it lands on and its time.
struct AnswerShape {
    std::vector<Kind> kinds;
    std::vector<float> times;
};
AnswerShape answerShape(const PuzzleFile& puzzle);
// Same number of drops, same kinds in the same order, each drop within `within` seconds of the other's.
bool sameShape(const AnswerShape& a, const AnswerShape& b, float within = 0.3f);

// Whether the puzzle is one of the first three lessons of the main campaign (numbers 1 to 3).
bool isFirstLesson(int number);

// The line of a first drop that is no decision (more than half of the rot blocks win), or "".
std::string reflexLine(const PuzzleFile& puzzle, const FirstDropChoice& choice);
// The line of two puzzles of one world with the same answer shape.
std::string sameShapeLine(const PuzzleFile& a, const PuzzleFile& b, const AnswerShape& shape);

}  // namespace hexheal::solver
