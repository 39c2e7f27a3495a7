// Kills a process that saves in a loop, 200 times at random moments, and after each kill checks
// what the next start finds: both files load, they come from one save (the newest whole one, or
// the one before when the kill fell between the last two renames), no save that went through is
// lost, and no temporary file is left.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string childPath() { return std::string(HEXHEAL_BUILD_DIR) + "/save_kill_child"; }

// Runs the child to the end and returns what it printed.
std::string runCheck(const std::string& dir) {
    std::string out;
    FILE* p = ::popen((childPath() + " check " + dir).c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    return out;
}

TEST(SaveKill, TwoHundredKillsWhileSavingLoseNothingAndLeaveNoTemporaryFile) {
    ASSERT_TRUE(fs::exists(childPath())) << childPath();
    const fs::path dir = fs::temp_directory_path() / ("hexheal-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::mt19937 rng(20261225);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    const auto start = std::chrono::steady_clock::now();
    int lastStep = 0, torn = 0;
    for (int kill = 0; kill < 200; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(4)) << "the test ran too long";
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(ready[1], 1);
            ::close(ready[0]);
            ::close(ready[1]);
            ::execl(childPath().c_str(), childPath().c_str(), "loop", dir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        char c = 0;
        bool started = ::read(ready[0], &c, 1) == 1 && c == 'r';  // "ready": one save is done
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(started && WIFSIGNALED(status)) << "the saving process ended by itself: " << status;

        std::string out = runCheck(dir.string());
        int levels = -1, achievments = -1;
        ASSERT_EQ(std::sscanf(out.c_str(), "levels=%d achievements=%d", &levels, &achievments), 2) << out;
        EXPECT_EQ(levels, achievments) << "a torn pair was loaded:\n" << out;
        // At least the save that went through before the kill; one more unless the kill tore a pair.
        EXPECT_GT(levels, lastStep) << "progress was lost:\n" << out;
        EXPECT_EQ(out.find("damaged"), std::string::npos) << out;
        torn += out.find("never finished") != std::string::npos;
        lastStep = std::max(lastStep, levels);
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << "left behind: " << e.path();
        if (HasFailure()) break;
    }
    std::printf("saves reached step %d in 200 kills; %d kills left a half-done pair\n", lastStep, torn);
    if (HasFailure())
        std::printf("the files are left in %s\n", dir.c_str());
    else
        fs::remove_all(dir);
}

}  // namespace
