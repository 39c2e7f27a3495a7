#pragma once
// A puzzle file (content/Levels/<number>.json): the authored data of one puzzle template, read and checked.
// Every rule is checked before anything is built, so a bad file is refused whole with one clear message.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "simulation/bacteria_waves.h"
#include "simulation/brush_shapes.h"
#include "simulation/cell_start.h"
#include "simulation/hint_info.h"

namespace hexheal {

// Limits on what a puzzle file may ask for; a file beyond them is refused like any other bad file.
inline constexpr int kMaxPuzzleSide = 200;                    // cells, in each direction
inline constexpr std::size_t kMaxPuzzleFileBytes = 4u << 20;  // 4 MiB

struct PuzzleStartMessage {
    std::string text;
    std::string sprite;
    bool showAfterRestart = true;
};

struct PuzzleFile {
    int number = 0;
    std::string component = "LevelEmptyCls";
    std::string world;
    std::string uniqueName;
    std::string description;
    int difficulty = 0;
    int brushCount = 0;
    int crystalCount = 0;
    AllGridPreviewNames crystalBrush = AllGridPreviewNames::GridPreviewCircle1;
    hx::Vec2i hiddenBlock{0, 0};
    bool hintEnableByDefault = false;

    // The tile map, bounds compressed to the painted cells (which start at (0, 0)).
    int cols = 0;
    int rows = 0;
    // Tile names, cell (x, y) at x + y * cols; empty for an unpainted cell.
    std::vector<std::string> tiles;

    std::vector<std::array<float, 3>> waves;  // x, y, start time
    std::vector<std::array<float, 4>> hints;  // x, y, start time, type
    std::vector<PuzzleStartMessage> startMessages;

    // The waves and hints in the grid's terms: a wave's cell as whole numbers (a row that names no whole
    // cell is left out; a loaded file has none), a hint's cell and type cut toward zero.
    std::vector<WaveStart> waveStarts() const;
    std::vector<HintStart> hintStarts() const;
    // The painted cells in the grid's terms, in scan order (x outer, y inner): each tile's kind, or its
    // portal group. A tile that names neither (a loaded file has none; only a changed `tiles` can) starts
    // as ground and adds one line "tile <name> at x,y: <problem>" to `problems`.
    std::vector<CellStart> cellStarts(std::vector<std::string>* problems = nullptr) const;

    const std::string& tileAt(int x, int y) const;
    bool painted(int x, int y) const;
};

// Parses and checks the JSON text of a puzzle file. On failure returns nothing and fills `error` with one
// line "<sourceName>: <problem>".
std::optional<PuzzleFile> parsePuzzleFile(std::string_view jsonText, const std::string& sourceName, std::string* error);

// Reads and parses a puzzle file from disk. Only a regular file of at most kMaxPuzzleFileBytes is read.
std::optional<PuzzleFile> loadPuzzleFile(const std::string& path, std::string* error);

// Joins the row form: `rows` strings, top row first, each of `cols` tokens separated by one blank.
// `token(x, y)` gives the token of one cell.
template <class TokenFn>
std::vector<std::string> formatRows(int cols, int rows, TokenFn token) {
    std::vector<std::string> out;
    for (int y = rows - 1; y >= 0; --y) {
        std::string line;
        for (int x = 0; x < cols; ++x) {
            if (x) line += ' ';
            line += token(x, y);
        }
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace hexheal
