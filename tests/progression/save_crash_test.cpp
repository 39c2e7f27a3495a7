// Crashes and damage at every step of the save sequence, and what each start finds after them.
//
// A "kill" is the files layer's step failure point: after the n-th rename, link, fsync or unlink of a
// run every later one fails without touching the disk, the way a process killed there leaves the
// folder. Each start is a fresh engine (a fresh run) that loads both files the way a scene start does.
// Every save gives both records values of its own, so a load tells which save each file came from.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "folder_snapshot.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "progression/global_manager.h"
#include "progression/save_format.h"
#include "progression/save_load.h"
#include "tests/support/log_capture.h"

using namespace hexheal;

namespace fs = std::filesystem;

namespace {

// One save of the game: the value every level record's LoseCount takes, and the hint count.
struct Save {
    int levels = 0;
    int achievements = 0;
    bool operator==(const Save&) const = default;
};
// What a folder without saves loads, and the n-th save of a test.
Save defaults() { return {0, AchievmentSaveCls{}.RemainingHints}; }
Save nth(int n) { return n == 0 ? defaults() : Save{n, 100 + n}; }
std::string text(const Save& s) { return "(" + std::to_string(s.levels) + ", " + std::to_string(s.achievements) + ")"; }

LevelSaveInfoList levelsOf(int value) {
    LevelSaveInfoList list;
    for (int n = 1; n <= 2 + value % 2; ++n) {  // the file's size changes from save to save too
        auto r = std::make_shared<LevelSaveInfoCls>(n, "1");
        r->LoseCount = value;
        r->IsEnable = true;
        list.Add(r);
    }
    return list;
}

// What one start loaded, and the lines it logged (errors and warnings).
struct Start {
    Save loaded;
    std::vector<std::string> lines;
    std::string all() const {
        std::string out;
        for (const auto& l : lines) out += "\n  " + l;
        return out;
    }
};

// One run of the game on the folder: loads both files, then makes the saves in order; with `killAt`
// the run dies after that many file steps of its saves (with `killInLoad`, of its start: a load
// writes when it puts a damaged save back). Returns how many saves went through whole.
struct Played {
    Start start;
    int completed = 0;
    bool killed = false;
};
Played play(const fs::path& dir, const std::vector<Save>& saves, std::optional<int> killAt = std::nullopt,
            std::optional<int> killInLoad = std::nullopt) {
    Played run;
    hx::Engine engine;
    hx::setPersistentDataPath(dir.string());
    if (killInLoad) hx::setFailureAfterSteps(*killInLoad);
    LogCapture log;
    auto& saver = hx::GameObject::create("SaveLoadManager").addComponent<SaveLoadCls>();
    GlobalManager* gm = GlobalManager::Instance();
    saver.LoadLevelInfo();
    saver.LoadAchievmentInfo();
    run.start.loaded = {gm->LevelsSaveInfo.empty() ? 0 : gm->LevelsSaveInfo[0]->LoseCount,
                        gm->AchievmentsSave->RemainingHints};
    for (const auto& l : log.lines())
        if (l.type == hx::LogType::Error || l.type == hx::LogType::Warning) run.start.lines.push_back(l.message);
    if (killInLoad) {
        run.killed = hx::fileStepFailureTripped();
        return run;
    }
    hx::setFailureAfterSteps(killAt ? *killAt : -1);
    for (const Save& s : saves) {
        gm->LevelsSaveInfo = levelsOf(s.levels);
        gm->AchievmentsSave->RemainingHints = s.achievements;
        bool saved = saver.SaveLevelInfo();
        if (hx::fileStepFailureTripped()) {
            run.killed = true;
            break;
        }
        EXPECT_TRUE(saved) << "a save failed without a kill";
        ++run.completed;
    }
    return run;
}
Start startOnly(const fs::path& dir) { return play(dir, {}).start; }

int temporaries(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().find(".tmp.") != std::string::npos;
    return n;
}
bool anyDamagedCopy(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged") != std::string::npos) return true;
    return false;
}

// What went wrong over many cases, by kind: how often, and the first case of each kind.
class Findings {
public:
    void add(const std::string& kind, const std::string& what) {
        auto& f = byKind_[kind];
        if (f.count++ == 0) f.first = what;
    }
    void expectNone() const {
        for (const auto& [kind, f] : byKind_)
            ADD_FAILURE() << kind << ": " << f.count << " cases; the first: " << f.first;
    }

private:
    struct Found {
        int count = 0;
        std::string first;
    };
    std::map<std::string, Found> byKind_;
};

// After runs that died in saves: what two starts in a row load. Both give the same pair, a pair that
// one save wrote (or the defaults before any), and never one older than the last save that went
// through; a crash is not damage, and no temporary file is left.
void checkOneSaveNeverOlder(Findings& findings, const std::string& where, const fs::path& dir,
                            const std::vector<Save>& history, std::size_t lastCompleted, std::size_t lastTried) {
    Start first = startOnly(dir);
    Start second = startOnly(dir);
    std::string allowed;
    bool ok = false;
    for (std::size_t s = lastCompleted; s <= lastTried && s < history.size(); ++s) {
        allowed += " " + text(history[s]);
        ok = ok || first.loaded == history[s];
    }
    if (!ok)
        findings.add("progress lost or a mixed pair",
                     where + ": loaded " + text(first.loaded) + ", expected one of" + allowed + first.all());
    if (second.loaded != first.loaded)
        findings.add("the next start loads something else",
                     where + ": " + text(first.loaded) + " then " + text(second.loaded) + second.all());
    if (temporaries(dir) != 0) findings.add("temporary files left", where);
    bool damageLine = false;
    for (const auto& l : first.lines) damageLine = damageLine || l.find("damaged") != std::string::npos;
    if (anyDamagedCopy(dir) || damageLine) findings.add("a crash taken for damage", where + first.all());
}

// A folder in memory where the machine has one: the steps' order is what is under test here, not the
// disk, and thousands of real fsyncs would only make the test slow.
class MemoryFolder {
public:
    MemoryFolder() {
        std::error_code ec;
        std::string pattern = (fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                              "hexheal-crash-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~MemoryFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class SaveCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        hx::Log::setEchoEnabled(false);
    }
    void TearDown() override { hx::Log::setEchoEnabled(true); }

    MemoryFolder folder_;
    const fs::path dir_ = folder_.path();

    void clear() const {
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    }
    // The file steps a run takes for these saves, from the state the folder is in now (which it keeps).
    int stepsOf(const std::vector<Save>& saves) const {
        auto before = snapshot();
        int steps = 0;
        {
            hx::Engine engine;
            hx::setPersistentDataPath(dir_.string());
            auto& saver = hx::GameObject::create("SaveLoadManager").addComponent<SaveLoadCls>();
            saver.LoadLevelInfo();
            saver.LoadAchievmentInfo();
            hx::setFailureAfterSteps(-1);
            GlobalManager* gm = GlobalManager::Instance();
            for (const Save& s : saves) {
                gm->LevelsSaveInfo = levelsOf(s.levels);
                gm->AchievmentsSave->RemainingHints = s.achievements;
                saver.SaveLevelInfo();
            }
            steps = hx::fileStepsTaken();
        }
        restore(before);
        return steps;
    }
    hexheal::test::FolderSnapshot snapshot() const { return hexheal::test::snapshotOf(dir_); }
    void restore(const hexheal::test::FolderSnapshot& saved) const { hexheal::test::restoreFolder(dir_, saved); }
};

// One run making two or three saves, killed at every step of them; both records change in every save.
TEST_F(SaveCrashTest, AKillAtEveryStepOfTwoOrThreeSavesLoadsOneSaveNeverOlderThanTheLastWhole) {
    const std::vector<Save> history = {nth(0), nth(1), nth(2), nth(3)};
    Findings findings;
    for (std::size_t count : {2u, 3u}) {
        const std::vector<Save> saves(history.begin() + 1, history.begin() + 1 + static_cast<std::ptrdiff_t>(count));
        clear();
        const int total = stepsOf(saves);
        ASSERT_GT(total, 10 * static_cast<int>(count));
        for (int k = 0; k <= total; ++k) {
            const std::string where = std::to_string(count) + " saves killed after step " + std::to_string(k) + " of " +
                                      std::to_string(total);
            clear();
            Played run = play(dir_, saves, k);
            ASSERT_EQ(run.killed, k < total) << where;
            checkOneSaveNeverOlder(findings, where, dir_, history, static_cast<std::size_t>(run.completed),
                                   static_cast<std::size_t>(run.completed) + (run.killed ? 1 : 0));
        }
    }
    findings.expectNone();
}

// Two runs, each killed at any step of its save (the second run starting from what the first left),
// from a folder with no save, one or two saves. The second run's save keeps the levels of the first
// run's save (a puzzle lost and the hint count changed), then both records change again.
TEST_F(SaveCrashTest, TwoKillsInARowAtEveryPairOfStepsLoadOneSaveNeverOlderThanTheLastWhole) {
    Findings findings;
    for (int before = 0; before <= 2; ++before) {
        for (bool sameLevels : {false, true}) {
            std::vector<Save> history;
            for (int n = 0; n <= before; ++n) history.push_back(nth(n));
            const Save first = nth(before + 1);
            const Save second{sameLevels ? first.levels : before + 2, 100 + before + 2};
            history.push_back(first);
            history.push_back(second);
            clear();
            if (before > 0) play(dir_, std::vector<Save>(history.begin() + 1, history.begin() + 1 + before));
            const auto base = snapshot();
            const int firstSteps = stepsOf({first});
            for (int k1 = 0; k1 <= firstSteps; ++k1) {
                restore(base);
                Played one = play(dir_, {first}, k1);
                const std::size_t whole1 = static_cast<std::size_t>(before) + (one.killed ? 0 : 1);
                const auto afterOne = snapshot();
                const int secondSteps = stepsOf({second});
                for (int k2 = 0; k2 <= secondSteps; ++k2) {
                    const std::string where =
                        std::to_string(before) + " saves before, " + (sameLevels ? "same levels, " : "") +
                        "first killed after step " + std::to_string(k1) + " of " + std::to_string(firstSteps) +
                        ", second after step " + std::to_string(k2) + " of " + std::to_string(secondSteps);
                    restore(afterOne);
                    Played two = play(dir_, {second}, k2);
                    // The second run loads what the first left: its whole save, or the one it was making.
                    const auto at = std::find(history.begin(), history.end(), two.start.loaded) - history.begin();
                    if (static_cast<std::size_t>(at) < whole1 || at > before + 1)
                        findings.add("the second run loaded an older or mixed pair",
                                     where + ": " + text(two.start.loaded) + two.start.all());
                    // Never older than what that start loaded, nor than the last save that went through.
                    const std::size_t lowest =
                        two.killed ? std::max(whole1, static_cast<std::size_t>(at)) : history.size() - 1;
                    checkOneSaveNeverOlder(findings, where, dir_, history, lowest, history.size() - 1);
                }
            }
        }
    }
    findings.expectNone();
}

// One flipped bit in any file of the data folder, after one save (no previous generation yet) and
// after two: the other file's progress is never lost; a damaged save comes back from its previous
// generation where that is sound, else from the defaults, with one line; the next start loads the same.
TEST_F(SaveCrashTest, AFlippedBitInAnyFileNeverLosesTheOtherFilesProgress) {
    const std::string levels = (dir_ / "OruLevelsInfoSave173.dat").string();
    const std::string achievments = (dir_ / "OruAchievmentSave173.dat").string();
    int flips = 0;
    Findings findings;
    for (int saves = 1; saves <= 2; ++saves) {
        clear();
        std::vector<Save> made;
        for (int n = 1; n <= saves; ++n) made.push_back(nth(n));
        play(dir_, made);
        const auto base = snapshot();
        const Save last = nth(saves), before = nth(saves - 1);
        for (const auto& [name, saved] : base) {
            const bool isLevels = name.starts_with("OruLevels");
            const bool isSave = !name.ends_with(".sum") && !name.ends_with(".prev");
            // A spread of the bits of every file: every third of the small check files, every 13th of the saves.
            const std::size_t stride = name.ends_with(".sum") ? 3 : 13;
            for (std::size_t bit = 0; bit < saved.bytes.size() * 8; bit += stride) {
                const std::string where =
                    name + " bit " + std::to_string(bit) + " after " + std::to_string(saves) + " saves";
                restore(base);
                std::string flipped = saved.bytes;
                flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
                std::ofstream(dir_ / name, std::ios::binary) << flipped;
                fs::last_write_time(dir_ / name, saved.when);  // damage on the disk keeps the time of the write
                ++flips;
                Start first = startOnly(dir_);
                Start second = startOnly(dir_);
                Save expected = last;
                if (isSave && isLevels) expected.levels = before.levels;
                if (isSave && !isLevels) expected.achievements = before.achievements;
                const std::string seen = where + ": loaded " + text(first.loaded) + ", expected " + text(expected);
                const int other = isLevels ? first.loaded.achievements : first.loaded.levels;
                if (other != (isLevels ? last.achievements : last.levels))
                    findings.add("the other file lost its progress", seen + first.all());
                else if (first.loaded != expected)
                    findings.add(isSave ? "the damaged save did not come from its previous generation or the defaults"
                                        : "a damaged check file or previous generation cost progress",
                                 seen + first.all());
                if (second.loaded != first.loaded)
                    findings.add("the next start loads something else", where + second.all());
                if (!second.lines.empty()) findings.add("the next start has lines again", where + second.all());
                if (isSave) {
                    const std::string& path = isLevels ? levels : achievments;
                    const std::string want = path + " is damaged";
                    const bool oneLine = first.lines.size() == 1 && first.lines[0].find(want) != std::string::npos &&
                                         first.lines[0].find(saves == 1 ? "starting from the defaults"
                                                                        : path + ".prev") != std::string::npos;
                    if (!oneLine)
                        findings.add("not one line naming the damaged save and what was loaded", where + first.all());
                    if (hx::readWholeFile(path + ".damaged").value_or("") != flipped)
                        findings.add("no copy of the damaged save kept", where);
                } else if (first.lines.size() > 1) {
                    findings.add("more than one line", where + first.all());
                }
            }
        }
    }
    findings.expectNone();
    EXPECT_GT(flips, 1000);
}

// A start that puts a damaged save back, killed at every step of that: the next two starts load the
// same as the start would have, the other file keeping its progress.
TEST_F(SaveCrashTest, AKillWhileAStartPutsADamagedSaveBackLoadsTheSame) {
    Findings findings;
    for (const char* name : {"OruLevelsInfoSave173.dat", "OruAchievmentSave173.dat"}) {
        clear();
        play(dir_, {nth(1), nth(2)});
        // Damage in place: a bit of the record's LoseCount or hint count region, the time kept.
        std::string bytes = hx::readWholeFile((dir_ / name).string()).value_or("");
        const auto when = fs::last_write_time(dir_ / name);
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x10);
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        fs::last_write_time(dir_ / name, when);
        const auto damaged = snapshot();
        Save expected = nth(2);
        if (std::string(name).starts_with("OruLevels"))
            expected.levels = 1;
        else
            expected.achievements = nth(1).achievements;
        for (int k = 0;; ++k) {
            const std::string where = std::string(name) + " put back, killed after step " + std::to_string(k);
            restore(damaged);
            Played start = play(dir_, {}, std::nullopt, k);
            if (start.start.loaded != expected)
                findings.add("the killed start loaded something else", where + ": " + text(start.start.loaded));
            Start next = startOnly(dir_), after = startOnly(dir_);
            if (next.loaded != expected || after.loaded != expected)
                findings.add("a later start loads something else",
                             where + ": " + text(next.loaded) + " then " + text(after.loaded) + next.all());
            if (!after.lines.empty()) findings.add("lines at the start after that", where + after.all());
            if (temporaries(dir_) != 0) findings.add("temporary files left", where);
            if (!start.killed) {
                EXPECT_GT(k, 5) << "putting the save back takes its steps (a copy aside, new files, renames, syncs)";
                break;
            }
            if (k > 100) {
                ADD_FAILURE() << "the start never ends its steps";
                break;
            }
        }
    }
    findings.expectNone();
}

// A save that is missing (moved aside, or removed by hand) while its check file and previous
// generation are there: the previous generation is loaded, with one line, and the other file keeps
// its progress, at this start and the next.
TEST_F(SaveCrashTest, AMissingSaveComesBackFromItsPreviousGeneration) {
    for (const char* name : {"OruLevelsInfoSave173.dat", "OruAchievmentSave173.dat"}) {
        SCOPED_TRACE(name);
        clear();
        play(dir_, {nth(1), nth(2)});
        fs::remove(dir_ / name);
        Save expected = nth(2);
        if (std::string(name).starts_with("OruLevels"))
            expected.levels = 1;
        else
            expected.achievements = nth(1).achievements;
        Start first = startOnly(dir_);
        EXPECT_EQ(first.loaded, expected) << text(first.loaded) << first.all();
        ASSERT_EQ(first.lines.size(), 1u) << first.all();
        EXPECT_NE(first.lines[0].find("missing"), std::string::npos) << first.lines[0];
        Start second = startOnly(dir_);
        EXPECT_EQ(second.loaded, expected) << text(second.loaded) << second.all();
        EXPECT_TRUE(second.lines.empty()) << second.all();
        // And the next save keeps what was loaded as the previous generation.
        play(dir_, {nth(3)});
        EXPECT_EQ(startOnly(dir_).loaded, nth(3));
    }
}

// A whole save put in over ours (from a backup, another device or another program) while our check
// file stays: it is loaded as it is with one line, ours stays as the previous generation, and the
// next start loads the same without a line. So is a copy that keeps an old modification time.
TEST_F(SaveCrashTest, AValidSaveCopiedInOverOursLoads) {
    for (bool oldTime : {false, true}) {
        SCOPED_TRACE(oldTime ? "copied with its old time" : "copied");
        clear();
        play(dir_, {nth(1), nth(2)});
        const fs::path levels = dir_ / "OruLevelsInfoSave173.dat";
        const auto when = fs::last_write_time(levels);
        const std::string ours = hx::readWholeFile(levels.string() + ".prev").value_or("");
        std::ofstream(levels, std::ios::binary) << save_format::encodeLevelSaves(levelsOf(7));
        if (oldTime) fs::last_write_time(levels, when - std::chrono::hours(24 * 30));
        Start first = startOnly(dir_);
        EXPECT_EQ(first.loaded, (Save{7, nth(2).achievements})) << text(first.loaded) << first.all();
        ASSERT_EQ(first.lines.size(), 1u) << first.all();
        EXPECT_NE(first.lines[0].find("loaded it as it is"), std::string::npos) << first.lines[0];
        EXPECT_EQ(hx::readWholeFile(levels.string() + ".prev").value_or(""), ours);
        Start second = startOnly(dir_);
        EXPECT_EQ(second.loaded, first.loaded) << second.all();
        EXPECT_TRUE(second.lines.empty()) << second.all();
        EXPECT_FALSE(anyDamagedCopy(dir_));
    }
    // Both files copied in, from a backup of another device (no check files of ours match them).
    clear();
    play(dir_, {nth(1), nth(2)});
    std::ofstream(dir_ / "OruLevelsInfoSave173.dat", std::ios::binary) << save_format::encodeLevelSaves(levelsOf(8));
    AchievmentSaveCls theirs;
    theirs.RemainingHints = 108;
    std::ofstream(dir_ / "OruAchievmentSave173.dat", std::ios::binary) << save_format::encodeAchievments(theirs);
    EXPECT_EQ(startOnly(dir_).loaded, (Save{8, 108}));
    EXPECT_EQ(startOnly(dir_).loaded, (Save{8, 108}));
}

}  // namespace
