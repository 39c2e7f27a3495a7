// The content check: every puzzle of the campaigns loads, sits in its world under the right number, keeps
// the rules the progression relies on, and is won with all plants saved when its own hint table is replayed
// by hexheal-sim --hint-run at 30, 60 and 144 frames per second; that a person can play that answer: time
// to look at the board, a window for every drop, and room for several hands at once (tools/solver/fairness.h);
// that a new save can reach every world and achievement, and that every lesson needs what it teaches
// (tools/solver/content_rules.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gameplay/puzzle_file.h"
#include "platform/content_manifest.h"
#include "platform/log.h"
#include "tests/support/temp_folder.h"
#include "tools/solver/content_rules.h"
#include "tools/solver/fairness.h"

namespace fs = std::filesystem;
using hexheal::PuzzleFile;

namespace {

std::string sourceDir() {
    const char* s = std::getenv("HEXHEAL_SOURCE_DIR");
    return s ? s : HEXHEAL_SOURCE_DIR;
}

fs::path levelsDir() { return fs::path(sourceDir()) / "content" / "Levels"; }

std::vector<int> shippedNumbers() {
    std::vector<int> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(levelsDir(), ec)) {
        if (e.path().extension() != ".json") continue;
        const std::string stem = e.path().stem().string();
        if (!stem.empty() && std::all_of(stem.begin(), stem.end(), ::isdigit))
            out.push_back(std::stoi(stem));
        else
            out.push_back(-1);  // a file that is no puzzle number: reported by the numbering test
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct WorldRange {
    const char* world;
    int first;
    int last;
    const char* component;
};

// The worlds and the numbers the progression expects of them.
constexpr WorldRange kWorlds[] = {
    {"1", 1, 15, "LevelEmptyCls"},     {"2", 16, 27, "LevelEmptyCls"},    {"3", 28, 36, "LevelEmptyCls"},
    {"4", 37, 48, "LevelEmptyCls"},    {"c1", 101, 110, "LevelEmptyCls"}, {"c2", 111, 118, "LevelEmptyCls"},
    {"c3", 119, 125, "LevelEmptyCls"}, {"c4", 126, 135, "LevelEmptyCls"}, {"s1", 201, 210, "LevelEmptyCls"},
    {"s2", 211, 220, "LevelEmptyCls"}, {"s3", 221, 230, "LevelEmptyCls"}, {"b1", 301, 310, "Level300Cls"},
};

const WorldRange* worldOf(int number) {
    for (const auto& w : kWorlds)
        if (number >= w.first && number <= w.last) return &w;
    return nullptr;
}

std::map<int, PuzzleFile> loadAll(std::vector<std::string>* errors) {
    std::map<int, PuzzleFile> out;
    for (int n : shippedNumbers()) {
        if (n < 0) continue;
        std::string error;
        const std::string path = (levelsDir() / (std::to_string(n) + ".json")).string();
        if (auto p = hexheal::loadPuzzleFile(path, &error))
            out.emplace(n, *p);
        else if (errors)
            errors->push_back(error);
    }
    return out;
}

int rotHints(const PuzzleFile& p) {
    return static_cast<int>(std::count_if(p.hints.begin(), p.hints.end(), [](const auto& h) { return h[3] < 1.f; }));
}

bool plantAtStart(const PuzzleFile& p) {
    for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.cols; ++x) {
            if (p.tileAt(x, y) != "GreenRot") continue;
            bool late = false;
            for (const auto& w : p.waves)
                if (int(w[0]) == x && int(w[1]) == y) {
                    late = w[2] > 0.f;
                    break;  // the first row for a cell is the one the grid takes
                }
            if (!late) return true;
        }
    return false;
}

TEST(ContentCampaign, EveryPuzzleFileLoadsAndIsNamedByItsNumber) {
    std::vector<std::string> errors;
    const auto all = loadAll(&errors);
    for (const auto& e : errors) ADD_FAILURE() << e;
    EXPECT_FALSE(all.empty()) << "no puzzles in " << levelsDir();
    for (const auto& [n, p] : all) EXPECT_EQ(p.number, n) << n << ".json carries number " << p.number;
    for (int n : shippedNumbers()) EXPECT_GE(n, 0) << "a file in " << levelsDir() << " is not named <number>.json";
}

TEST(ContentCampaign, NumbersWorldsAndComponentsAreThoseTheProgressionExpects) {
    const auto all = loadAll(nullptr);
    for (const auto& [n, p] : all) {
        const WorldRange* w = worldOf(n);
        if (!w) {
            ADD_FAILURE() << "puzzle " << n << " lies in no world";
            continue;
        }
        EXPECT_EQ(p.world, w->world) << "puzzle " << n;
        EXPECT_EQ(p.component, w->component) << "puzzle " << n;
    }
    // Each world is one run of numbers from its first one, without holes (the next puzzle opens by number).
    for (const auto& w : kWorlds) {
        int last = w.first - 1;
        for (int n = w.first; n <= w.last; ++n)
            if (all.count(n)) {
                EXPECT_EQ(n, last + 1) << "world " << w.world << " has a hole before puzzle " << n;
                last = n;
            }
    }
    EXPECT_TRUE(all.count(1)) << "puzzle 1, the tutorial, is missing";
}

TEST(ContentCampaign, EveryPuzzleKeepsTheContentRules) {
    const auto all = loadAll(nullptr);
    // Start-message pictures are names of the content manifest, and their files exist.
    hx::ContentManifest manifest;
    const fs::path manifestPath = fs::path(sourceDir()) / "content" / "manifest.json";
    ASSERT_TRUE(fs::exists(manifestPath)) << manifestPath << " is missing";
    ASSERT_TRUE(manifest.load(manifestPath.string()));
    int hidden = 0, spare = 0;
    for (const auto& [n, p] : all) {
        SCOPED_TRACE("puzzle " + std::to_string(n));
        EXPECT_TRUE(plantAtStart(p)) << "no plant from the start: the puzzle would be lost at 3 s";
        EXPECT_GE(rotHints(p), 1) << "no hint table";
        EXPECT_LE(rotHints(p), p.brushCount) << "more rot hints than drops";
        const bool crystalWorld = p.world.size() == 2 && p.world[0] == 'c';
        if (crystalWorld) {
            EXPECT_GT(p.crystalCount, 0) << "a crystal puzzle without crystals";
            const int crystalHints = static_cast<int>(p.hints.size()) - rotHints(p);
            EXPECT_EQ(crystalHints, p.crystalCount) << "every crystal needs its hint";
        }
        // Hints in table order, each later than the one before by more than a frame at 30 fps.
        float last = -1.f;
        for (const auto& h : p.hints) {
            if (h[3] >= 1.f) continue;
            if (p.crystalCount > 0) {
                EXPECT_GT(h[2], 0.f) << "a rot hint of a crystal puzzle at time 0";
            }
            EXPECT_GT(h[2], last + 0.1f) << "two rot hints too close together";
            last = h[2];
        }
        if (p.hiddenBlock.x != 0 || p.hiddenBlock.y != 0) {
            ++hidden;
            EXPECT_TRUE(p.painted(p.hiddenBlock.x, p.hiddenBlock.y)) << "the hidden block is on no block";
        }
        if (p.brushCount > rotHints(p)) ++spare;
        for (const auto& m : p.startMessages) {
            EXPECT_FALSE(m.text.empty());
            if (!m.sprite.empty()) {
                const hx::SpriteInfo* pic = manifest.sprite(m.sprite);
                EXPECT_NE(pic, nullptr) << "start message picture \"" << m.sprite << "\" is not in the manifest";
                if (pic) {
                    EXPECT_TRUE(fs::exists(fs::path(sourceDir()) / "content" / pic->file))
                        << "the file of picture \"" << m.sprite << "\" does not exist";
                }
            }
        }
    }
    EXPECT_EQ(hidden, 24) << "the hidden-block achievement needs exactly 24 hidden blocks";
    EXPECT_GE(spare, 10) << "the one-drop-to-spare achievement needs 10 puzzles with a drop to spare";
}

// A lesson teaches a mechanic with a start message and a picture; lessons keep their teaching order.
bool isLesson(const PuzzleFile& p) {
    return std::any_of(p.startMessages.begin(), p.startMessages.end(),
                       [](const auto& m) { return m.sprite.rfind("tutorial_", 0) == 0; });
}

// After its lessons (which keep their teaching order), each world is numbered by difficulty.
TEST(ContentCampaign, DifficultyRisesWithinEachWorld) {
    const auto all = loadAll(nullptr);
    for (const auto& w : kWorlds) {
        int last = -1, lastNumber = 0;
        for (int n = w.first; n <= w.last; ++n) {
            auto it = all.find(n);
            if (it == all.end() || isLesson(it->second)) continue;
            EXPECT_GE(it->second.difficulty, last)
                << "puzzle " << n << " is easier than puzzle " << lastNumber << " before it in world " << w.world;
            last = it->second.difficulty;
            lastNumber = n;
        }
    }
}

// ---- everything can be reached ----------------------------------------------------------------------

// What the best play of every puzzle would leave, read from the files alone: won perfectly, the hidden block
// found where there is one, the drops to spare left, some blocks healed. The real check replays instead.
std::vector<hexheal::solver::PuzzlePlay> playsFromFiles(const std::map<int, PuzzleFile>& all) {
    std::vector<hexheal::solver::PuzzlePlay> out;
    for (const auto& [n, p] : all)
        out.push_back({n, p.world, 3, p.hiddenBlock.x != 0 || p.hiddenBlock.y != 0, p.brushCount - rotHints(p), 100});
    return out;
}

// A new save playing every open puzzle its best way, with the game's own unlock and achievement rules.
TEST(ContentCampaign, EveryWorldAndAchievementCanBeReachedFromANewSave) {
    const auto all = loadAll(nullptr);
    ASSERT_FALSE(all.empty());
    hx::Log::setEchoEnabled(false);
    std::vector<hexheal::solver::PuzzlePlay> plays;
    for (const auto& [n, p] : all) plays.push_back(hexheal::solver::playBest(p));
    hx::Log::setEchoEnabled(true);
    for (const auto& play : plays)
        EXPECT_EQ(play.rating, 3) << "puzzle " << play.number << ": its own answer does not win perfectly";
    for (const std::string& line : hexheal::solver::unreachable(plays)) ADD_FAILURE() << line;
}

// Copies of the campaign broken on purpose: each names what can no longer be reached.
TEST(ContentCampaign, TheReachCheckNamesWhatABrokenCopyCannotReach) {
    const auto all = loadAll(nullptr);
    ASSERT_TRUE(all.count(221)) << "the last secret world is missing";
    const auto fine = playsFromFiles(all);
    auto joined = [](const std::vector<std::string>& lines) {
        std::string s;
        for (const auto& l : lines) s += "\n  " + l;
        return s;
    };
    ASSERT_TRUE(hexheal::solver::unreachable(fine).empty()) << joined(hexheal::solver::unreachable(fine));

    struct Broken {
        const char* what;
        std::function<void(std::vector<hexheal::solver::PuzzlePlay>&)> breakIt;
        std::vector<std::string> named;  // texts the lines must hold
    };
    auto find = [](std::vector<hexheal::solver::PuzzlePlay>& plays, int n) -> hexheal::solver::PuzzlePlay& {
        return *std::find_if(plays.begin(), plays.end(), [n](const auto& p) { return p.number == n; });
    };
    const std::vector<Broken> cases = {
        // The last secret world opens at 12 achievements, one of which needs every hidden block.
        {"a hidden block moved into world s3",
         [&](auto& plays) {
             auto it = std::find_if(plays.begin(), plays.end(), [](const auto& p) { return p.hiddenFound; });
             it->hiddenFound = false;
             find(plays, 225).hiddenFound = true;
         },
         {"puzzles 221-230 (world s3): everything can be reached: the world never opens", "11 of 12 achievements",
          "achievement \"Find all hidden blocks in winning puzzles\"",
          "23 of 24 hidden blocks found in wins; the others lie in puzzle 225, which never opens"}},
        // Nine drops to spare are not enough for the achievement of ten; without it the last secret world
        // stays shut as well.
        {"a drop to spare taken away",
         [&](auto& plays) {
             int kept = 0;
             for (auto& p : plays)
                 if (p.dropsLeft > 0 && ++kept > 9) p.dropsLeft = 0;
         },
         {"achievement \"Solve 10 puzzles with one drop remaining\"", "(world s3)"}},
        // A world puzzle that its answer does not win closes the rest of its world.
        {"puzzle 20 not won",
         [&](auto& plays) { find(plays, 20).rating = 0; },
         {"puzzles 21-27 (world 2): everything can be reached: never opens, although the world does"}},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        auto plays = fine;
        c.breakIt(plays);
        const auto lines = hexheal::solver::unreachable(plays);
        const std::string text = joined(lines);
        for (const std::string& named : c.named) EXPECT_NE(text.find(named), std::string::npos) << named << text;
    }
}

// ---- a lesson needs its lesson --------------------------------------------------------------------

std::vector<int> lessonNumbers() {
    std::vector<int> out;
    for (const auto& [n, p] : loadAll(nullptr))
        if (!hexheal::solver::lessonOf(p).empty()) out.push_back(n);
    return out;
}

class ContentLesson : public ::testing::TestWithParam<int> {};

// A puzzle that introduces a mechanic cannot be won perfectly while ignoring it.
TEST_P(ContentLesson, CannotBeWonPerfectlyWhileIgnoringWhatItTeaches) {
    const fs::path file = levelsDir() / (std::to_string(GetParam()) + ".json");
    std::string error;
    auto puzzle = hexheal::loadPuzzleFile(file.string(), &error);
    ASSERT_TRUE(puzzle) << error;
    hx::Log::setEchoEnabled(false);
    const auto lines = hexheal::solver::lessonBroken(*puzzle);
    hx::Log::setEchoEnabled(true);
    for (const std::string& line : lines) ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(Campaigns, ContentLesson, ::testing::ValuesIn(lessonNumbers()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "puzzle" + std::to_string(info.param);
                         });

TEST(ContentCampaign, EveryMechanicHasItsLesson) {
    std::set<std::string> taught;
    for (const auto& [n, p] : loadAll(nullptr)) taught.insert(hexheal::solver::lessonOf(p));
    for (const char* lesson : {"stone", "kinds", "wave", "fast", "portal", "devil", "crystal"})
        EXPECT_TRUE(taught.count(lesson)) << "no puzzle teaches " << lesson;
}

// Copies of the campaign's puzzles made into lessons that do not need what they teach: each is named.
TEST(ContentCampaign, TheLessonCheckNamesALessonThatIgnoresItsMechanic) {
    const auto all = loadAll(nullptr);
    auto lessonOfOther = [&](int n, int from) {
        PuzzleFile p = all.at(n);
        p.startMessages = all.at(from).startMessages;
        return p;
    };
    auto lessonNumber = [&](const char* lesson) {
        for (const auto& [n, p] : all)
            if (hexheal::solver::lessonOf(p) == lesson) return n;
        return 0;
    };
    ASSERT_TRUE(all.count(1) && all.count(4) && all.count(33) && all.count(102) && all.count(18));
    struct Broken {
        const char* what;
        PuzzleFile puzzle;
        std::vector<std::string> named;
    };
    const std::vector<Broken> cases = {
        {"the portal lesson's message on a puzzle its portals do not decide",
         lessonOfOther(33, lessonNumber("portal")),
         {"its answer still wins perfectly with its portals painted as plain ground",
          "no rot crosses a portal in its winning run"}},
        {"the crystal lesson's message on a puzzle won without crystals",
         lessonOfOther(102, lessonNumber("crystal")),
         {"the solver wins it perfectly without its crystals"}},
        {"the several-kinds lesson's message on a puzzle of one kind",
         lessonOfOther(4, lessonNumber("kinds")),
         {"the solver wins it perfectly with one kind of drop", "its own answer heals only one kind"}},
        {"the stone lesson's message on a puzzle without stones",
         lessonOfOther(1, lessonNumber("stone")),
         {"its answer still wins perfectly with its stones painted as plain ground"}},
        {"the fast-rot lesson's message on a puzzle fast rot does not decide",
         lessonOfOther(18, lessonNumber("fast")),
         {"its answer still wins perfectly with its fast rot painted as normal rot"}},
    };
    hx::Log::setEchoEnabled(false);
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = hexheal::solver::lessonBroken(c.puzzle);
        std::string text;
        for (const auto& l : lines) text += "\n  " + l;
        for (const std::string& named : c.named)
            EXPECT_NE(text.find(": a lesson needs its lesson: " + named), std::string::npos) << named << text;
    }
    hx::Log::setEchoEnabled(true);
}

// ---- a decision, not a reflex -----------------------------------------------------------------------

// Kept by every puzzle of every world, lessons included, apart from the first three lessons (one drop on
// one rot: the drop, the plants, the stones).
bool decisionChecked(const PuzzleFile& p) { return !hexheal::solver::isFirstLesson(p.number); }

std::vector<int> decisionNumbers() {
    std::vector<int> out;
    for (const auto& [n, p] : loadAll(nullptr))
        if (decisionChecked(p)) out.push_back(n);
    return out;
}

class ContentDecision : public ::testing::TestWithParam<int> {};

// Where the first drop goes is a choice: at most half of the rot blocks on the board win there.
TEST_P(ContentDecision, TheFirstDropIsAChoice) {
    const fs::path file = levelsDir() / (std::to_string(GetParam()) + ".json");
    std::string error;
    auto puzzle = hexheal::loadPuzzleFile(file.string(), &error);
    ASSERT_TRUE(puzzle) << error;
    hx::Log::setEchoEnabled(false);
    const auto choice = hexheal::solver::firstDropChoice(*puzzle);
    hx::Log::setEchoEnabled(true);
    EXPECT_GT(choice.rotCells, 0) << "puzzle " << GetParam() << ": no rot on the board at its first drop";
    const std::string line = hexheal::solver::reflexLine(*puzzle, choice);
    if (!line.empty()) ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(Campaigns, ContentDecision, ::testing::ValuesIn(decisionNumbers()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "puzzle" + std::to_string(info.param);
                         });

// Within each world after the first, no two puzzles are answered the same way.
TEST(ContentCampaign, NoTwoPuzzlesOfAMainWorldShareAnAnswerShape) {
    const auto all = loadAll(nullptr);
    std::map<int, hexheal::solver::AnswerShape> shapes;
    hx::Log::setEchoEnabled(false);
    for (const auto& [n, p] : all)
        if (decisionChecked(p) && p.world != "1") shapes[n] = hexheal::solver::answerShape(p);
    hx::Log::setEchoEnabled(true);
    for (auto a = shapes.begin(); a != shapes.end(); ++a)
        for (auto b = std::next(a); b != shapes.end(); ++b)
            if (all.at(a->first).world == all.at(b->first).world && hexheal::solver::sameShape(a->second, b->second))
                ADD_FAILURE() << hexheal::solver::sameShapeLine(all.at(a->first), all.at(b->first), a->second);
}

// Copies broken on purpose: a board where any rot block wins, and two answers of one shape.
TEST(ContentCampaign, TheDecisionCheckNamesAReflexAndASharedShape) {
    // Two rots that have met by the first drop: wherever it lands, it heals both.
    const std::string text = R"({"number": 9, "world": "2", "brushCount": 1, "rows": [
  "G _ _ _ _ _ _ _ _ _ G",
  "_ _ _ _ _ _ _ _ _ _ .",
  "_ _ _ _ _ _ _ _ _ _ _",
  "_ _ _ _ _ _ _ _ _ _ .",
  "_ _ _ N _ _ _ N _ _ _",
  "_ _ _ _ _ _ _ _ _ _ .",
  "_ _ _ _ _ _ _ _ _ _ _",
  "_ _ _ _ _ _ _ _ _ _ .",
  "G _ _ _ _ _ _ _ _ _ G"], "waves": [[3, 4, 1.0], [7, 4, 1.0]], "hints": [[3, 4, 2.5, 0]]})";
    std::string error;
    auto reflex = hexheal::parsePuzzleFile(text, "reflex.json", &error);
    ASSERT_TRUE(reflex) << error;
    hx::Log::setEchoEnabled(false);
    const auto choice = hexheal::solver::firstDropChoice(*reflex);
    const auto shape = hexheal::solver::answerShape(*reflex);
    PuzzleFile later = *reflex;
    later.number = 10;
    later.hints[0][2] += 0.25f;  // the same answer a little later: still the same shape
    const auto laterShape = hexheal::solver::answerShape(later);
    later.hints[0][2] += 0.2f;  // 0.45 s later: another shape
    const auto otherShape = hexheal::solver::answerShape(later);
    hx::Log::setEchoEnabled(true);
    EXPECT_GT(choice.rotCells, 2);
    EXPECT_EQ(choice.winning, choice.rotCells);
    EXPECT_NE(hexheal::solver::reflexLine(*reflex, choice).find("puzzle 9: a decision, not a reflex: "),
              std::string::npos);
    ASSERT_EQ(shape.kinds.size(), 1u);
    EXPECT_EQ(shape.kinds[0], hexheal::solver::Kind::Normal);
    EXPECT_TRUE(hexheal::solver::sameShape(shape, laterShape));
    EXPECT_FALSE(hexheal::solver::sameShape(shape, otherShape));
    EXPECT_EQ(hexheal::solver::sameShapeLine(*reflex, later, shape),
              "puzzles 9 and 10 (world 2): a decision, not a reflex: the same answer shape (N at 2.50 s, each within "
              "0.3 s)");
    // A real first-world puzzle with a choice is not named.
    const auto all = loadAll(nullptr);
    ASSERT_TRUE(all.count(4));
    hx::Log::setEchoEnabled(false);
    const auto four = hexheal::solver::firstDropChoice(all.at(4));
    hx::Log::setEchoEnabled(true);
    EXPECT_EQ(hexheal::solver::reflexLine(all.at(4), four), "");
}

