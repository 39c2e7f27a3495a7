// hexheal run as an author runs it: one puzzle straight away, offscreen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hexheal-exe-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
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

}  // namespace
