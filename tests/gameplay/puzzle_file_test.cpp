/*
 * Pins down what the puzzle loader accepts, what it turns the text into and how it words a
 * refusal. The in-memory tests go through parse, which hands JSON text to parsePuzzleFile under
 * the fixed name 7.json; withRows and repeat build much of that text. A parsed PuzzleFile holds
 * hint numbers and tile names as data, and hintStarts, waveStarts and cellStarts turn them into
 * typed start values, so the tests check both stages. The fixture near the end puts real entries
 * on disk and runs loadPuzzleFile on single paths and loadPuzzleTemplates on a whole folder. A
 * single refused file gives an empty result and one line of text, while the folder load logs that
 * line and carries on.
 */
#include "gameplay/puzzle_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "gameplay/puzzle_template.h"
#include "platform/log.h"
#include "tests/support/temp_folder.h"

namespace hexheal {
namespace {

// The name 7.json stands in for a path, so error checks can look for the prefix "7.json: ". The
// caller's string is overwritten on success as well as on failure, so nothing from an earlier call
// remains in it.
std::optional<PuzzleFile> parse(const std::string& text, std::string* error = nullptr) {
    std::string e;
    auto p = parsePuzzleFile(text, "7.json", &e);
    if (error) *error = e;
    return p;
}

// Mixes short and full tokens on purpose: P2 and Portal_2 must give the same tile name, and S2
// must expand to StoneRot2. The crystal count of 1 matters too, because the hint type 1.7 cuts to
// 1, a crystal hint, which is refused when a puzzle has no crystals.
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
    // Three strings give y = 2, 1, 0 from first to last, so " S2 Portal_2  AntiNormalRot" is y =
    // 0. Its leading blank and its double blank add no column, which puts AntiNormalRot at x = 2.
    EXPECT_EQ(p->tileAt(0, 0), "StoneRot2");
    EXPECT_EQ(p->tileAt(1, 0), "Portal_2");
    EXPECT_EQ(p->tileAt(2, 0), "AntiNormalRot");
    EXPECT_EQ(p->tileAt(0, 1), "NormalRot");
    EXPECT_EQ(p->tileAt(1, 1), "GreenRot");
    EXPECT_EQ(p->tileAt(2, 1), "DefaultRot");
    // A dot holds its column without painting it: in "  .  P2 " it takes x = 0 and pushes P2 to x
    // = 1. The string ends there, so x = 2 is unpainted as well.
    EXPECT_FALSE(p->painted(0, 2));
    EXPECT_EQ(p->tileAt(1, 2), "Portal_2");
    EXPECT_FALSE(p->painted(2, 2));
    ASSERT_EQ(p->waves.size(), 1u);
    EXPECT_FLOAT_EQ(p->waves[0][2], 2.5f);
    ASSERT_EQ(p->hints.size(), 1u);
    // The parsed hint keeps 1.9 as written; cutting it to cell 1 is left to hintStarts.
    EXPECT_FLOAT_EQ(p->hints[0][0], 1.9f);
    ASSERT_EQ(p->startMessages.size(), 2u);
    EXPECT_FALSE(p->startMessages[0].showAfterRestart);
    EXPECT_EQ(p->startMessages[1].text, "again");
    EXPECT_TRUE(p->startMessages[1].showAfterRestart);
    EXPECT_EQ(p->startMessages[1].sprite, "");
}

// Gives the four required keys and nothing else, so the values checked here are the defaults for
// the optional ones.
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
    // Row 0 is just "_", one token, while the map is two columns wide because of "G N" above it.
    // The short row is not an error; its missing cell (1, 0) counts as unpainted.
    EXPECT_FALSE(p->painted(1, 0));
    EXPECT_TRUE(p->waves.empty());
    EXPECT_TRUE(p->hints.empty());
}

