/*
 * Reads a puzzle from JSON and checks it thoroughly enough that the rest can use its numbers as
 * cell positions. loadPuzzleFile examines and reads the file, parsePuzzleFile limits the size and
 * parses the text, and parseDocument fills a PuzzleFile key by key. Inside, the first problem is
 * thrown as a Fail; parsePuzzleFile catches it and returns nothing with a message naming the
 * source. The conversion methods then turn the stored tiles, waves and hints into start lists for
 * the simulation.
 */
#include "gameplay/puzzle_file.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/json_text.h"
#include "platform/log_quote.h"
#include "simulation/kind_tokens.h"

namespace hexheal {

using nlohmann::json;

namespace {

// Carries a message without the source name, which parsePuzzleFile puts in front when it catches
// this.
struct Fail {
    std::string what;
};

// Formats a number for messages: 3.0 becomes "3" and 2.5 stays "2.5". The limit of 1e9 keeps the
// cast to long long in range.
std::string num(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// An absent key gives the fallback, which is not checked against minValue, or an error when there
// is none. A number stored as floating point, such as 3.0, is refused even though its value is
// whole.
int requireInt(const json& doc, const char* key, int minValue, std::optional<int> fallback) {
    auto it = doc.find(key);
    if (it == doc.end()) {
        if (fallback) return *fallback;
        throw Fail{std::string("missing required key \"") + key + "\""};
    }
    if (!it->is_number_integer()) throw Fail{std::string("\"") + key + "\" must be an integer"};
    // Unsigned values are clamped to the largest long long before the range check. Otherwise 2^64
    // - 1 would turn into -1 and pass for a key that allows negative numbers, such as
    // "difficulty".
    long long v = it->is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                                 it->get<unsigned long long>(), std::numeric_limits<long long>::max()))
                                           : it->get<long long>();
    if (v < minValue || v > std::numeric_limits<int>::max())
        throw Fail{std::string("\"") + key + "\" must be an integer from " + std::to_string(minValue) + " to " +
                   std::to_string(std::numeric_limits<int>::max()) + ", not " + std::to_string(v)};
    return static_cast<int>(v);
}

// Only an absent key takes the fallback; a value of another type, null included, is an error.
// Without a fallback the key is required.
std::string optString(const json& doc, const char* key, std::optional<std::string> fallback) {
    auto it = doc.find(key);
    if (it == doc.end()) {
        if (fallback) return *fallback;
        throw Fail{std::string("missing required key \"") + key + "\""};
    }
    if (!it->is_string()) throw Fail{std::string("\"") + key + "\" must be a string"};
    return it->get<std::string>();
}

bool optBool(const json& doc, const char* key, bool fallback) {
    auto it = doc.find(key);
    if (it == doc.end()) return fallback;
    if (!it->is_boolean()) throw Fail{std::string("\"") + key + "\" must be true or false"};
    return it->get<bool>();
}

// Reads an array whose entries each hold exactly N numbers. An absent key means an empty list, and
// one bad entry rejects the whole file. The shape text is only used in messages.
template <std::size_t N>
std::vector<std::array<float, N>> numberRows(const json& doc, const char* key, const char* shape) {
    std::vector<std::array<float, N>> out;
    auto it = doc.find(key);
    if (it == doc.end()) return out;
    if (!it->is_array()) throw Fail{std::string("\"") + key + "\" must be an array of " + shape};
    for (std::size_t i = 0; i < it->size(); ++i) {
        const json& row = (*it)[i];
        if (!row.is_array() || row.size() != N)
            throw Fail{std::string("\"") + key + "\" entry " + std::to_string(i) + " must be " + shape};
        std::array<float, N> v{};
        for (std::size_t k = 0; k < N; ++k) {
            if (!row[k].is_number())
                throw Fail{std::string("\"") + key + "\" entry " + std::to_string(i) + " must be " + shape +
                           " of numbers"};
            // Converting a double beyond float's range is undefined, so such a value is refused here.
            const double d = row[k].get<double>();
            if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
                throw Fail{std::string("\"") + key + "\" entry " + std::to_string(i) + " holds " + num(d) +
                           ", beyond the range of numbers a puzzle can use"};
            v[k] = static_cast<float>(d);
        }
        out.push_back(v);
    }
    return out;
}

// Splits a row at runs of blanks; leading and trailing blanks are ignored.
std::vector<std::string_view> splitTokens(std::string_view row) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < row.size()) {
        while (i < row.size() && blank(row[i])) ++i;
        std::size_t start = i;
        while (i < row.size() && !blank(row[i])) ++i;
        if (i > start) out.push_back(row.substr(start, i - start));
    }
    return out;
}

