// hexheal run as an author runs it: one puzzle straight away, offscreen, and the pictures of its screens.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GameExecutable : public ::testing::Test {
protected:
    hexheal::test::TempFolder folder{"hexheal-exe"};
    const fs::path& dir = folder.path();
    // Runs one puzzle for a few frames with the player's data folder under `dir` (no HEXHEAL_DATA_DIR);
    // returns the exit status and leaves the log in dir/log.txt.
    int runPuzzle(const std::string& extra) {
        std::string cmd = "env -u HEXHEAL_DATA_DIR HOME=\"" + dir.string() + "\" XDG_DATA_HOME=\"" +
                          (dir / "xdg").string() + "\" ALSOFT_DRIVERS=null HEXHEAL_LOG_LEVEL=log \"" +
                          HEXHEAL_GAME_EXE + "\" --puzzle 6 --screenshot \"" + (dir / "shot.png").string() +
                          "\" --frames 5 " + extra + " > \"" + (dir / "log.txt").string() + "\" 2>&1";
        return std::system(cmd.c_str());
    }
};

// `hexheal --puzzle N` leaves the player's saves alone: it plays on scratch saves, says where in the
// log, and removes them at exit. With --data-dir the saves of that folder are used.
TEST_F(GameExecutable, OnePuzzlePlaysOnScratchSavesUnlessASaveFolderIsNamed) {
    ASSERT_EQ(runPuzzle(""), 0) << readAll(dir / "log.txt");
    EXPECT_FALSE(fs::exists(dir / "xdg" / "hexheal" / "OruLevelsInfoSave173.dat"));
    EXPECT_FALSE(fs::exists(dir / "xdg" / "hexheal" / "OruAchievmentSave173.dat"));
    EXPECT_FALSE(fs::exists(dir / ".local" / "share" / "hexheal"));
    const std::string log = readAll(dir / "log.txt");
    const std::string said = "puzzle 6 plays on scratch saves in ";
    const auto at = log.find(said);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string scratch = log.substr(at + said.size(), log.find(' ', at + said.size()) - at - said.size());
    EXPECT_FALSE(scratch.empty());
    EXPECT_FALSE(fs::exists(scratch)) << "the scratch folder is removed at exit";

    const fs::path named = dir / "author";
    ASSERT_EQ(runPuzzle("--data-dir \"" + named.string() + "\""), 0) << readAll(dir / "log.txt");
    EXPECT_TRUE(fs::exists(named / "OruLevelsInfoSave173.dat"));
    EXPECT_TRUE(fs::exists(named / "OruAchievmentSave173.dat"));
    EXPECT_EQ(readAll(dir / "log.txt").find("scratch"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "xdg" / "hexheal" / "OruLevelsInfoSave173.dat"));
}

// Whether some line of `log` reads like the grid's size ("13,13 total:169") or like a press on the grid
// ("(4, 4, 0) | 2.63245").
bool hasSizeLine(const std::string& log) {
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        int cols = 0, rows = 0, total = 0;
        char rest = 0;
        for (std::size_t at = 0; at < line.size(); ++at)
            if (std::sscanf(line.c_str() + at, "%d,%d total:%d%c", &cols, &rows, &total, &rest) >= 3 &&
                cols * rows == total)
                return true;
    }
    return false;
}
bool hasPressLine(const std::string& log) {
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        int x = 0, y = 0, z = 0;
        float t = 0.f;
        for (std::size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1))
            if (std::sscanf(line.c_str() + at, "(%d, %d, %d) | %f", &x, &y, &z, &t) == 4) return true;
    }
    return false;
}

// A normal run writes no author's lines to the log (the grid's size when the puzzle is built, the cell and
// time of each press on the grid); the pointer overlay for puzzle authors turns them on.
TEST_F(GameExecutable, AuthorsLinesAreLoggedOnlyWithTheOverlay) {
    {
        std::ofstream script(dir / "taps.txt");
        script << "3 tap 4 4\n4 tap 2 3\n";
    }
    const std::string taps = "--script \"" + (dir / "taps.txt").string() + "\"";
    ASSERT_EQ(runPuzzle(taps), 0) << readAll(dir / "log.txt");
    std::string log = readAll(dir / "log.txt");
    ASSERT_NE(log.find("plays on scratch saves"), std::string::npos) << "the log was read: " << log;
    EXPECT_FALSE(hasSizeLine(log)) << log;
    EXPECT_FALSE(hasPressLine(log)) << log;

    ASSERT_EQ(runPuzzle(taps + " --debug-overlay"), 0) << readAll(dir / "log.txt");
    log = readAll(dir / "log.txt");
    EXPECT_TRUE(hasSizeLine(log)) << log;
    EXPECT_TRUE(hasPressLine(log)) << log;
}

