// Small puzzles played through the headless runner, one per mechanic, and the hexheal-sim contract.

#include "gameplay/headless_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/files.h"
#include "progression/save_load.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace hexheal {
namespace {

// One finished run with its trace lines in the order they came. The tests search the text of the
// lines, so an expectation can be a fragment such as {"ev":"won", and leave out the numbers it
// doesn't care about.
struct Played {
    HeadlessRunResult result;
    std::vector<std::string> trace;
    // The part must lie within a single line. A match says nothing about where in the trace the
    // line came.
    bool has(const std::string& part) const {
        for (const auto& l : trace)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    int count(const std::string& part) const {
        int n = 0;
        for (const auto& l : trace) n += l.find(part) != std::string::npos;
        return n;
    }
};

// Parses the puzzle and the script, runs them to the end in this call and returns the result with
// its trace. A puzzle that doesn't parse fails the test and gives back an empty trace, so callers
// must check for that before they use the last line.
Played play(const std::string& puzzleJson, const std::string& script = "", bool hintRun = false,
            std::string dataDir = "") {
    std::string error;
    auto puzzle = parsePuzzleFile(puzzleJson, "test.json", &error);
    // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning Played can't do. The early return below takes their place.
    EXPECT_TRUE(puzzle) << error;
    Played p;
    if (!puzzle) return p;
    HeadlessRunOptions o;
    o.puzzle = std::make_shared<const PuzzleFile>(*puzzle);
    // An empty script must parse too, since the hint runs and several loss cases pass none. After
    // a script error the run still goes ahead, without input.
    auto s = parsePlayScript(script, "script", &error);
    EXPECT_TRUE(s) << error;
    if (s) o.script = *s;
    o.hintRun = hintRun;
    o.dataDir = std::move(dataDir);
    // Bounds the puzzles that are neither won nor lost. The cases that expect Running have no
    // other limit to end them.
    o.seconds = 60;
    // The callback refers to the local p, so it is only valid while this function runs.
    o.trace = [&p](const std::string& line) { p.trace.push_back(line); };
    p.result = runPuzzleHeadless(o);
    return p;
}

// The middle row has four tokens where the others have five. The leading space doesn't shift it,
// so the rot is at (1, 1) and (2, 1), and the missing cell at (4, 1) reads as "." in the end rows.
// That gives 5 + 4 + 5 = 14 blocks, the count the win case expects.
const char* kFirstDrop = R"({"number": 1, "world": "1", "brushCount": 1,
    "rows": ["G _ _ _ G", " _ N N _ ", "G _ _ _ G"],
    "hints": [[1, 1, 0.5, 0]],
    "startMessages": [{"text": "Heal the rot.", "showAfterRestart": false}]})";

// One row of the mechanics table. A script line starts with a frame number, as in "2 brush 2 0",
// or with @ and a time in seconds, as in "@0.5 tap 6 0".
struct MechanicCase {
    const char* name;
    const char* puzzle;
    const char* script;
    // Lets the puzzle's own hints play instead of a script, so these cases leave the script empty.
    bool hintRun;
    HeadlessRunResult::Outcome outcome;
    std::vector<std::string> traceParts;  // each must appear in the trace
    std::vector<std::string> rows;        // the end rows; empty: not checked
};

// Test logs name a case by its name, not by its bytes.
void PrintTo(const MechanicCase& c, std::ostream* os) { *os << c.name; }

class Mechanics : public ::testing::TestWithParam<MechanicCase> {};

