#pragma once
// A scripted player for headless runs: a text file of timed taps and crystal brushes.
//
//   # comment
//   12  tap   3 4      a press and its release at the centre of cell (3, 4) in frame 12
//   @2.5 brush 5 6     from the first frame whose puzzle time is >= 2.5: press, drag, release

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hexheal {

struct ScriptAction {
    enum class Kind { Tap, Brush };
    enum class When { Frame, PuzzleTime };

    When when = When::Frame;
    long long frame = 0;      // for When::Frame, >= 1
    float puzzleTime = 0.f;   // for When::PuzzleTime
    Kind kind = Kind::Tap;
    int x = 0;
    int y = 0;
    int line = 0;             // line number in the file, for messages
};

// Parses script text. On failure returns nothing and fills `error` with "<sourceName>:<line>: <problem>".
std::optional<std::vector<ScriptAction>> parsePlayScript(std::string_view text, const std::string& sourceName,
                                                         std::string* error);

}  // namespace hexheal