// The lines of `text`.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Without any display (no X, no Wayland, no driver named) the game says in one line that no display
// could be opened and how to play instead, and stops with a failure, for the whole game and for one
// puzzle alike. The sound library is not asked for a device it would complain about.
TEST_F(GameExecutable, WithoutADisplayOneLineSaysHowToPlay) {
    const fs::path noSound = dir / "no-sound.conf";  // an ALSA set-up without any device
    std::ofstream{noSound} << "";
    for (const std::string args : {"", "--puzzle 2"}) {
        const std::string cmd =
            "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER -u "
            "ALSOFT_DRIVERS ALSA_CONFIG_PATH=\"" +
            noSound.string() + "\" HEXHEAL_LOG_LEVEL=log timeout 20 \"" + HEXHEAL_GAME_EXE + "\" --data-dir \"" +
            (dir / "saves").string() + "\" " + args + " > \"" + (dir / "log.txt").string() + "\" 2>&1";
        const int rc = std::system(cmd.c_str());
        const std::string log = readAll(dir / "log.txt");
        ASSERT_TRUE(WIFEXITED(rc)) << args << ": " << log;
        EXPECT_EQ(WEXITSTATUS(rc), 1) << args << " (124: still running after 20 s): " << log;
        const std::vector<std::string> lines = linesOf(log);
        ASSERT_EQ(lines.size(), 1u) << args << ": " << log;
        for (const char* said : {"no display could be opened", "desktop session", "--screenshot", "./play --web"})
            EXPECT_NE(lines[0].find(said), std::string::npos) << said << " in: " << lines[0];
    }
}

// When no sound device opens, the game's own line that it plays silently is all that is said: the sound
// library's complaints on the way (and those of the system's sound layer under it) are not shown.
TEST_F(GameExecutable, NoSoundDeviceIsSaidOnceWithoutTheSoundLibrarysNoise) {
    const fs::path noSound = dir / "no-sound.conf";
    std::ofstream{noSound} << "";
    const std::string cmd = "env -u HEXHEAL_DATA_DIR ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH=\"" + noSound.string() +
                            "\" HEXHEAL_LOG_LEVEL=warning \"" + HEXHEAL_GAME_EXE + "\" --screenshot \"" +
                            (dir / "menu.png").string() + "\" --frames 3 --screen menu > \"" +
                            (dir / "log.txt").string() + "\" 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readAll(dir / "log.txt");
    const std::string log = readAll(dir / "log.txt");
    EXPECT_NE(log.find("the game plays silently"), std::string::npos) << log;
    for (const std::string& line : linesOf(log))
        EXPECT_EQ(line.rfind('[', 0), 0u) << "a line that is not the game's own: " << line;
}

