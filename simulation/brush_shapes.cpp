/*
 * Turns the brush file into a table of cell lists and refuses the whole file at the first problem,
 * so a caller never gets a partly filled table. loadBrushShapes reads the text and hands it to
 * parseBrushShapes, which maps keys to shapes through parseGridPreviewName and checks every cell.
 * The lists stay in file order; scanOrder gives a sorted copy to callers that need the tile map's
 * order.
 */
#include "simulation/brush_shapes.h"

#include <algorithm>
#include <climits>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/json_text.h"
#include "platform/log_quote.h"

namespace hexheal {

// A value outside the enumerators falls through the switch and gives an empty view.
std::string_view gridPreviewName(AllGridPreviewNames shape) {
    switch (shape) {
        case AllGridPreviewNames::GridPreviewCircle1:
            return "GridPreviewCircle1";
        case AllGridPreviewNames::GridPreview6BlockPath:
            return "GridPreview6BlockPath";
        case AllGridPreviewNames::GridPreview3RowRight:
            return "GridPreview3RowRight";
        case AllGridPreviewNames::GridPreview3Pyramid:
            return "GridPreview3Pyramid";
        case AllGridPreviewNames::GridPreview4Daimond:
            return "GridPreview4Daimond";
        case AllGridPreviewNames::GridPreview6LineRight:
            return "GridPreview6LineRight";
        case AllGridPreviewNames::GridPreviewBigCover:
            return "GridPreviewBigCover";
        case AllGridPreviewNames::GridPreview4X:
            return "GridPreview4X";
    }
    return {};
}

// Searches by way of gridPreviewName, so the names are spelled in one place and both directions
// agree. The match is exact and case-sensitive.
std::optional<AllGridPreviewNames> parseGridPreviewName(std::string_view name) {
    for (AllGridPreviewNames s : kAllGridPreviewNames)
        if (gridPreviewName(s) == name) return s;
    return std::nullopt;
}

std::optional<BrushShapeTable> parseBrushShapes(std::string_view jsonText, const std::string& sourceName,
                                                std::string* error) {
    // Returns the empty result itself, so each check can report and leave in one statement. A null
    // `error` is allowed and drops the message.
    auto fail = [&](const std::string& what) -> std::optional<BrushShapeTable> {
        if (error) *error = sourceName + ": " + what;
        return std::nullopt;
    };
    std::string problem;
    auto parsed = hx::parseJsonText(jsonText, &problem);
    if (!parsed) return fail(problem);
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) return fail("the top level must be an object of shapes");
    BrushShapeTable table;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        auto shape = parseGridPreviewName(it.key());
        if (!shape) return fail("unknown brush shape " + hx::quoteForLog(it.key()));
        const nlohmann::json& cells = it.value();
        if (!cells.is_array() || cells.empty())
            return fail("shape " + it.key() + " must be a non-empty array of [x, y]");
        std::vector<hx::Vec2i> list;
        std::set<std::pair<int, int>> seen;
        for (const nlohmann::json& c : cells) {
            // get<int>() would wrap a larger integer round, so the range is checked on the wide value.
            auto fitsInt = [](const nlohmann::json& n) {
                // The unsigned test must come first: 18446744073709551615 read as long long would
                // typically become -1 and pass the range check. A number written as 1.0 is a float
                // to the parser and is refused.
                return n.is_number_integer() && !(n.is_number_unsigned() && n.get<unsigned long long>() > INT_MAX) &&
                       n.get<long long>() >= INT_MIN && n.get<long long>() <= INT_MAX;
            };
            // The array and size tests come before c[0] and c[1], because indexing a const JSON
            // array past its end is undefined.
            if (!c.is_array() || c.size() != 2 || !fitsInt(c[0]) || !fitsInt(c[1]))
                return fail("shape " + it.key() + ": every cell must be [x, y] with integer x and y");
            hx::Vec2i v{c[0].get<int>(), c[1].get<int>()};
            // The set serves just to find repeats; the vector beside it keeps the order of the
            // file.
            if (!seen.insert({v.x, v.y}).second)
                return fail("shape " + it.key() + ": cell (" + std::to_string(v.x) + ", " + std::to_string(v.y) +
                            ") is listed twice");
            list.push_back(v);
        }
        table[*shape] = std::move(list);
    }
    // Unknown names were refused above, so passing this loop means the table holds exactly the
    // eight shapes. The first missing one in enumerator order is reported.
    for (AllGridPreviewNames s : kAllGridPreviewNames)
        if (!table.count(s)) return fail("shape " + std::string(gridPreviewName(s)) + " is missing");
    return table;
}

std::optional<BrushShapeTable> loadBrushShapes(std::string* error) {
    const std::string path = hx::contentPath("brushes.json");
    std::string readError;
    auto text = hx::readWholeFile(path, &readError);
    if (!text) {
        if (error) *error = path + ": cannot be read (" + readError + ")";
        return std::nullopt;
    }
    return parseBrushShapes(*text, path, error);
}

// Works on its own copy, so the table's lists keep their order. For example (1,0), (0,2), (0,1)
// becomes (0,1), (0,2), (1,0).
std::vector<hx::Vec2i> scanOrder(std::vector<hx::Vec2i> cells) {
    std::sort(cells.begin(), cells.end(), [](hx::Vec2i a, hx::Vec2i b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return cells;
}

}  // namespace hexheal