// ---- replays ----------------------------------------------------------------------------------------

struct Replay {
    int number;
    int fps;
};

void PrintTo(const Replay& r, std::ostream* os) { *os << "puzzle " << r.number << " at " << r.fps << " fps"; }

std::vector<Replay> replays() {
    std::vector<Replay> out;
    for (int n : shippedNumbers())
        if (n >= 0)
            for (int fps : {30, 60, 144}) out.push_back({n, fps});
    return out;
}

class ContentHintRun : public ::testing::TestWithParam<Replay> {};

TEST_P(ContentHintRun, WinsWithAllPlantsSaved) {
    const Replay r = GetParam();
    const char* build = std::getenv("HEXHEAL_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "HEXHEAL_BUILD_DIR is not set";
    const fs::path sim = fs::path(build) / "hexheal-sim";
    ASSERT_TRUE(fs::exists(sim)) << sim << " is not built";
    const fs::path file = levelsDir() / (std::to_string(r.number) + ".json");
    std::string error;
    auto puzzle = hexheal::loadPuzzleFile(file.string(), &error);
    ASSERT_TRUE(puzzle) << error;

    const hexheal::test::TempFolder folder("hexheal-content");
    const fs::path trace = folder / "trace.jsonl";
    const std::string cmd = "'" + sim.string() + "' --puzzle '" + file.string() + "' --hint-run --fps " +
                            std::to_string(r.fps) + " --trace '" + trace.string() + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_EQ(status, 0) << cmd;

    std::ifstream in(trace);
    std::string line;
    int rating = -1, dropsLeft = -1, accepted = 0;
    std::string result;
    bool hiddenHealed = false;
    const bool hasHidden = puzzle->hiddenBlock.x != 0 || puzzle->hiddenBlock.y != 0;
    while (std::getline(in, line)) {
        const auto j = nlohmann::json::parse(line);
        const std::string ev = j["ev"];
        if (ev == "won") rating = j["rating"];
        if (ev == "drop" && j["ok"].get<bool>()) ++accepted;
        if (ev == "cell" && hasHidden && j["x"] == puzzle->hiddenBlock.x && j["y"] == puzzle->hiddenBlock.y &&
            j["to"].get<std::string>().rfind("Anti", 0) == 0)
            hiddenHealed = true;
        if (ev == "end") {
            result = j["result"];
            dropsLeft = j["drops"];
        }
    }
    in.close();
    EXPECT_EQ(result, "won");
    EXPECT_EQ(rating, 3);
    EXPECT_EQ(accepted, rotHints(*puzzle)) << "every hinted drop must be taken";
    EXPECT_EQ(dropsLeft, puzzle->brushCount - accepted);
    if (hasHidden) {
        EXPECT_TRUE(hiddenHealed) << "no healing cell reaches the hidden block";
    }
}

INSTANTIATE_TEST_SUITE_P(Campaigns, ContentHintRun, ::testing::ValuesIn(replays()),
                         [](const ::testing::TestParamInfo<Replay>& info) {
                             return "puzzle" + std::to_string(info.param.number) + "_at_" +
                                    std::to_string(info.param.fps) + "fps";
                         });

// ---- a person's hands -------------------------------------------------------------------------------

std::vector<int> puzzleNumbers() {
    std::vector<int> out;
    for (int n : shippedNumbers())
        if (n >= 0) out.push_back(n);
    return out;
}

class ContentFairness : public ::testing::TestWithParam<int> {};

// Each broken rule is one failure line naming the puzzle and the rule.
TEST_P(ContentFairness, LeavesTimeToLookAWindowPerDropAndRoomForSeveralHands) {
    const fs::path file = levelsDir() / (std::to_string(GetParam()) + ".json");
    std::string error;
    auto puzzle = hexheal::loadPuzzleFile(file.string(), &error);
    ASSERT_TRUE(puzzle) << error;
    hx::Log::setEchoEnabled(false);  // a hundred replays of the game's own log lines say nothing here
    std::vector<hexheal::solver::Action> crystals, drops;
    hexheal::solver::answerOf(*puzzle, crystals, drops);
    const auto rules = hexheal::solver::fairnessRulesFor(puzzle->world);
    // Following each window as far as the narrowest allowed width either way is enough to decide.
    const auto report = hexheal::solver::measureFairness(*puzzle, crystals, drops, rules, rules.minWindow, true);
    hx::Log::setEchoEnabled(true);
    for (const std::string& line : report.broken) ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(Campaigns, ContentFairness, ::testing::ValuesIn(puzzleNumbers()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "puzzle" + std::to_string(info.param);
                         });

}  // namespace