// Runs the game offscreen and muted with `args`, its log in dir/log.txt; returns its exit status.
int runGame(const fs::path& dir, const std::string& args) {
    const std::string cmd = "env -u HEXHEAL_DATA_DIR ALSOFT_DRIVERS=null HEXHEAL_LOG_LEVEL=error \"" +
                            std::string(HEXHEAL_GAME_EXE) + "\" --mute " + args + " > \"" + (dir / "log.txt").string() +
                            "\" 2>&1";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A PNG's width and height, from its header; {0, 0} when the file is no PNG.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
    auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

// Every screen the pictures of the game are made of, set up by name: each is drawn at 540 x 960 and
// each looks different from all the others (a name that fell back to another screen would not).
TEST_F(GameExecutable, EveryNamedScreenIsDrawnAndLooksItsOwn) {
    const std::vector<std::pair<std::string, std::string>> screens = {
        {"menu", "--frames 30"},
        {"first", "--frames 30"},
        {"options", "--frames 30"},
        {"muted", "--frames 30"},
        {"quit", "--frames 30"},
        {"credits", "--frames 30"},
        {"select", "--frames 30"},
        {"locked", "--frames 30"},
        {"story:3", "--frames 30"},
        {"levels:1:0", "--frames 30"},
        {"levels:2:1", "--frames 30"},
        {"panel", "--frames 30"},
        {"rate", "--frames 30"},
        {"play", "--puzzle 6 --frames 40"},
        {"puzzle", "--puzzle 2 --frames 40"},
        {"message", "--puzzle 2 --frames 40"},
        {"hint", "--puzzle 2 --frames 40"},
        {"won", "--puzzle 2 --frames 40"},
        {"drop", "--puzzle 6 --frames 60"},
        {"refused", "--puzzle 6 --frames 60"},
        {"level-select", "--puzzle 2 --frames 40"},
        {"level-locked", "--puzzle 2 --frames 90"},
    };
    std::set<std::string> pictures;
    for (const auto& [screen, args] : screens) {
        const fs::path out = dir / (screen.substr(0, screen.find(':')) + std::to_string(pictures.size()) + ".png");
        ASSERT_EQ(runGame(dir, "--screenshot \"" + out.string() + "\" --screen " + screen + " " + args), 0)
            << screen << ": " << readAll(dir / "log.txt");
        const std::string bytes = readAll(out);
        EXPECT_EQ(pngSize(bytes), (std::pair<std::uint32_t, std::uint32_t>{540, 960})) << screen;
        EXPECT_TRUE(pictures.insert(bytes).second) << screen << " looks like another screen";
    }
}

// The same screen gives the same picture at every run, however much of the game's randomness it shows
// (the win window over a puzzle whose rot spreads behind it).
TEST_F(GameExecutable, APictureIsTheSameAtEveryRun) {
    std::vector<std::string> runs;
    for (int i = 0; i < 2; ++i) {
        const fs::path out = dir / ("won" + std::to_string(i) + ".png");
        ASSERT_EQ(runGame(dir, "--screenshot \"" + out.string() + "\" --screen won --puzzle 2 --frames 299"), 0)
            << readAll(dir / "log.txt");
        runs.push_back(readAll(out));
    }
    EXPECT_FALSE(runs[0].empty());
    EXPECT_TRUE(runs[0] == runs[1]) << "two runs of the same screen drew different pictures";
}

// A script's brush on cell (1, 3) of puzzle 101 (where its crystal belongs) places the crystal there as a
// finger plays it (press, drag the lift down, let go) and, with --mouse, as a mouse plays it (press and
// let go on the cell, the brush under the cursor); the cells file says where the crystals stand.
TEST_F(GameExecutable, AScriptedBrushPlacesItsCrystalWithAFingerAndWithAMouse) {
    std::ofstream(dir / "brush.txt") << "20 brush 1 3\n";
    for (const std::string device : {"", "--mouse"}) {
        SCOPED_TRACE(device.empty() ? "finger" : "mouse");
        const fs::path cells = dir / "cells.jsonl";
        fs::remove(cells);
        ASSERT_EQ(runGame(dir, "--screenshot \"" + (dir / "shot.png").string() +
                                   "\" --screen puzzle --puzzle 101 --frames 40 --script \"" +
                                   (dir / "brush.txt").string() + "\" --cells \"" + cells.string() + "\" " + device),
                  0)
            << readAll(dir / "log.txt");
        const std::string drawn = readAll(cells);
        EXPECT_NE(drawn.find("{\"x\":1,\"y\":3,\"kind\":\"CrystalRot\""), std::string::npos) << drawn;
    }
}

// Requests that cannot give a picture are refused with the usage (status 2) and write nothing.
TEST_F(GameExecutable, PictureRequestsThatCannotBeMetAreRefused) {
    {
        std::ofstream script(dir / "tap.txt");
        script << "10 tap 3 8\n";
    }
    const std::string script = "--script \"" + (dir / "tap.txt").string() + "\"";
    const std::string cells = "--cells \"" + (dir / "cells.jsonl").string() + "\"";
    const std::vector<std::pair<std::string, std::string>> requests = {
        {"--screen nowhere --frames 30", "a screen nobody knows"},
        {"--screen levels:5:0 --frames 30", "a campaign that does not exist"},
        {"--screen story:x --frames 30", "a story page that is no number"},
        {"--screen menu --frames 30 " + script, "presses on a menu screen"},
        {"--screen options --frames 30 " + cells, "the blocks of a menu screen"},
        {"--screen puzzle --frames 1", "a puzzle picture of the frame that only builds the scene"},
        {"--frames 1 --puzzle 6", "the same for the puzzle as played"},
        {"--screen won --puzzle 99999 --frames 30", "a puzzle that does not exist"},
    };
    for (const auto& [args, what] : requests) {
        const fs::path out = dir / "refused.png";
        EXPECT_EQ(runGame(dir, "--screenshot \"" + out.string() + "\" " + args), 2) << what << ": " << args;
        EXPECT_FALSE(fs::exists(out)) << what;
        EXPECT_FALSE(fs::exists(dir / "cells.jsonl")) << what;
    }
}

}  // namespace
