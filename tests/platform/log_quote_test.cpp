/*
 * Checks how quoteForLog turns any bytes into one quoted piece of a log line. A table covers the
 * escaping, from plain text through control characters to malformed UTF-8, and a separate test
 * covers the cut of long text. The expected values are mostly raw strings, so a backslash in them
 * is a character of the output.
 */
#include "platform/log_quote.h"

#include <gtest/gtest.h>

#include <string>

namespace hx {
namespace {

struct QuoteCase {
    const char* name;
    // A std::string, so that the input can hold a NUL and its length still counts the bytes after
    // it.
    std::string input;
    std::string expected;
};

class QuoteForLog : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteForLog, EscapesWhatCouldBreakALine) { EXPECT_EQ(quoteForLog(GetParam().input), GetParam().expected); }

using namespace std::string_literals;

// Malformed UTF-8 is escaped byte by byte, while valid characters stay as they are. \xc0\xaf is an
// overlong form of "/", \xed\xa0\x80 would be U+D800 and \xf4\x90\x80\x80 would be U+110000, one
// past the last code point. U+0085 and U+2028 are valid but can break a line, so they appear by
// code point and not as bytes.
INSTANTIATE_TEST_SUITE_P(Cases, QuoteForLog,
                         ::testing::Values(QuoteCase{"Plain", "abc", "\"abc\""}, QuoteCase{"Empty", "", "\"\""},
                                           QuoteCase{"QuoteAndBackslash", "a\"b\\c", R"("a\"b\\c")"},
                                           // A newline in a value must not start a line that looks like the log's own.
                                           QuoteCase{"ForgedLine", "x\n[Error] forged", R"("x\n[Error] forged")"},
                                           QuoteCase{"CarriageReturnTab", "a\r\tb", R"("a\r\tb")"},
                                           QuoteCase{"Nul", "a\0b"s, R"("a\0b")"},
                                           QuoteCase{"OtherControls", "\x01\x1b[31m\x7f", R"("\x01\x1B[31m\x7F")"},
                                           QuoteCase{"ValidUtf8Kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xb1",
                                                     "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xb1\""},
                                           QuoteCase{"StrayContinuation", "a\x80z", R"("a\x80z")"},
                                           QuoteCase{"InvalidLead", "\xff\xfe", R"("\xFF\xFE")"},
                                           QuoteCase{"Overlong", "\xc0\xaf", R"("\xC0\xAF")"},
                                           QuoteCase{"Surrogate", "\xed\xa0\x80", R"("\xED\xA0\x80")"},
                                           QuoteCase{"AboveUnicode", "\xf4\x90\x80\x80", R"("\xF4\x90\x80\x80")"},
                                           QuoteCase{"CutSequence", "ab\xe2\x82", R"("ab\xE2\x82")"},
                                           QuoteCase{"C1Control", "a\xc2\x85z", R"("a\u0085z")"},
                                           QuoteCase{"LineSeparator", "a\xe2\x80\xa8z", R"("a\u2028z")"}),
                         [](const auto& info) { return info.param.name; });

TEST(QuoteForLogLength, CutsLongTextAndSaysHowLongItWas) {
    const std::string huge(10 * 1024 * 1024, 'v');
    const std::string q = quoteForLog(huge);
    // The closing quote comes before the dots. As a quote inside the value is escaped, the note
    // about the length cannot be mistaken for part of the value.
    EXPECT_EQ(q, "\"" + std::string(kLogQuoteMaxChars, 'v') + "\"... (10485760 bytes)");

    // The limit counts characters, not bytes: a multi-byte character is never split.
    std::string euros;
    for (int i = 0; i < 5; ++i) euros += "\xe2\x82\xac";
    // Five euro signs of 3 bytes each make 15 bytes. Three characters are kept, which are 9 bytes,
    // and the note gives the size of the whole input.
    EXPECT_EQ(quoteForLog(euros, 3), "\"\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\"... (15 bytes)");

    // Exactly at the limit nothing is cut.
    EXPECT_EQ(quoteForLog("abc", 3), "\"abc\"");
    // An escaped byte is one character.
    EXPECT_EQ(quoteForLog("\n\n\n\n", 2), R"("\n\n"... (4 bytes))");
}

}  // namespace
}  // namespace hx
