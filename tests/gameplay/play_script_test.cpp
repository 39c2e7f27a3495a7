/*
 * Checks parsePlayScript from both sides: one script that must parse into three actions, and a
 * table of faulty scripts that must be refused. The parsed result is tested for presence before
 * its actions are read. A refusal is judged by a fragment of its message, so the wording around
 * that fragment can change without breaking a case.
 */
#include "gameplay/play_script.h"

#include <gtest/gtest.h>

namespace hexheal {
namespace {

TEST(PlayScript, ReadsFramesTimesAndComments) {
    std::string error;
    auto s = parsePlayScript("# start\n\n12 tap 3 4\n  @2.5   brush -1 6   # the wall\n@0 tap 0 0", "s.txt", &error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->size(), 3u);
    EXPECT_EQ((*s)[0].when, ScriptAction::When::Frame);
    EXPECT_EQ((*s)[0].frame, 12);
    EXPECT_EQ((*s)[0].kind, ScriptAction::Kind::Tap);
    EXPECT_EQ((*s)[0].x, 3);
    EXPECT_EQ((*s)[0].line, 3);
    EXPECT_EQ((*s)[1].when, ScriptAction::When::PuzzleTime);
    EXPECT_FLOAT_EQ((*s)[1].puzzleTime, 2.5f);
    EXPECT_EQ((*s)[1].kind, ScriptAction::Kind::Brush);
    EXPECT_EQ((*s)[1].x, -1);
    EXPECT_EQ((*s)[1].line, 4);
    EXPECT_FLOAT_EQ((*s)[2].puzzleTime, 0.f);
}

TEST(PlayScript, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* part;
    };
    const Case cases[] = {
        {"0 tap 1 1", "s.txt:1: bad frame"},
        {"x tap 1 1", "bad frame"},
        {"\n@ tap 1 1", "s.txt:2: bad time"},
        {"@-1 tap 1 1", "bad time"},
        {"@1s tap 1 1", "bad time"},
        {"3 drop 1 1", "unknown action \"drop\""},
        {"3 tap 1", "expected \"WHEN ACTION X Y\""},
        {"3 tap 1 1 1", "found 5 words"},
        {"3 tap 1.5 1", "two integers"},
        // Words of the script echoed in the message are quoted: no control byte reaches the log.
        {"3 t\x1b[2Jap 1 1", R"(unknown action "t\x1B[2Jap")"},
        {"3 tap \xff 1", R"(not "\xFF 1")"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parsePlayScript(c.text, "s.txt", &error)) << c.text;
        EXPECT_NE(error.find(c.part), std::string::npos) << c.text << " -> " << error;
    }
}

}  // namespace
}  // namespace hexheal
