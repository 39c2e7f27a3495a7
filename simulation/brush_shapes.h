#pragma once
// The eight crystal brush shapes and the content file that paints them ("brushes.json").

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace hexheal {

enum class AllGridPreviewNames {
    GridPreviewCircle1 = 1,
    GridPreview6BlockPath = 2,
    GridPreview3RowRight = 3,
    GridPreview3Pyramid = 4,
    GridPreview4Daimond = 5,
    GridPreview6LineRight = 6,
    GridPreviewBigCover = 7,
    GridPreview4X = 8,
};

inline constexpr std::array<AllGridPreviewNames, 8> kAllGridPreviewNames = {
    AllGridPreviewNames::GridPreviewCircle1,   AllGridPreviewNames::GridPreview6BlockPath,
    AllGridPreviewNames::GridPreview3RowRight, AllGridPreviewNames::GridPreview3Pyramid,
    AllGridPreviewNames::GridPreview4Daimond,  AllGridPreviewNames::GridPreview6LineRight,
    AllGridPreviewNames::GridPreviewBigCover,  AllGridPreviewNames::GridPreview4X,
};

// The enumerator's own name, which is also the object name of the shape's brush preview.
std::string_view gridPreviewName(AllGridPreviewNames shape);
std::optional<AllGridPreviewNames> parseGridPreviewName(std::string_view name);

// Cells of each shape relative to its origin (an even row), in the order the file lists them.
using BrushShapeTable = std::map<AllGridPreviewNames, std::vector<hx::Vec2i>>;

// Reads the shapes from JSON text: an object with one array of [x, y] pairs per shape name. Every one of
// the eight shapes must be present, non-empty and free of repeated cells. On failure returns nothing and
// fills `error` with one line naming `sourceName` and the problem.
std::optional<BrushShapeTable> parseBrushShapes(std::string_view jsonText, const std::string& sourceName,
                                                std::string* error);

// Reads content/brushes.json; a missing or bad file gives nothing and the error line.
std::optional<BrushShapeTable> loadBrushShapes(std::string* error);

// A shape's cells in the scan order of its tile map: x outer (ascending), y inner (ascending).
std::vector<hx::Vec2i> scanOrder(std::vector<hx::Vec2i> cells);

}  // namespace hexheal