// Runs one table row and checks the outcome, the listed trace parts and, where given, the final
// map.
TEST_P(Mechanics, PlaysAsTheRulesSay) {
    const MechanicCase& c = GetParam();
    Played p = play(c.puzzle, c.script, c.hintRun);
    // Compared as text, so a failure prints the outcome's name. The std::string on one side makes
    // this a comparison of contents even if outcomeName returns a plain character pointer.
    EXPECT_EQ(outcomeName(p.result.result), std::string(outcomeName(c.outcome)));
    for (const std::string& part : c.traceParts) EXPECT_TRUE(p.has(part)) << part;
    if (!c.rows.empty()) {
        EXPECT_EQ(p.result.rows, c.rows);
    }
    // Calling back() on an empty trace would be undefined, and the trace is empty when the puzzle
    // didn't parse.
    ASSERT_FALSE(p.trace.empty());
    // The end line is also given to the trace callback, and nothing may be traced after it.
    EXPECT_EQ(p.trace.back(), p.result.endLine);
}

// The expected times are exact text of single-precision sums of 1/60 s, so a change in how the
// clock adds up shows here. A loss comes at frame 181, 181/60 = 3.0167 s. The next 151 frames run
// at double speed and add 151 * 2/60 = 5.0333 s, which gives frame 332 at 8.05 s. In the crystal
// phase the clock stays at 0 through frame 4, so the tap at 0.5 s falls in frame 4 + 30 = 34.
INSTANTIATE_TEST_SUITE_P(
    Puzzles, Mechanics,
    ::testing::Values(
        // Every plant saved with the one drop: the message costs a frame, not time.
        MechanicCase{"WinWithAllPlantsSaved",
                     kFirstDrop,
                     "@0.2 tap 1 1",
                     false,
                     HeadlessRunResult::Outcome::Won,
                     {R"({"ev":"drop","f":13,"t":0.200000003,"x":1,"y":1,"ok":true})",
                      R"({"ev":"win","f":182,"t":3.01666665,"alive":4,"plants":4})",
                      R"({"ev":"won","f":284,"t":4.7166667,"rating":3})",
                      R"("result":"won","drops":0,"crystals":0,"cleaned":10,"blocks":14,"good":14,"anti":0,"alive":4)"},
                     {"G _ _ _ G", "_ _ _ _ .", "G _ _ _ G"}},
        // One drop for two walled patches: once the healing cells are gone the drops are used up.
        MechanicCase{"LossByDropsUsedUp",
                     R"({"number": 5, "world": "1", "brushCount": 1,
                         "rows": ["G S N S N", "G S N S N"]})",
                     "@0.5 tap 2 0",
                     false,
                     HeadlessRunResult::Outcome::Lost,
                     {R"({"ev":"lose","f":181,"t":3.01666665,"alive":2,"plants":2})",
                      R"({"ev":"end","f":332,"t":8.05000019,"result":"lost","drops":0)"},
                     {"G S _ S N", "G S _ S N"}},
        // The plant is taken at once; the loss comes at the 3 s mark and the restart 5 s of double-speed time later.
        MechanicCase{"LossWhenAllPlantsDie",
                     R"({"number": 6, "world": "1", "brushCount": 1, "rows": ["G N"]})",
                     "",
                     false,
                     HeadlessRunResult::Outcome::Lost,
                     {R"({"ev":"cell","f":2,"t":0.0333333351,"x":0,"y":0,"from":"GreenRot","to":"NormalRot"})",
                      R"({"ev":"lose","f":181,"t":3.01666665,"alive":0,"plants":1})",
                      R"({"ev":"end","f":332,"t":8.05000019,"result":"lost","drops":1)"},
                     {"N N"}},
        MechanicCase{"NoPlantWaveIsLostAtThreeSeconds",
                     R"({"number": 6, "world": "1", "brushCount": 1, "rows": ["N _"]})",
                     "",
                     false,
                     HeadlessRunResult::Outcome::Lost,
                     {R"({"ev":"lose","f":181,)"},
                     {}},
        // A clean board with a wave still to come is not won; without drops it is lost.
        MechanicCase{"CleanBoardWithAWaveToComeIsNotWon",
                     R"({"number": 6, "world": "1", "brushCount": 0, "rows": ["G S N"], "waves": [[2, 0, 10]]})",
                     "",
                     false,
                     HeadlessRunResult::Outcome::Lost,
                     {R"({"ev":"lose","f":181,"t":3.01666665,"alive":1,"plants":1})"},
                     {"G S _"}},
        // The rot crosses the portal from (0, 2) to (2, 0) with its usual delay.
        MechanicCase{"PortalsCarryRot",
                     R"({"number": 7, "world": "1", "brushCount": 1,
                         "rows": ["P1 S _ _ G", "N S S S S", "_ S P1 _ _"]})",
                     "",
                     false,
                     HeadlessRunResult::Outcome::Running,
                     {R"({"ev":"cell","f":49,"t":0.816666663,"x":0,"y":2,"from":"DefaultRot","to":"NormalRot"})",
                      R"({"ev":"cell","f":97,"t":1.61666667,"x":2,"y":0,"from":"DefaultRot","to":"NormalRot"})"},
                     {"N S _ _ G", "N S S S S", "N S N N N"}},
        // FastRot takes NormalRot; a press on a block that is still ground is refused.
        MechanicCase{"FastRotOverNormalRot",
                     R"({"number": 8, "world": "1", "brushCount": 1, "rows": ["G S F N N S G"]})",
                     "@0.1 tap 3 0",
                     false,
                     HeadlessRunResult::Outcome::Running,
                     {R"({"ev":"drop","f":6,"t":0.100000001,"x":3,"y":0,"ok":false})",
                      R"({"ev":"cell","f":55,"t":0.916666687,"x":4,"y":0,"from":"NormalRot","to":"FastRot"})"},
                     {"G S F F F S G"}},
        // AntiDevilRot eats the DevilRot and is spent; a later AntiAntiDevilRot clears the spent blocks.
        MechanicCase{
            "DevilRotAntiDevilRotAndAntiAntiDevilRot",
            R"({"number": 9, "world": "1", "brushCount": 1,
                         "rows": ["G S V V AntiAntiDevilRot"], "waves": [[4, 0, 1.5]]})",
            "@0.3 tap 2 0",
            false,
            HeadlessRunResult::Outcome::Won,
            {R"({"ev":"cell","f":18,"t":0.300000012,"x":2,"y":0,"from":"DevilRot","to":"AntiDevilRot"})",
             R"({"ev":"spent","f":43,"t":0.716666639,"x":2,"y":0})",
             R"({"ev":"cell","f":99,"t":1.64999998,"x":3,"y":0,"from":"AntiDevilRot","to":"AntiAntiDevilRot"})",
             R"({"ev":"cell","f":126,"t":2.0999999,"x":2,"y":0,"from":"AntiAntiDevilRot","to":"DefaultRot"})",
             R"("result":"won","drops":0,"crystals":0,"cleaned":6)"},
            {"G S _ _ _"}},
        // The frozen crystal phase: a press in frame 1 reaches nothing, the brush walls the plants off.
        MechanicCase{"CrystalPuzzleWithABrush",
                     R"({"number": 10, "world": "c1", "brushCount": 1, "crystalCount": 1,
                         "crystalBrush": "GridPreview3RowRight", "rows": ["G G _ _ _ _ N"]})",
                     "1 tap 0 0\n2 brush 2 0\n@0.5 tap 6 0",
                     false,
                     HeadlessRunResult::Outcome::Won,
                     {R"({"ev":"crystal","f":4,"t":0,"x":2,"y":0,"ok":true})",
                      R"({"ev":"drop","f":34,"t":0.5,"x":6,"y":0,"ok":true})"},
                     {"G G C C C _ _"}},
        MechanicCase{"CrystalNextToPendingRotIsRefused",
                     R"({"number": 10, "world": "c1", "brushCount": 1, "crystalCount": 1,
                         "crystalBrush": "GridPreview3RowRight", "rows": ["G G _ _ _ _ N"]})",
                     "2 brush 3 0",
                     false,
                     HeadlessRunResult::Outcome::Running,
                     {R"({"ev":"crystal","f":4,"t":0,"x":3,"y":0,"ok":false})", R"("crystals":1)"},
                     {}},
        MechanicCase{"HintRunWins",
                     kFirstDrop,
                     "",
                     true,
                     HeadlessRunResult::Outcome::Won,
                     {R"({"ev":"drop","f":32,"t":0.5,"x":1,"y":1,"ok":true})", R"({"ev":"won",)"},
                     {}},
        MechanicCase{"CrystalHintRunWins",
                     R"({"number": 10, "world": "c1", "brushCount": 1, "crystalCount": 1,
                         "crystalBrush": "GridPreview3RowRight", "rows": ["G G _ _ _ _ N"],
                         "hints": [[2, 0, 0, 1], [6, 0, 0.5, 0]]})",
                     "",
                     true,
                     HeadlessRunResult::Outcome::Won,
                     {R"({"ev":"crystal","f":4,"t":0,"x":2,"y":0,"ok":true})",
                      R"({"ev":"drop","f":35,"t":0.5,"x":6,"y":0,"ok":true})"},
                     {"G G C C C _ _"}}),
    [](const auto& info) { return info.param.name; });

