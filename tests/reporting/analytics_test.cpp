/*
 * Runs the two analytics front ends with the log captured and compares the lines they write, text
 * and type. The captured log is the evidence, so a change in quoting, separators or number
 * formatting fails here.
 */
#include "platform/analytics.h"
#include "platform/engine.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace {

TEST(Analytics, CustomEventIsOnePlainLineWithItsNamedValues) {
    LogCapture log;
    hx::Analytics::customEvent("Puzzle Won", {{"Puzzle", 12}, {"Greens", 3}});
    hx::Analytics::customEvent("Mixed", {{"text", "a b"}, {"flag", true}, {"ratio", 0.5}});
    hx::Analytics::customEvent("Bare");
    auto lines = log.lines();
    // Stops the test here if the count is wrong, since the indexing below needs three lines.
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& l : lines) EXPECT_EQ(l.type, hx::LogType::Log);
    EXPECT_EQ(lines[0].message, "Analytics event \"Puzzle Won\": Puzzle=12, Greens=3");
    EXPECT_EQ(lines[1].message, "Analytics event \"Mixed\": text=a b, flag=true, ratio=0.5");
    EXPECT_EQ(lines[2].message, "Analytics event \"Bare\"");
}

TEST(MobileAnalytics, StartsOnceWithTheApplicationId) {
    hx::Engine engine;  // a run that has not started it yet
    LogCapture log;
    EXPECT_FALSE(hx::MobileAnalytics::started());
    EXPECT_TRUE(hx::MobileAnalytics::start("hexhealanalytic"));
    // The second call returns false, writes no line and leaves the first id in force, which is why
    // the log still holds one line.
    EXPECT_FALSE(hx::MobileAnalytics::start("otherotherother"));
    EXPECT_TRUE(hx::MobileAnalytics::started());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].type, hx::LogType::Log);
    EXPECT_EQ(log.messages()[0], "Mobile analytics started with application id \"hexhealanalytic\"");
}

}  // namespace
