// The --script files of both executables are read with a cap: a FIFO is never waited on, a device
// never read; each gives exit status 2 and one line naming the file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace {

struct Exit {
    int status = -1;
    std::string err;
};

// Runs a command line with a time limit (so that a read that blocks fails the test instead of hanging it).
Exit run(const hexheal::test::TempFolder& dir, const std::string& command) {
    const std::string err = (dir / "err").string();
    int rc = std::system(("timeout 60 " + command + " >/dev/null 2>" + err).c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, hx::readWholeFile(err).value_or("")};
}

TEST(ScriptFiles, AFifoOrADeviceAsTheScriptIsOneLineAndExitTwo) {
    hexheal::test::TempFolder dir("hexheal-scripts");
    const std::string fifo = (dir / "script.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string puzzle = (dir / "good.json").string();
    std::ofstream(puzzle) << R"({"number": 2, "world": "1", "brushCount": 1, "rows": ["G N"]})";
    const std::string sim = std::string(HEXHEAL_SIM_EXE) + " --puzzle " + puzzle;
    const std::string game = "env -u HEXHEAL_DATA_DIR ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen " +
                             std::string(HEXHEAL_GAME_EXE) + " --mute --data-dir " + (dir / "data").string() +
                             " --puzzle 6 --frames 5";
    struct Case {
        std::string command, part;
    };
    const Case cases[] = {
        {sim + " --script " + fifo, "a FIFO"},
        {sim + " --script /dev/zero", "a character device"},
        {game + " --script " + fifo, "a FIFO"},
        {game + " --script /dev/zero", "a character device"},
    };
    for (const Case& c : cases) {
        Exit e = run(dir, c.command);
        EXPECT_EQ(e.status, 2) << c.command << "\n" << e.err;
        EXPECT_NE(e.err.find(c.part), std::string::npos) << c.command << " -> " << e.err;
    }
}

}  // namespace
