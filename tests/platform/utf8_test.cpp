/*
 * Feeds hx::decodeUtf8 a table of byte strings, well formed and malformed, and compares the code
 * points, naming the row that differs.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Utf8, DecodesEveryLengthAndReplacesWhatIsMalformed) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::uint32_t> expected;
    };
    const std::uint32_t R = 0xFFFD;
    // A broken sequence costs one R per unusable byte, not one in all: the cut E2 80 gives two,
    // the surrogate ED A0 80 three. Literals are split where a following a or b would be read as
    // another hex digit.
    const std::vector<Case> cases = {
        {"ascii", "Play", {'P', 'l', 'a', 'y'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x80\x94", {0x2014}},
        {"four bytes", "\xF0\x9F\x8C\xB1", {0x1F331}},
        {"stray continuation byte",
         "a\x80"
         "b",
         {'a', R, 'b'}},
        {"cut at the end", "a\xE2\x80", {'a', R, R}},
        {"cut by ascii",
         "\xC3"
         "a",
         {R, 'a'}},
        {"overlong slash", "\xC0\xAF", {R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"invalid lead byte",
         "\xFF"
         "x",
         {R, 'x'}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(hx::decodeUtf8(c.text), c.expected) << c.what;
}

}  // namespace