// Pins the shape of the trace for programs that read it: the key order, and no blanks outside the
// map rows.
TEST(Driver, TraceLinesAreCompactObjectsInTheListedOrder) {
    Played p = play(kFirstDrop, "@0.2 tap 1 1\n@0.2 tap 0 0");
    ASSERT_GT(p.trace.size(), 3u);
    // The lists are not tied to an event name: win and lose share the one with alive and plants.
    // An event with other keys needs its own list here once this run produces it.
    const std::vector<std::vector<std::string>> orders = {
        {"ev", "f", "t", "x", "y", "from", "to"},
        {"ev", "f", "t", "x", "y", "ok"},
        {"ev", "f", "t", "alive", "plants"},
        {"ev", "f", "t", "rating"},
        {"ev", "f", "t", "result", "drops", "crystals", "cleaned", "blocks", "good", "anti", "alive", "rows"},
    };
    for (const std::string& line : p.trace) {
        // Only the end line may contain spaces, because its rows separate the cells with them.
        EXPECT_EQ(line.find(' ') == std::string::npos || line.find("\"rows\"") != std::string::npos, true) << line;
        // ordered_json keeps the keys as written. The plain json type would sort them and hide a
        // wrong order.
        auto j = nlohmann::ordered_json::parse(line);
        std::vector<std::string> keys;
        for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
        EXPECT_TRUE(std::find(orders.begin(), orders.end(), keys) != orders.end()) << line;
    }
    // Two taps in one frame, in file order: the second is on a plant and refused.
    EXPECT_TRUE(p.has(R"({"ev":"drop","f":13,"t":0.200000003,"x":0,"y":0,"ok":false})"));
}

