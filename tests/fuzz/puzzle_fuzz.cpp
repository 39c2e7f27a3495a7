// libFuzzer target for the puzzle file reader: any bytes must either be refused with one line naming
// the source, or give a puzzle within the limits whose map, written back in the row form, reads again
// to the same cells.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "gameplay/puzzle_file.h"

namespace {

[[noreturn]] void fail() { std::abort(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto puzzle = hexheal::parsePuzzleFile(text, "f.json", &error);
    if (!puzzle) {
        // One line, naming the source, and short whatever the input was.
        if (error.rfind("f.json: ", 0) != 0 || error.find('\n') != std::string::npos || error.size() > 2000) fail();
        return 0;
    }
    const auto& p = *puzzle;
    if (p.cols < 1 || p.rows < 1 || p.cols > hexheal::kMaxPuzzleSide || p.rows > hexheal::kMaxPuzzleSide) fail();
    if (p.tiles.size() != static_cast<std::size_t>(p.cols) * p.rows) fail();
    bool column0 = false, row0 = false;
    for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.cols; ++x)
            if (p.painted(x, y)) column0 |= x == 0, row0 |= y == 0;
    if (!column0 || !row0) fail();
    if (p.hiddenBlock.x < 0 || p.hiddenBlock.y < 0 || p.hiddenBlock.x >= p.cols || p.hiddenBlock.y >= p.rows) fail();
    for (const auto& w : p.waves)
        if (!p.painted(static_cast<int>(w[0]), static_cast<int>(w[1]))) fail();

    // Written back with the full tile names, the map reads to the same cells.
    nlohmann::json doc = {{"number", p.number}, {"world", p.world}, {"brushCount", p.brushCount}};
    doc["rows"] = hexheal::formatRows(p.cols, p.rows, [&](int x, int y) {
        const std::string& t = p.tileAt(x, y);
        return t.empty() ? std::string(".") : t;
    });
    auto again = hexheal::parsePuzzleFile(doc.dump(), "again.json", &error);
    if (!again || again->cols != p.cols || again->rows != p.rows || again->tiles != p.tiles) fail();
    return 0;
}
