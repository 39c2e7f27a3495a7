#pragma once
// A scripted player for headless runs: a text file of timed taps and crystal brushes.
//
//   # comment
//   12  tap   3 4      a press and its release at the centre of cell (3, 4) in frame 12
//   @2.5 brush 5 6     from the first frame whose puzzle time is >= 2.5: press, drag, release

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"

namespace hexheal {

struct ScriptAction {
    enum class Kind { Tap, Brush };
    enum class When { Frame, PuzzleTime };

    When when = When::Frame;
    long long frame = 0;     // for When::Frame, >= 1
    float puzzleTime = 0.f;  // for When::PuzzleTime
    Kind kind = Kind::Tap;
    int x = 0;
    int y = 0;
    int line = 0;  // line number in the file, for messages
};

// Parses script text. On failure returns nothing and fills `error` with "<sourceName>:<line>: <problem>".
std::optional<std::vector<ScriptAction>> parsePlayScript(std::string_view text, const std::string& sourceName,
                                                         std::string* error);

// Plays a script through the pointer, one frame at a time. A tap presses and releases at the cell's
// centre in its first frame. A brush presses at the cell, moves `brushLift` below it in the next frame (the
// brush, floating that far above the finger, then stands on the cell) and releases there in the frame
// after; a mouse, under which the brush sits with no lift, gives 0. Several actions may be under way at
// once.
class ScriptPlayer {
public:
    using CellCentre = std::function<hx::Vec3(int x, int y)>;
    using Press = std::function<void(hx::PointerPhase, hx::Vec3 world)>;

    explicit ScriptPlayer(std::vector<ScriptAction> script);  // with the finger's lift, kBrushLift
    ScriptPlayer(std::vector<ScriptAction> script, float brushLift);

    // Queues frame k's presses. `puzzleTime` is the time since the puzzle started (nothing before it
    // has): actions timed by puzzle time wait for it. Returns true when something was queued.
    bool queue(std::int64_t k, std::optional<float> puzzleTime, const CellCentre& cellCentre, const Press& press);

    bool empty() const { return script_.empty(); }

private:
    std::vector<ScriptAction> script_;
    float brushLift_;
    std::vector<std::int64_t> starts_;  // the frame each action started in; -1 until then
};

}  // namespace hexheal