// The hint-run player holds the crystal brush while a script's own brush begins: the frame's input step
// runs once, so the held press reaches the grid once in every frame after its press frame.
TEST(Driver, AHeldPressTakesOneDragStepPerFrame) {
    std::string error;
    // A hint is x, y, a time and a flag for the crystal brush: [2, 0, 0, 1] places the crystal at
    // (2, 0) at once, and [6, 0, 0.5, 0] drops at (6, 0) at half a second.
    auto puzzle = parsePuzzleFile(R"({"number": 10, "world": "c1", "brushCount": 1, "crystalCount": 1,
        "crystalBrush": "GridPreview3RowRight", "rows": ["G G _ _ _ _ N"],
        "hints": [[2, 0, 0, 1], [6, 0, 0.5, 0]]})",
                                  "test.json", &error);
    ASSERT_TRUE(puzzle) << error;
    // These two strokes start in neighbouring frames, so they overlap each other as well as the
    // hint player's stroke.
    auto script = parsePlayScript("2 brush 0 0\n3 brush 4 0", "script", &error);
    ASSERT_TRUE(script) << error;
    HeadlessRunOptions o;
    o.puzzle = std::make_shared<const PuzzleFile>(*puzzle);
    o.script = *script;
    o.hintRun = true;
    o.maxFrames = 40;
    // Counts the grid's drag steps by frame number. If each player that holds a press ran the
    // input step itself, a shared frame would count two or more.
    std::map<std::int64_t, int> stepsInFrame;
    o.gridDrag = [&](std::int64_t f) { ++stepsInFrame[f]; };
    runPuzzleHeadless(o);
    // Without this the loop below would pass on an empty map, with no drag step ever seen.
    ASSERT_FALSE(stepsInFrame.empty()) << "the brush was never held";
    for (auto [frame, steps] : stepsInFrame) EXPECT_EQ(steps, 1) << "frame " << frame;
}

