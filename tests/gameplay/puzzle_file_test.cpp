#include "gameplay/puzzle_file.h"

#include <gtest/gtest.h>

namespace hexheal {
namespace {

std::optional<PuzzleFile> parse(const std::string& text, std::string* error = nullptr) {
    std::string e;
    auto p = parsePuzzleFile(text, "7.json", &e);
    if (error) *error = e;
    return p;
}

TEST(PuzzleFile, ReadsEveryKeyAndTheRowForm) {
    auto p = parse(R"({
        "number": 7, "component": "Level300Cls", "world": "c1", "uniqueName": "u", "description": "d",
        "difficulty": 3, "brushCount": 2, "crystalCount": 1, "crystalBrush": "GridPreview4X",
        "hiddenBlock": [1, 0], "hintEnableByDefault": true,
        "rows": ["  .  P2 ", "N G _", " S2 Portal_2  AntiNormalRot"],
        "waves": [[0, 1, 2.5]], "hints": [[1.9, 0.2, 4, 1.7]],
        "startMessages": [{"text": "hi", "sprite": "s", "showAfterRestart": false}, {"text": "again"}]
    })");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->number, 7);
    EXPECT_EQ(p->component, "Level300Cls");
    EXPECT_EQ(p->world, "c1");
    EXPECT_EQ(p->difficulty, 3);
    EXPECT_EQ(p->brushCount, 2);
    EXPECT_EQ(p->crystalCount, 1);
    EXPECT_EQ(p->crystalBrush, AllGridPreviewNames::GridPreview4X);
    EXPECT_EQ(p->hiddenBlock, (hx::Vec2i{1, 0}));
    EXPECT_TRUE(p->hintEnableByDefault);
    // The last string is row 0; indentation does not shift columns.
    EXPECT_EQ(p->cols, 3);
    EXPECT_EQ(p->rows, 3);
    EXPECT_EQ(p->tileAt(0, 0), "StoneRot2");
    EXPECT_EQ(p->tileAt(1, 0), "Portal_2");
    EXPECT_EQ(p->tileAt(2, 0), "AntiNormalRot");
    EXPECT_EQ(p->tileAt(0, 1), "NormalRot");
    EXPECT_EQ(p->tileAt(1, 1), "GreenRot");
    EXPECT_EQ(p->tileAt(2, 1), "DefaultRot");
    EXPECT_FALSE(p->painted(0, 2));
    EXPECT_EQ(p->tileAt(1, 2), "Portal_2");
    EXPECT_FALSE(p->painted(2, 2));
    ASSERT_EQ(p->waves.size(), 1u);
    EXPECT_FLOAT_EQ(p->waves[0][2], 2.5f);
    ASSERT_EQ(p->hints.size(), 1u);
    EXPECT_FLOAT_EQ(p->hints[0][0], 1.9f);
    ASSERT_EQ(p->startMessages.size(), 2u);
    EXPECT_FALSE(p->startMessages[0].showAfterRestart);
    EXPECT_EQ(p->startMessages[1].text, "again");
    EXPECT_TRUE(p->startMessages[1].showAfterRestart);
    EXPECT_EQ(p->startMessages[1].sprite, "");
}

TEST(PuzzleFile, DefaultsAndUnpaintedEdges) {
    auto p = parse(R"({"number": 1, "world": "1", "brushCount": 0,
                       "rows": [". . . .", "G N . .", "_"]})");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->component, "LevelEmptyCls");
    EXPECT_EQ(p->crystalCount, 0);
    EXPECT_EQ(p->crystalBrush, AllGridPreviewNames::GridPreviewCircle1);
    EXPECT_EQ(p->hiddenBlock, (hx::Vec2i{0, 0}));
    EXPECT_FALSE(p->hintEnableByDefault);
    // A wholly unpainted top row and unpainted trailing columns fall outside the bounds.
    EXPECT_EQ(p->cols, 2);
    EXPECT_EQ(p->rows, 2);
    EXPECT_FALSE(p->painted(1, 0));
    EXPECT_TRUE(p->waves.empty());
    EXPECT_TRUE(p->hints.empty());
}