// The order matters in places: "crystalCount" is read before the hints that depend on it, and the
// map is built before the hidden block, waves and hints are checked against it.
PuzzleFile parseDocument(const json& doc) {
    if (!doc.is_object()) throw Fail{"the file must hold one JSON object"};
    PuzzleFile p;
    p.number = requireInt(doc, "number", 1, std::nullopt);
    p.component = optString(doc, "component", std::string("LevelEmptyCls"));
    if (p.component != "LevelEmptyCls" && p.component != "Level300Cls")
        throw Fail{"\"component\" must be \"LevelEmptyCls\" or \"Level300Cls\", not " + hx::quoteForLog(p.component)};
    p.world = optString(doc, "world", std::nullopt);
    p.uniqueName = optString(doc, "uniqueName", std::string());
    p.description = optString(doc, "description", std::string());
    p.difficulty = requireInt(doc, "difficulty", std::numeric_limits<int>::min(), 0);
    p.brushCount = requireInt(doc, "brushCount", 0, std::nullopt);
    p.crystalCount = requireInt(doc, "crystalCount", 0, 0);
    std::string brush = optString(doc, "crystalBrush", std::string("GridPreviewCircle1"));
    // The name is resolved to a shape here, so an unknown brush fails on loading and not when the
    // brush is first used.
    auto shape = parseGridPreviewName(brush);
    if (!shape) throw Fail{"\"crystalBrush\" " + hx::quoteForLog(brush) + " is not a brush shape name"};
    p.crystalBrush = *shape;
    std::optional<std::array<long long, 2>> hidden;
    if (auto it = doc.find("hiddenBlock"); it != doc.end()) {
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() || !(*it)[1].is_number_integer())
            throw Fail{"\"hiddenBlock\" must be [x, y] with integer x and y"};
        // Kept wide until it is checked against the map: get<int>() would wrap 2^64 - 1 round to -1.
        auto wide = [](const json& v) {
            return v.is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                                v.get<unsigned long long>(), std::numeric_limits<long long>::max()))
                                          : v.get<long long>();
        };
        hidden = {wide((*it)[0]), wide((*it)[1])};
    }
    p.hintEnableByDefault = optBool(doc, "hintEnableByDefault", false);

    // The tile map.
    auto rowsIt = doc.find("rows");
    if (rowsIt == doc.end()) throw Fail{"missing required key \"rows\""};
    if (!rowsIt->is_array()) throw Fail{"\"rows\" must be an array of strings"};
    const std::size_t n = rowsIt->size();
    struct Painted {
        int x, y;
        std::string name;
    };
    std::vector<Painted> painted;
    // The minimums start at the largest int and the maximums at -1, so the first painted cell sets
    // all four. They are meaningful only once something is painted, which is checked before they
    // are used.
    int minX = std::numeric_limits<int>::max(), minY = minX, maxX = -1, maxY = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const json& r = (*rowsIt)[i];
        if (!r.is_string()) throw Fail{"\"rows\" entry " + std::to_string(i) + " must be a string"};
        // Rows are written top to bottom but y grows upwards: with three strings, entry 0 is y = 2
        // and entry 2 is y = 0.
        const long long y = static_cast<long long>(n - 1 - i);
        const std::string text = r.get<std::string>();
        auto tokens = splitTokens(text);
        for (std::size_t x = 0; x < tokens.size(); ++x) {
            std::string problem;
            auto meaning = readTileToken(tokens[x], &problem);
            if (!meaning)
                throw Fail{"rows entry " + std::to_string(i) + " (y = " + std::to_string(y) + "), column " +
                           std::to_string(x) + ": " + problem};
            // An unpainted token still takes up its column, since x is the token's index; it just
            // does not widen the map.
            if (!meaning->painted) continue;
            // Checked cell by cell, so a huge map is refused before anything of its size is built.
            if (x >= static_cast<std::size_t>(kMaxPuzzleSide))
                throw Fail{"rows entry " + std::to_string(i) + " paints column " + std::to_string(x) +
                           "; a map may be at most " + std::to_string(kMaxPuzzleSide) + " cells wide"};
            if (y >= kMaxPuzzleSide)
                throw Fail{"rows entry " + std::to_string(i) + " paints row y = " + std::to_string(y) +
                           "; a map may be at most " + std::to_string(kMaxPuzzleSide) + " cells high"};
            const int xi = static_cast<int>(x);
            const int yi = static_cast<int>(y);
            painted.push_back({xi, yi, meaning->tileName});
            minX = std::min(minX, xi), maxX = std::max(maxX, xi);
            minY = std::min(minY, yi), maxY = std::max(maxY, yi);
        }
    }
    if (painted.empty()) throw Fail{"\"rows\" paints no cell"};
    // Together with the column check below, this fixes the map's corner at (0, 0), so a cell's
    // coordinates are the same in the file and in the tile array.
    if (minY != 0) throw Fail{"the painted cells do not reach row 0 (the last string of \"rows\" paints nothing)"};
    if (minX != 0) throw Fail{"the painted cells do not reach column 0 (no row paints its first token)"};
    // The size comes from the painted cells alone. If the highest painted cell is in column 4 and
    // row 2, the map is 5 by 3, whatever blank tokens lie beyond.
    p.cols = maxX + 1;
    p.rows = maxY + 1;
    p.tiles.assign(static_cast<std::size_t>(p.cols) * p.rows, std::string());
    // Tiles are stored row by row from y = 0: in a map 5 wide, cell (2, 1) is at index 2 + 1 * 5 =
    // 7. Cells without a painted token keep an empty name. tileAt uses the same formula.
    for (Painted& c : painted) p.tiles[c.x + c.y * p.cols] = std::move(c.name);

    if (hidden) {
        const auto [hbx, hby] = *hidden;
        // The block only has to lie within the map's rectangle; the cell itself may be unpainted.
        if (hbx < 0 || hby < 0 || hbx >= p.cols || hby >= p.rows)
            throw Fail{"\"hiddenBlock\" [" + std::to_string(hbx) + ", " + std::to_string(hby) +
                       "] lies outside the map (" + std::to_string(p.cols) + " x " + std::to_string(p.rows) +
                       " cells)"};
        p.hiddenBlock = {static_cast<int>(hbx), static_cast<int>(hby)};
    }

    p.waves = numberRows<3>(doc, "waves", "[x, y, t]");
    for (std::size_t i = 0; i < p.waves.size(); ++i) {
        const auto& w = p.waves[i];
        // The grid matches a wave to its cell by comparing the floats with the cell's column and row.
        // The range is checked before the cast: a float beyond int's range has no int value.
        auto cell = [](float v) { return v == std::floor(v) && std::fabs(v) <= kMaxPuzzleSide; };
        // The order of the conditions matters: both coordinates must pass the range test before
        // they are cast. Values such as -1 pass it, and painted() then answers false for them.
        bool names = cell(w[0]) && cell(w[1]) && p.painted(static_cast<int>(w[0]), static_cast<int>(w[1]));
        if (!names)
            throw Fail{"wave " + std::to_string(i) + " [" + num(w[0]) + ", " + num(w[1]) + ", " + num(w[2]) +
                       "] names no painted cell"};
    }
    p.hints = numberRows<4>(doc, "hints", "[x, y, t, type]");
    for (std::size_t i = 0; i < p.hints.size(); ++i) {
        const auto& h = p.hints[i];
        std::string label = "hint " + std::to_string(i) + " [" + num(h[0]) + ", " + num(h[1]) + ", " + num(h[2]) +
                            ", " + num(h[3]) + "]";
        // Unlike a wave, a hint may have a fractional cell, which is cut toward zero: [2.7, 3.2]
        // means cell (2, 3). The limit keeps the later casts to int defined, here and in
        // hintStarts.
        auto inInt = [](float v) { return std::fabs(v) < 1e9f; };
        if (!inInt(h[0]) || !inInt(h[1]) ||
            !p.painted(static_cast<int>(std::trunc(h[0])), static_cast<int>(std::trunc(h[1]))))
            throw Fail{label + " names no painted cell"};
        if (!inInt(h[3])) throw Fail{label + ": the type must be 0 (rot) or 1 (crystal)"};
        // The type is cut the same way, so 1.5 counts as 1, a crystal hint.
        const int type = static_cast<int>(std::trunc(h[3]));
        if (type != 0 && type != 1) throw Fail{label + ": the type must be 0 (rot) or 1 (crystal)"};
        if (type == 1 && p.crystalCount == 0) throw Fail{label + " is a crystal hint in a puzzle without crystals"};
    }

    if (auto it = doc.find("startMessages"); it != doc.end()) {
        if (!it->is_array()) throw Fail{"\"startMessages\" must be an array of objects"};
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& m = (*it)[i];
            std::string where = "\"startMessages\" entry " + std::to_string(i);
            if (!m.is_object()) throw Fail{where + " must be an object"};
            PuzzleStartMessage msg;
            try {
                msg.text = optString(m, "text", std::nullopt);
                msg.sprite = optString(m, "sprite", std::string());
                msg.showAfterRestart = optBool(m, "showAfterRestart", true);
            } catch (const Fail& f) {
                // Thrown again with the entry's position, so a missing text reads as an error of
                // that message and not of the whole document.
                throw Fail{where + ": " + f.what};
            }
            p.startMessages.push_back(std::move(msg));
        }
    }
    return p;
}

}  // namespace

