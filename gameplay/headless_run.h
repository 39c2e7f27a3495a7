#pragma once
// Runs one puzzle headless with the real main-scene code: the scene controller, the puzzle component, the
// grid and blocks, the input handlers, the win and lose rules and the message window. A scripted player
// (or the hint-run player) presses the pointer; every event is reported as one JSON line of the trace.
// This is what hexheal-sim runs, and what tools (the solver) call in-process.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameplay/play_script.h"
#include "gameplay/puzzle_file.h"

namespace hexheal {

struct HeadlessRunOptions {
    std::shared_ptr<const PuzzleFile> puzzle;  // required
    double fps = 60.0;
    double seconds = 300.0;                 // S: no frame whose clock would reach S is run
    std::optional<std::int64_t> maxFrames;  // K; default floor(20 * S * fps)
    std::vector<ScriptAction> script;
    bool hintRun = false;
    std::string dataDir;  // save files; empty: a fresh temporary folder, removed after
    // Receives every trace line (without the newline) as it happens; may be empty.
    std::function<void(const std::string&)> trace;
    // Hears every drag step of a held press that reaches the grid, with its frame; may be empty.
    std::function<void(std::int64_t frame)> gridDrag;
};

struct HeadlessRunResult {
    enum class Outcome { Won, Lost, Running };
    Outcome result = Outcome::Running;
    std::int64_t frame = 0;  // f of the end line
    float time = 0.f;        // t of the end line
    int rating = -1;         // the win rating when won
    int drops = 0;
    int crystals = 0;
    int cleaned = 0;
    int blocks = 0;
    int good = 0;
    int anti = 0;
    int alive = 0;
    std::vector<std::string> rows;
    std::string endLine;  // the trace's last line
};

// Runs the puzzle. Throws std::invalid_argument for bad options (no puzzle, fps <= 0, ...).
HeadlessRunResult runPuzzleHeadless(const HeadlessRunOptions& options);

const char* outcomeName(HeadlessRunResult::Outcome o);

// Appends a trace number: the float as a double with nine significant digits, the bytes printf's
// "%.9g" gives (without going through printf).
void appendTraceNumber(std::string& out, float v);

}  // namespace hexheal