// Checks each of the two limits alone, with the same options object used for both runs.
TEST(Driver, RunsStopAtTheFrameLimitOrTheTimeLimit) {
    std::string error;
    auto puzzle = parsePuzzleFile(R"({"number": 3, "world": "1", "brushCount": 1, "rows": ["G S N"]})", "t", &error);
    ASSERT_TRUE(puzzle);
    HeadlessRunOptions o;
    o.puzzle = std::make_shared<const PuzzleFile>(*puzzle);
    o.maxFrames = 10;
    auto r = runPuzzleHeadless(o);
    EXPECT_EQ(r.result, HeadlessRunResult::Outcome::Running);
    EXPECT_EQ(r.frame, 10);
    // A prefix test: rfind from position 0 can only match at the start. The time is 10/60 s, cut
    // after six decimals so the last float digits don't matter.
    EXPECT_EQ(r.endLine.rfind(R"({"ev":"end","f":10,"t":0.166666)", 0), 0u) << r.endLine;
    // The old limit of 10 frames would also stop the second run at frame 10 and hide a broken time
    // limit.
    o.maxFrames.reset();
    o.fps = 10;
    // Midway between two frames of 0.1 s, so rounding can't change the frame count. After frame 9
    // the clock is at 0.9, still under the limit, so a tenth frame runs and ends past it.
    o.seconds = 0.95;
    r = runPuzzleHeadless(o);
    EXPECT_EQ(r.frame, 10);  // frame 10 would bring the clock to 1.0
    EXPECT_FLOAT_EQ(r.time, 1.f);
}

TEST(Driver, ALossIsSavedInTheDataFolder) {
    const hexheal::test::TempFolder folder("hexheal-driver-test");
    const auto dir = folder.path() / "data";  // the run makes the data folder itself
    Played p = play(R"({"number": 6, "world": "1", "brushCount": 1, "rows": ["G N"]})", "", false, dir.string());
    EXPECT_EQ(p.result.result, HeadlessRunResult::Outcome::Lost);
    // Reads the file back through the game's own loader, so the test covers the written format as
    // well as the count.
    LevelSaveInfoList saves = loadLevelSavesFile((dir / "OruLevelsInfoSave173.dat").string());
    // An empty list, or one without level 6, would otherwise pass because the check inside the
    // loop never ran.
    bool found = false;
    for (const auto& r : saves)
        if (r->LevelNumber == 6) {
            found = true;
            EXPECT_EQ(r->LoseCount, 1);
        }
    EXPECT_TRUE(found);
}

// A headless run reads no content manifest: every screen of its scene gets its clips by name, so no clip is
// reported missing (two screens used to ask the manifest for theirs and warn on every run).
TEST(Driver, NoClipOfTheSceneIsReportedMissing) {
    // Must exist before the run starts, or it would miss the messages logged while the scene is
    // built.
    LogCapture log;
    Played p = play(kFirstDrop, "@0.2 tap 1 1");
    // A run that ended early could lack the warning simply because it never reached the later
    // screens.
    EXPECT_EQ(p.result.result, HeadlessRunResult::Outcome::Won);
    for (const std::string& w : log.messagesOf(hx::LogType::Warning))
        EXPECT_EQ(w.find("content manifest"), std::string::npos) << w;
}