TEST(PuzzleFile, FormatRowsWritesTopRowFirst) {
    // The callback writes x then y, so "21" is x = 2, y = 1. That makes a swapped axis or a
    // flipped row order visible in the output, and the exact match also rules out a trailing
    // blank.
    auto rows = formatRows(3, 2, [](int x, int y) { return std::to_string(x) + std::to_string(y); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "01 11 21");
    EXPECT_EQ(rows[1], "00 10 20");
}

// One refused input. The name becomes the suffix of the generated test's name, so it must be
// unique within the suite and made of letters and digits.
struct BadCase {
    const char* name;
    std::string json;
    // Kept to the words that matter for the case, such as the key or the column; the file prefix
    // and the single-line rule are checked for every case by the test body.
    std::string expected;  // a part of the message
};

class PuzzleFileErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(PuzzleFileErrors, RejectsWithOneLineNamingTheFile) {
    std::string error;
    auto p = parse(GetParam().json, &error);
    EXPECT_FALSE(p);
    // rfind with position 0 can match only at the very start, so this is a prefix test and not a
    // search through the whole message.
    EXPECT_EQ(error.rfind("7.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// Lets the table describe very large inputs, such as a row of 100000 cells, in a short expression.
std::string repeat(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

// Wraps a rows array in an otherwise valid puzzle, so a refusal can be traced to the rows or to
// the extra keys. The rows argument must be a complete JSON array, and extra must begin with a
// comma because it is pasted straight after it.
std::string withRows(const std::string& rows, const std::string& extra = "") {
    return R"({"number": 3, "world": "1", "brushCount": 1, "rows": )" + rows + extra + "}";
}

// Columns and entries in messages count from 0: in "N Q" the bad token is column 1. TooWide paints
// columns 0 and 200 with 199 dots between, one past the last allowed index, 199. Waves must name
// whole cells, so 0.5 is refused, but a hint at 1.5 cuts to cell 1 and fails because that cell is
// unpainted. The value 3e30 fits a float but not an int, while 1e300 fits neither, hence two wave
// cases. DuplicateKey works because withRows already writes brushCount.
INSTANTIATE_TEST_SUITE_P(
    Cases, PuzzleFileErrors,
    ::testing::Values(
        BadCase{"NotJson", "{", "not valid JSON"}, BadCase{"NotAnObject", "[1]", "one JSON object"},
        BadCase{"MissingNumber", R"({"world": "1", "brushCount": 1, "rows": ["N"]})",
                "missing required key \"number\""},
        BadCase{"MissingWorld", R"({"number": 1, "brushCount": 1, "rows": ["N"]})", "\"world\""},
        BadCase{"MissingBrushCount", R"({"number": 1, "world": "1", "rows": ["N"]})", "\"brushCount\""},
        BadCase{"MissingRows", R"({"number": 1, "world": "1", "brushCount": 1})", "\"rows\""},
        BadCase{"NumberZero", R"({"number": 0, "world": "1", "brushCount": 1, "rows": ["N"]})", "\"number\""},
        BadCase{"NumberFractional", R"({"number": 1.5, "world": "1", "brushCount": 1, "rows": ["N"]})", "integer"},
        BadCase{"NegativeBrushes", R"({"number": 1, "world": "1", "brushCount": -1, "rows": ["N"]})", "\"brushCount\""},
        BadCase{"WorldNotString", R"({"number": 1, "world": 1, "brushCount": 1, "rows": ["N"]})",
                "\"world\" must be a string"},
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
        BadCase{"WaveOnUnpainted", withRows(R"(["N ."])", R"(, "waves": [[1, 0, 2]])"),
                "wave 0 [1, 0, 2] names no painted cell"},
        BadCase{"WaveOutside", withRows(R"(["N"])", R"(, "waves": [[0, -1, 2]])"), "names no painted cell"},
        BadCase{"WaveFractionalCell", withRows(R"(["N N"])", R"(, "waves": [[0.5, 0, 2]])"), "names no painted cell"},
        BadCase{"WaveShape", withRows(R"(["N"])", R"(, "waves": [[0, 0]])"), "[x, y, t]"},
        BadCase{"WaveNotNumber", withRows(R"(["N"])", R"(, "waves": [[0, 0, "1"]])"), "numbers"},
        BadCase{"HintOnUnpainted", withRows(R"(["N ."])", R"(, "hints": [[1.5, 0, 2, 0]])"), "names no painted cell"},
        BadCase{"HintType2", withRows(R"(["N"])", R"(, "hints": [[0, 0, 2, 2]])"), "type must be 0"},
        BadCase{"HintTypeNegative", withRows(R"(["N"])", R"(, "hints": [[0, 0, 2, -1]])"), "type must be 0"},
        BadCase{"CrystalHintWithoutCrystals", withRows(R"(["N"])", R"(, "hints": [[0, 0, 2, 1.5]])"),
                "without crystals"},
        BadCase{"MessageWithoutText", withRows(R"(["N"])", R"(, "startMessages": [{"sprite": "a"}])"),
                "\"startMessages\" entry 0"},
        BadCase{"MessageFlagType", withRows(R"(["N"])", R"(, "startMessages": [{"text": "a", "showAfterRestart": 1}])"),
                "showAfterRestart"},
        // Hostile and careless files: limits, wrapping numbers, casts and duplicates.
        BadCase{"TooWide", withRows("[\"N" + repeat(" .", 199) + " N\"]"),
                "paints column 200; a map may be at most 200 cells wide"},
        BadCase{"TooHigh", withRows("[\"N\"" + repeat(", \"\"", 199) + ", \"N\"]"),
                "paints row y = 200; a map may be at most 200 cells high"},
        BadCase{"HugeSparseMap", withRows("[\"" + repeat(". ", 99999) + "N\"" + repeat(", \"\"", 99998) + ", \"N\"]"),
                "a map may be at most 200 cells wide"},
        BadCase{"HiddenBlockWraps", withRows(R"(["N N"])", R"(, "hiddenBlock": [18446744073709551615, 0])"),
                "\"hiddenBlock\" [9223372036854775807, 0] lies outside the map (2 x 1 cells)"},
        BadCase{"HiddenBlockNegative", withRows(R"(["N N"])", R"(, "hiddenBlock": [-1, 0])"), "lies outside the map"},
        BadCase{"HiddenBlockBeyondMap", withRows(R"(["N N"])", R"(, "hiddenBlock": [1, 1])"), "lies outside the map"},
        BadCase{"WaveCellBeyondInt", withRows(R"(["N"])", R"(, "waves": [[3e30, 0, 2]])"), "names no painted cell"},
        BadCase{"WaveCellBeyondFloat", withRows(R"(["N"])", R"(, "waves": [[0, 1e300, 2]])"),
                "\"waves\" entry 0 holds 1e+300"},
        BadCase{"HintTimeBeyondFloat", withRows(R"(["N"])", R"(, "hints": [[0, 0, -1e300, 0]])"),
                "\"hints\" entry 0 holds"},
        BadCase{"DuplicateKey", withRows(R"(["N"])", R"(, "brushCount": 5)"), "the key \"brushCount\" appears twice"},
        BadCase{"DuplicateNestedKey", withRows(R"(["N"])", R"(, "startMessages": [{"text": "a", "text": "b"}])"),
                "the key \"text\" appears twice"},
        // Echoed text is quoted: a newline in a token cannot start a second line.
        BadCase{"NewlineInToken", withRows(R"(["N X\n[Error] forged"])"), R"(unknown token "X\n[Error])"},
        BadCase{"InvalidUtf8", withRows("[\"N \xff\"]"), "not valid JSON"},
        BadCase{"LongTokenIsCut", withRows("[\"N " + std::string(100000, 'Q') + "\"]"), "\"... (100000 bytes)"}),
    [](const auto& info) { return info.param.name; });

// Type 1.9 cuts to 1, Crystal, and -0.5 cuts to 0, Rot, where rounding down would give -1, a
// refused type. The crystal count is needed for the first hint to be accepted.
TEST(PuzzleFile, HintTypesTruncateTowardZero) {
    auto p = parse(withRows(R"(["N N"])", R"(, "crystalCount": 1, "hints": [[1.9, 0.7, 1, 1.9], [0, 0, 0, -0.5]])"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->hints.size(), 2u);
    // In the grid's terms: cells and types cut toward zero, the time as written.
    const std::vector<HintStart> hints = p->hintStarts();
    ASSERT_EQ(hints.size(), 2u);
    // The cell (1.9, 0.7) becomes (1, 0); rounding to nearest would give (2, 1), outside this 2 x
    // 1 map.
    EXPECT_EQ(hints[0].cell, (hx::Vec2i{1, 0}));
    EXPECT_EQ(hints[0].startTime, 1.f);
    EXPECT_EQ(hints[0].type, HintType::Crystal);
    EXPECT_EQ(hints[1].cell, (hx::Vec2i{0, 0}));
    EXPECT_EQ(hints[1].type, HintType::Rot);
}

// With "N N" above "G _", the wave at (1, 1) names the right-hand N and the one at (0, 0) names G.
// The times 2.5 and 4 are exact in binary, so plain equality is enough.
TEST(PuzzleFile, WavesNameWholeCellsForTheGrid) {
    auto p = parse(withRows(R"(["N N", "G _"])", R"(, "waves": [[1, 1, 2.5], [0, 0, 4]])"));
    ASSERT_TRUE(p);
    const std::vector<WaveStart> waves = p->waveStarts();
    ASSERT_EQ(waves.size(), 2u);
    EXPECT_EQ(waves[0].cell, (hx::Vec2i{1, 1}));
    EXPECT_EQ(waves[0].startTime, 2.5f);
    EXPECT_EQ(waves[1].cell, (hx::Vec2i{0, 0}));
    // A row made in code that names no whole cell never matched a cell: it is left out.
    PuzzleFile made = *p;
    // The parser would refuse the 0.5 row, so it can only be tested by setting waves directly. The
    // second row does name a painted cell, and its time of 6 shows which of the two was kept.
    made.waves = {{0.5f, 1.f, 3.f}, {1.f, 1.f, 6.f}};
    ASSERT_EQ(made.waveStarts().size(), 1u);
    EXPECT_EQ(made.waveStarts()[0].startTime, 6.f);
}

TEST(PuzzleFile, CellStartsGiveEachPaintedCellItsKindOrPortalGroup) {
    // The top string is y = 1 and the bottom one y = 0. Portal_12 checks that the whole number is
    // read as the group, not just its first digit.
    auto p = parse(withRows(R"(["P2 . M", "N Portal_12 S3"])"));
    ASSERT_TRUE(p);
    std::vector<std::string> problems;
    const std::vector<CellStart> starts = p->cellStarts(&problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(starts.size(), 5u);  // scan order: x outer, y inner
    // Compares the cell, the kind and the group together. A portal cell starts as DefaultRot and
    // carries its group number; a cell without a portal has group -1.
    auto is = [](const CellStart& s, hx::Vec2i cell, CellKind kind, int group) {
        return s.cell == cell && s.kind == kind && s.portalGroup == group;
    };
    EXPECT_TRUE(is(starts[0], {0, 0}, CellKind::NormalRot, -1));
    EXPECT_TRUE(is(starts[1], {0, 1}, CellKind::DefaultRot, 2));
    EXPECT_TRUE(is(starts[2], {1, 0}, CellKind::DefaultRot, 12));
    EXPECT_TRUE(is(starts[3], {2, 0}, CellKind::StoneRot3, -1));
    EXPECT_TRUE(is(starts[4], {2, 1}, CellKind::Normal2Rot, -1));
    // Tiles changed in code to names that are neither start as ground, with one line each.
    PuzzleFile changed = *p;
    // Tiles are stored row by row, so index 1 is the cell (1, 0). The starts run column by column
    // instead, which is why that same cell turns up as ground[2] below.
    changed.tiles[0] = "Nonsense";
    changed.tiles[1] = "Portal";
    const std::vector<CellStart> ground = changed.cellStarts(&problems);
    ASSERT_EQ(ground.size(), 5u);
    EXPECT_TRUE(is(ground[0], {0, 0}, CellKind::DefaultRot, -1));
    EXPECT_TRUE(is(ground[2], {1, 0}, CellKind::DefaultRot, -1));
    // The first call left the list empty, so both lines come from the second call. Bad tiles are
    // reported but still yield a start, which is why the count stays at 5.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("\"Nonsense\" at 0,0: unknown token"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("\"Portal\" at 1,0: malformed portal token"), std::string::npos) << problems[1];
}

// The accepting side of the size limits: a full square at the maximum side, with a hidden block
// and a wave on its last cell, index 199. The blank after each row's last token must not open a
// 201st column.
TEST(PuzzleFile, TheLargestMapLoads) {
    std::string rows = "[";
    for (int y = 0; y < kMaxPuzzleSide; ++y)
        rows += std::string(y ? ", " : "") + "\"" + repeat("_ ", kMaxPuzzleSide) + "\"";
    rows += "]";
    std::string error;
    auto p = parse(withRows(rows, R"(, "hiddenBlock": [199, 199], "waves": [[199, 199, 1]])"), &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->cols, kMaxPuzzleSide);
    EXPECT_EQ(p->rows, kMaxPuzzleSide);
    EXPECT_EQ(p->hiddenBlock, (hx::Vec2i{199, 199}));
}

TEST(PuzzleFile, TextBeyondTheSizeLimitIsRefusedUnread) {
    // Blanks are valid JSON padding; the limit holds whatever the text is.
    std::string text = withRows(R"(["N"])") + std::string(kMaxPuzzleFileBytes, ' ');
    std::string error;
    EXPECT_FALSE(parse(text, &error));
    EXPECT_NE(error.find("a puzzle file may hold at most 4194304 bytes"), std::string::npos) << error;
}

// Files on disk that are not what a puzzle file should be. Each is refused with one line naming the
// path and the problem; none blocks, aborts or reads without end.
class PuzzleFileOnDisk : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement, and
        // the file is complete before its path is returned. Binary mode keeps the bytes as given.
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    // GoogleTest builds a new fixture object for each test, so every test makes its own folder
    // object, and both helpers resolve names against it.
    test::TempFolder dir_{"hexheal-puzzle-file"};
};

TEST_F(PuzzleFileOnDisk, HostileFilesAreRefusedWithOneLine) {
    const std::string folder = path("3.json");
    std::filesystem::create_directory(folder);
    const std::string fifo = path("4.json");
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test. The loader has to find out what kind of file it is before opening it that way.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = path("5.json");
    { std::ofstream(big) << withRows(R"(["N"])"); }
    // The braces above close the stream first, so its buffered text is on disk before the size is
    // changed. Growing the file to one byte past the limit gives the 4194305 that the message must
    // report.
    std::filesystem::resize_file(big, kMaxPuzzleFileBytes + 1);
    // 100000 x 100000 cells in a file of a few hundred kilobytes.
    const std::string huge =
        write("6.json", withRows("[\"" + repeat(". ", 99999) + "N\"" + repeat(", \"\"", 99998) + ", \"N\"]"));

    struct Case {
        std::string path, part;
    };
    const Case cases[] = {
        {path("missing.json"), "cannot be read (No such file or directory)"},
        {folder, "is a folder, not a puzzle file"},
        {fifo, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {big, "is 4194305 bytes; a puzzle file may hold at most 4194304 bytes (4 MiB)"},
        {huge, "a map may be at most 200 cells wide"},
    };
    // The checks are EXPECT and not ASSERT, so one failing path does not hide the results of the
    // others.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(loadPuzzleFile(c.path, &error)) << c.path;
        // Here the prefix is the full path as passed in, not just the file name.
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.part), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Good puzzles sit on both sides of three bad entries, so the load has to get past an oversized
// map, a folder and a pipe to reach 5.json.
TEST_F(PuzzleFileOnDisk, OneBadFileCostsOnlyItsOwnPuzzle) {
    write("1.json", R"({"number": 1, "world": "1", "brushCount": 1, "rows": ["G N"]})");
    write("2.json", withRows("[\"" + repeat(". ", 99999) + "N\"" + repeat(", \"\"", 99998) + ", \"N\"]"));
    std::filesystem::create_directory(path("3.json"));
    ASSERT_EQ(::mkfifo(path("4.json").c_str(), 0600), 0);
    write("5.json", R"({"number": 5, "world": "1", "brushCount": 2, "rows": ["G _ N"]})");

    std::vector<std::string> errors;
    // The folder load returns only templates, so its refusals are collected from the log. Messages
    // of other types are ignored and do not affect the count.
    const auto id = hx::Log::addReceiver([&errors](const hx::LogMessage& m) {
        if (m.type == hx::LogType::Error) errors.push_back(m.message);
    });
    const std::vector<LevelTemplate> loaded = loadPuzzleTemplates(dir_.str());
    // The receiver holds a reference to the local errors list and must be removed before that list
    // goes away. Doing it ahead of the ASSERT lines matters because a failed ASSERT returns from
    // the test at once.
    hx::Log::removeReceiver(id);

    // Templates and errors are both checked by position, so the loader must work through the
    // folder in file order; a plain directory listing does not promise one.
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].file->number, 1);
    EXPECT_EQ(loaded[1].file->number, 5);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("2.json: rows entry 0 paints column 99999"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("3.json: is a folder"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("4.json: is not a regular file"), std::string::npos) << errors[2];
}

}  // namespace
}  // namespace hexheal