// Repeats the whole-number and range test so that the casts are defined for any contents of waves.
// Entries that fail are left out, so the result can be shorter than waves. Whether the cell is
// painted is not tested here.
std::vector<WaveStart> PuzzleFile::waveStarts() const {
    std::vector<WaveStart> out;
    auto whole = [](float v) { return v == std::floor(v) && std::fabs(v) <= kMaxPuzzleSide; };
    for (const auto& w : waves)
        if (whole(w[0]) && whole(w[1])) out.push_back({{static_cast<int>(w[0]), static_cast<int>(w[1])}, w[2]});
    return out;
}

// Converts without testing, so the cell and type values must already be within int's range, as
// parseDocument ensures. The result has one entry per hint, in the same order.
std::vector<HintStart> PuzzleFile::hintStarts() const {
    std::vector<HintStart> out;
    out.reserve(hints.size());
    for (const auto& h : hints)
        out.push_back({{static_cast<int>(h[0]), static_cast<int>(h[1])},
                       h[2],
                       static_cast<HintType>(static_cast<int>(h[3]))});  // toward zero
    return out;
}

// Lists the painted cells column by column: a full 2 by 2 map gives (0,0), (0,1), (1,0), (1,1).
// Unpainted cells get no entry. The tile names are read again here, and a name that cannot be used
// does not stop the conversion: its cell gets a default start and, if the caller passed a list, a
// line in problems.
std::vector<CellStart> PuzzleFile::cellStarts(std::vector<std::string>* problems) const {
    std::vector<CellStart> out;
    for (int x = 0; x < cols; ++x)
        for (int y = 0; y < rows; ++y) {
            const std::string& name = tileAt(x, y);
            if (name.empty()) continue;
            std::string problem;
            const auto meaning = readTileToken(name, &problem);
            if (!meaning || !meaning->painted) {
                if (problems)
                    problems->push_back("tile " + hx::quoteForLog(name) + " at " + std::to_string(x) + "," +
                                        std::to_string(y) + ": " + (meaning ? "paints nothing" : problem) +
                                        "; the cell starts as ground");
                out.push_back({{x, y}});
                continue;
            }
            out.push_back({{x, y}, meaning->kind, meaning->portalGroup});
        }
    return out;
}