TEST(PuzzleFile, FormatRowsWritesTopRowFirst) {
    auto rows = formatRows(3, 2, [](int x, int y) { return std::to_string(x) + std::to_string(y); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "01 11 21");
    EXPECT_EQ(rows[1], "00 10 20");
}

struct BadCase {
    const char* name;
    std::string json;
    std::string expected;  // a part of the message
};

class PuzzleFileErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(PuzzleFileErrors, RejectsWithOneLineNamingTheFile) {
    std::string error;
    auto p = parse(GetParam().json, &error);
    EXPECT_FALSE(p);
    EXPECT_EQ(error.rfind("7.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

std::string withRows(const std::string& rows, const std::string& extra = "") {
    return R"({"number": 3, "world": "1", "brushCount": 1, "rows": )" + rows + extra + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PuzzleFileErrors,
    ::testing::Values(
        BadCase{"NotJson", "{", "not valid JSON"},
        BadCase{"NotAnObject", "[1]", "one JSON object"},
        BadCase{"MissingNumber", R"({"world": "1", "brushCount": 1, "rows": ["N"]})", "missing required key \"number\""},
        BadCase{"MissingWorld", R"({"number": 1, "brushCount": 1, "rows": ["N"]})", "\"world\""},
        BadCase{"MissingBrushCount", R"({"number": 1, "world": "1", "rows": ["N"]})", "\"brushCount\""},
        BadCase{"MissingRows", R"({"number": 1, "world": "1", "brushCount": 1})", "\"rows\""},
        BadCase{"NumberZero", R"({"number": 0, "world": "1", "brushCount": 1, "rows": ["N"]})", "\"number\""},
        BadCase{"NumberFractional", R"({"number": 1.5, "world": "1", "brushCount": 1, "rows": ["N"]})", "integer"},
        BadCase{"NegativeBrushes", R"({"number": 1, "world": "1", "brushCount": -1, "rows": ["N"]})", "\"brushCount\""},
        BadCase{"WorldNotString", R"({"number": 1, "world": 1, "brushCount": 1, "rows": ["N"]})", "\"world\" must be a string"},
        BadCase{"BadComponent", withRows(R"(["N"])", R"(, "component": "LevelX")"), "\"component\""},
        BadCase{"BadBrush", withRows(R"(["N"])", R"(, "crystalBrush": "Circle")"), "\"crystalBrush\""},
        BadCase{"BadHiddenBlock", withRows(R"(["N"])", R"(, "hiddenBlock": [1])"), "\"hiddenBlock\""},
        BadCase{"RowNotString", withRows(R"([1])"), "must be a string"},
        BadCase{"UnknownToken", withRows(R"(["N Q"])"), "column 1: unknown token \"Q\""},
        BadCase{"DeathTileIsNoKind", withRows(R"(["AntiDevilRotDeath"])"), "unknown token \"AntiDevilRotDeath\""},
        BadCase{"LowerCaseKind", withRows(R"(["normalrot"])"), "unknown token"},
        BadCase{"PortalWithoutNumber", withRows(R"(["N P"])"), "malformed portal token \"P\""},
        BadCase{"PortalNotDecimal", withRows(R"(["N Px"])"), "malformed portal token \"Px\""},
        BadCase{"PortalSigned", withRows(R"(["N P-1"])"), "malformed portal token"},
        BadCase{"PortalFullNameBad", withRows(R"(["N Portal_"])"), "malformed portal token"},
        BadCase{"NoPaintedCell", withRows(R"([". ."])"), "paints no cell"},
        BadCase{"NotReachingRow0", withRows(R"(["N", "."])"), "row 0"},
        BadCase{"NotReachingColumn0", withRows(R"([". N"])"), "column 0"},
        BadCase{"WaveOnUnpainted", withRows(R"(["N ."])", R"(, "waves": [[1, 0, 2]])"), "wave 0 [1, 0, 2] names no painted cell"},
        BadCase{"WaveOutside", withRows(R"(["N"])", R"(, "waves": [[0, -1, 2]])"), "names no painted cell"},
        BadCase{"WaveFractionalCell", withRows(R"(["N N"])", R"(, "waves": [[0.5, 0, 2]])"), "names no painted cell"},
        BadCase{"WaveShape", withRows(R"(["N"])", R"(, "waves": [[0, 0]])"), "[x, y, t]"},
        BadCase{"WaveNotNumber", withRows(R"(["N"])", R"(, "waves": [[0, 0, "1"]])"), "numbers"},
        BadCase{"HintOnUnpainted", withRows(R"(["N ."])", R"(, "hints": [[1.5, 0, 2, 0]])"), "names no painted cell"},
        BadCase{"HintType2", withRows(R"(["N"])", R"(, "hints": [[0, 0, 2, 2]])"), "type must be 0"},
        BadCase{"HintTypeNegative", withRows(R"(["N"])", R"(, "hints": [[0, 0, 2, -1]])"), "type must be 0"},
        BadCase{"CrystalHintWithoutCrystals", withRows(R"(["N"])", R"(, "hints": [[0, 0, 2, 1.5]])"), "without crystals"},
        BadCase{"MessageWithoutText", withRows(R"(["N"])", R"(, "startMessages": [{"sprite": "a"}])"), "\"startMessages\" entry 0"},
        BadCase{"MessageFlagType", withRows(R"(["N"])", R"(, "startMessages": [{"text": "a", "showAfterRestart": 1}])"), "showAfterRestart"}),
    [](const auto& info) { return info.param.name; });

TEST(PuzzleFile, HintTypesTruncateTowardZero) {
    auto p = parse(withRows(R"(["N N"])", R"(, "crystalCount": 1, "hints": [[1.9, 0.7, 1, 1.9], [0, 0, 0, -0.5]])"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->hints.size(), 2u);
}

TEST(PuzzleFile, MissingFileNamesThePath) {
    std::string error;
    EXPECT_FALSE(loadPuzzleFile("/nonexistent/9.json", &error));
    EXPECT_NE(error.find("/nonexistent/9.json"), std::string::npos);
}

}  // namespace
}  // namespace hexheal