// Options that can't be run throw before any play: first no puzzle at all, then a frame rate of
// zero.
TEST(Driver, BadOptionsAreRefused) {
    HeadlessRunOptions o;
    EXPECT_THROW(runPuzzleHeadless(o), std::invalid_argument);
    auto puzzle = parsePuzzleFile(R"({"number": 3, "world": "1", "brushCount": 1, "rows": ["G"]})", "t", nullptr);
    // With a puzzle set, the frame rate is the only thing left to refuse.
    o.puzzle = std::make_shared<const PuzzleFile>(*puzzle);
    o.fps = 0;
    EXPECT_THROW(runPuzzleHeadless(o), std::invalid_argument);
}

// ---- the executable ----

struct Exit {
    int status;
    std::string out, err;
};

// Runs the built program through the shell and collects its exit status and both output streams.
// The arguments go into the command line as they are, so a caller can use shell quoting and
// substitution and must quote whatever the shell would split.
Exit runSim(const std::string& args) {
    // The test runner can name the build folder. Otherwise the program is looked for in the
    // current one.
    const char* build = std::getenv("HEXHEAL_BUILD_DIR");
    std::string exe = std::string(build ? build : ".") + "/hexheal-sim";
    hexheal::test::TempFolder dir("hexheal-sim-test");
    const std::string out = (dir / "out").string(), err = (dir / "err").string();
    int rc = std::system((exe + " " + args + " >" + out + " 2>" + err).c_str());
    // A command that didn't exit normally, such as one ended by a signal, becomes -1, which no
    // test expects. An output file that can't be read counts as empty.
    return Exit{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, hx::readWholeFile(out).value_or(""),
                hx::readWholeFile(err).value_or("")};
}

std::string writeIn(const hexheal::test::TempFolder& dir, const std::string& name, const std::string& text) {
    const auto path = dir / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the program opens the file.
    std::ofstream(path) << text;
    return path.string();
}

// Each bad input must end with status 2 and exactly one line on the error stream that names the
// problem.
TEST(HexhealSim, BadArgumentsScriptsAndPuzzlesExitWithOneLine) {
    hexheal::test::TempFolder dir("hexheal-sim-files");
    auto writeTemp = [&](const std::string& name, const std::string& text) { return writeIn(dir, name, text); };
    const std::string good = writeTemp("good.json", R"({"number": 2, "world": "1", "brushCount": 1, "rows": ["G N"]})");
    const std::string bad = writeTemp("bad.json", R"({"number": 2, "world": "1", "brushCount": 1, "rows": ["G Q"]})");
    const std::string badScript = writeTemp("bad.txt", "3 jump 1 1\n");
    // 100000 x 100000 cells in a file of a few hundred kilobytes: once an abort in the loader.
    std::string hugeRows = "[\"";
    // The first row is 99999 empty cells and an N, 100000 in all. The painted cell at its far end
    // makes the map really that wide.
    for (int i = 0; i < 99999; ++i) hugeRows += ". ";
    hugeRows += "N\"";
    // Empty rows cost four bytes each, which keeps the file small. With the first row and the N
    // row added below, they make 1 + 99998 + 1 = 100000 rows.
    for (int i = 0; i < 99998; ++i) hugeRows += ", \"\"";
    hugeRows += ", \"N\"";
    const std::string huge =
        writeTemp("huge.json", R"({"number": 2, "world": "1", "brushCount": 1, "rows": )" + hugeRows + "]}");
    // A folder with a puzzle file's ending, so the name alone can't give it away.
    const std::string folder = (dir / "folder.json").string();
    std::filesystem::create_directory(folder);
    struct Case {
        std::string args, part;
    };
    // Option errors use the good puzzle, so only the option can be at fault. /dev/zero has no end,
    // so it has to be refused by its kind, not after reading it. In the last case the shell's
    // printf puts a real line break into the argument, and the message must show it as a backslash
    // and an n to stay one line.
    const Case cases[] = {
        {"", "--puzzle is required"},
        {"--puzzle " + good + " --fps 0", "--fps"},
        {"--puzzle " + good + " --max-frames x", "--max-frames"},
        {"--puzzle " + good + " --bogus", "unknown argument"},
        {"--puzzle " + bad, "unknown token \"Q\""},
        {"--puzzle /nonexistent.json", "/nonexistent.json"},
        {"--puzzle " + good + " --script " + badScript, ":1: unknown action"},
        {"--puzzle " + huge, "a map may be at most 200 cells wide"},
        {"--puzzle " + folder, "is a folder, not a puzzle file"},
        {"--puzzle /dev/zero", "is not a regular file"},
        {"--puzzle " + good + " --fps \"$(printf 'x\\n[Error] forged')\"", R"(not "x\n[Error] forged")"},
    };
    for (const Case& c : cases) {
        Exit e = runSim(c.args);
        EXPECT_EQ(e.status, 2) << c.args;
        EXPECT_NE(e.err.find(c.part), std::string::npos) << c.args << " -> " << e.err;
        // Exactly one line break: a second message, or input text that breaks the line, fails
        // here.
        EXPECT_EQ(std::count(e.err.begin(), e.err.end(), '\n'), 1) << e.err;
    }
}