const std::string& PuzzleFile::tileAt(int x, int y) const {
    // The result is a reference, so positions outside the map need an empty string that outlives
    // the call.
    static const std::string kNone;
    if (x < 0 || y < 0 || x >= cols || y >= rows) return kNone;
    return tiles[x + y * cols];
}

// Also false for any position outside the map, so callers need no bounds check of their own.
bool PuzzleFile::painted(int x, int y) const { return !tileAt(x, y).empty(); }

std::optional<PuzzleFile> parsePuzzleFile(std::string_view jsonText, const std::string& sourceName,
                                          std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = sourceName + ": " + what;
        return std::nullopt;
    };
    // Checked before parsing, because the parsed document can take far more memory than its text.
    if (jsonText.size() > kMaxPuzzleFileBytes)
        return fail("holds " + std::to_string(jsonText.size()) + " bytes; a puzzle file may hold at most " +
                    std::to_string(kMaxPuzzleFileBytes) + " bytes (4 MiB)");
    try {
        std::string problem;
        auto doc = hx::parseJsonText(jsonText, &problem);
        if (!doc) return fail(problem);
        return parseDocument(*doc);
    } catch (const Fail& f) {
        return fail(f.what);
    } catch (const std::bad_alloc&) {
        return fail("too large to read (out of memory)");
    } catch (const std::exception& e) {
        return fail("cannot be read (" + hx::quoteForLog(e.what()) + ")");
    }
}

