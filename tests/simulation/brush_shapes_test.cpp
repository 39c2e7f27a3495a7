/*
 * Pins the brush shape table from two sides. The shipped brushes.json is loaded whole and its
 * shapes are checked by cell count, while short JSON strings go straight to the parser to see
 * which mistake each one is refused for. A shape is a list of cell offsets around (0, 0), and one
 * test fixes the order in which such a list is scanned.
 */
#include "simulation/brush_shapes.h"

#include <gtest/gtest.h>

#include "platform/files.h"

namespace hexheal {
namespace {

TEST(BrushShapes, ShippedFileHoldsTheEightShapes) {
    std::string error;
    auto table = loadBrushShapes(&error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->size(), 8u);
    EXPECT_EQ(table->at(AllGridPreviewNames::GridPreviewCircle1).size(), 7u);
    EXPECT_EQ(table->at(AllGridPreviewNames::GridPreview6BlockPath).size(), 6u);
    EXPECT_EQ(table->at(AllGridPreviewNames::GridPreview3RowRight).size(), 3u);
    EXPECT_EQ(table->at(AllGridPreviewNames::GridPreview3Pyramid).size(), 3u);
    EXPECT_EQ(table->at(AllGridPreviewNames::GridPreview4Daimond).size(), 4u);
    EXPECT_EQ(table->at(AllGridPreviewNames::GridPreview6LineRight).size(), 6u);
    EXPECT_EQ(table->at(AllGridPreviewNames::GridPreview4X).size(), 5u);
    // The big cover is every cell within two steps of the origin.
    const auto& big = table->at(AllGridPreviewNames::GridPreviewBigCover);
    ASSERT_EQ(big.size(), 19u);
    // The bounds leave room for 5 cells in the middle row, 4 in each row beside it and 3 in each
    // row two away: 5 + 8 + 6 = 19. With no cell repeated, 19 cells inside them leave no gap.
    for (hx::Vec2i c : big) {
        int dy = std::abs(c.y);
        // Seen from an even row, the odd rows above and below lean toward -x.
        int lo = dy == 2 ? -1 : -2, hi = dy == 0 ? 2 : 1;
        EXPECT_TRUE(c.x >= lo && c.x <= hi) << c.x << "," << c.y;
    }
}

TEST(BrushShapes, ScanOrderIsXOuterYInner) {
    auto cells = scanOrder({{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {-1, 1}, {0, -1}, {-1, -1}});
    std::vector<hx::Vec2i> expected{{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1}, {1, 0}};
    EXPECT_EQ(cells, expected);
}

TEST(BrushShapes, NamesRoundTrip) {
    for (AllGridPreviewNames s : kAllGridPreviewNames) EXPECT_EQ(parseGridPreviewName(gridPreviewName(s)), s);
    // With eight shapes in the table, a value of 8 means the enum's numbers are not positions
    // counted from 0.
    EXPECT_EQ(static_cast<int>(AllGridPreviewNames::GridPreview4X), 8);
    EXPECT_FALSE(parseGridPreviewName("gridpreview4x"));
}

TEST(BrushShapes, BadFilesAreRefusedWithTheirName) {
    struct Case {
        std::string json, part;
    };
    std::string full = *hx::readWholeFile(hx::contentPath("brushes.json"));
    // 4294967296 is 2^32: whole, but 0 once cut to 32 bits, so the integer check has to cover the
    // range too.
    std::vector<Case> cases{
        {"[", "not valid JSON"},
        {"[]", "object"},
        {R"({"GridPreviewCircle1": [[0, 0]]})", "is missing"},
        {R"({"Nope": [[0, 0]]})", "unknown brush shape"},
        {R"({"GridPreview4X": []})", "non-empty"},
        {R"({"GridPreview4X": [[0, 0], [0, 0]]})", "listed twice"},
        {R"({"GridPreview4X": [[0.5, 0]]})", "integer"},
        {R"({"GridPreview4X": [[4294967296, 0]]})", "integer"},
        {R"({"GridPreview4X": [[0, 0]], "GridPreview4X": [[1, 0]]})", "the key \"GridPreview4X\" appears twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseBrushShapes(c.json, "b.json", &error)) << c.json;
        EXPECT_EQ(error.rfind("b.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.part), std::string::npos) << error;
    }
    // The error string is optional: a null pointer must do for text that parses.
    EXPECT_TRUE(parseBrushShapes(full, "b.json", nullptr));
}

}  // namespace
}  // namespace hexheal