// A lost puzzle still exits with 0: the status tells whether the run worked, and the outcome is in
// the trace on standard output.
TEST(HexhealSim, WritesTheTraceAndExitsZero) {
    hexheal::test::TempFolder dir("hexheal-sim-files");
    const std::string good =
        writeIn(dir, "good.json", R"({"number": 2, "world": "1", "brushCount": 1, "rows": ["G N"]})");
    // Twenty seconds leave room for the whole loss, which the same map in the mechanics table ends
    // at about 8 s.
    Exit e = runSim("--puzzle " + good + " --seconds 20");
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_NE(e.out.find(R"({"ev":"lose","f":181,)"), std::string::npos) << e.out;
    EXPECT_NE(e.out.find(R"("result":"lost")"), std::string::npos);
}

}  // namespace
}  // namespace hexheal

namespace hexheal {
namespace {

// The first tutorial puzzles are won, all plants saved, with its solution script.
TEST(TutorialPuzzles, AreWonWithTheirSolutions) {
    // The quoted name is an environment variable, and the bare one is the path compiled in, used
    // when the variable isn't set.
    const std::string source =
        std::getenv("HEXHEAL_SOURCE_DIR") ? std::getenv("HEXHEAL_SOURCE_DIR") : HEXHEAL_SOURCE_DIR;
    // Puzzle and solution are paired by number, 1.json with 1.txt and so on. A file that is
    // missing or doesn't parse ends the test at once, while a puzzle that isn't won lets the later
    // ones still run.
    for (int n = 1; n <= 4; ++n) {
        std::string error;
        auto puzzle = loadPuzzleFile(source + "/tests/gameplay/puzzles/" + std::to_string(n) + ".json", &error);
        ASSERT_TRUE(puzzle) << error;
        auto text = hx::readWholeFile(source + "/tests/gameplay/solutions/" + std::to_string(n) + ".txt");
        ASSERT_TRUE(text) << n;
        auto script = parsePlayScript(*text, "solution", &error);
        ASSERT_TRUE(script) << error;
        HeadlessRunOptions o;
        o.puzzle = std::make_shared<const PuzzleFile>(*puzzle);
        o.script = *script;
        o.seconds = 60;
        auto r = runPuzzleHeadless(o);
        // The end line in the message shows the drops left and the final map, usually enough to
        // see where a solution went wrong.
        EXPECT_EQ(r.result, HeadlessRunResult::Outcome::Won) << n << ": " << r.endLine;
        EXPECT_EQ(r.rating, 3) << n;
    }
}

}  // namespace
}  // namespace hexheal