std::optional<PuzzleFile> loadPuzzleFile(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = path + ": " + what;
        return std::nullopt;
    };
    // The file's kind and size are looked at before it is opened: a FIFO would block the reader and
    // /dev/zero would never end.
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec) return fail("cannot be read (" + ec.message() + ")");
    // A folder is not a regular file either; testing it first only gives a clearer message.
    if (fs::is_directory(st)) return fail("is a folder, not a puzzle file");
    if (!fs::is_regular_file(st)) return fail("is not a regular file (a puzzle must be a plain file)");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return fail("cannot be read (" + ec.message() + ")");
    if (size > kMaxPuzzleFileBytes)
        return fail("is " + std::to_string(size) + " bytes; a puzzle file may hold at most " +
                    std::to_string(kMaxPuzzleFileBytes) + " bytes (4 MiB)");

    // The read itself never blocks and stops one byte past the limit, in case the file changed since.
    std::string readError;
    hx::ReadFailure failure = hx::ReadFailure::None;
    auto text = hx::readFileCapped(path, kMaxPuzzleFileBytes, &readError, &failure);
    if (!text) {
        // The size was within the limit a moment ago, so exceeding it now means the file grew in
        // between.
        if (failure == hx::ReadFailure::TooLarge)
            return fail("grew beyond " + std::to_string(kMaxPuzzleFileBytes) + " bytes (4 MiB) while it was read");
        // The reader's own message is passed on as it is, without the path that fail would put in
        // front.
        if (error) *error = readError;
        return std::nullopt;
    }
    return parsePuzzleFile(*text, path, error);
}

}  // namespace hexheal
