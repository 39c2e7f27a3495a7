/*
 * Checks parseJsonText on good input and on the exact wording of its errors. The first test reads
 * values back and tries the deepest nesting allowed; the table after it feeds one broken text per
 * case and compares the whole message. A change of wording, in this parser or in the general one
 * whose message it quotes, shows up here.
 */
#include "platform/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace hx {
namespace {

// Gives depth empty arrays inside each other: 3 gives "[[[]]]". The text is valid JSON for any
// depth from 1 up.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonText, ReadsWhatTheGeneralParserReads) {
    std::string error;
    auto doc = parseJsonText(R"({"a": {"k": 1}, "b": {"k": 2}, "k": [{"k": 3}, {"k": 4}]})", &error);
    // Stops the test here on failure, as the lines below dereference the result.
    ASSERT_TRUE(doc) << error;
    // The same key in sibling or nested objects is no duplicate.
    EXPECT_EQ((*doc)["b"]["k"], 2);
    EXPECT_EQ((*doc)["k"][1]["k"], 4);
    EXPECT_TRUE(parseJsonText(nested(kMaxJsonDepth), &error)) << error;
    EXPECT_TRUE(parseJsonText("// note\n{\"a\": 1}", &error, /*ignoreComments=*/true)) << error;
}

struct BadJson {
    const char* name;
    std::string text;
    std::string expected;  // the whole message
};

class JsonTextErrors : public ::testing::TestWithParam<BadJson> {};

TEST_P(JsonTextErrors, SayWhatIsWrongInOneQuotedLine) {
    std::string error;
    EXPECT_FALSE(parseJsonText(GetParam().text, &error));
    EXPECT_EQ(error, GetParam().expected);
}

// The limit is 64 levels: 65 arrays break it, and so does one object around 64 arrays, since both
// kinds count together. Columns start at 1, so the six characters of the truncated text put its
// end at column 7. In the broken UTF-8, \xc3 needs a continuation byte and the parser stops at the
// "(" in column 4. The names become test names and may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonTextErrors,
    ::testing::Values(
        BadJson{"DuplicateKey", R"({"a": 1, "b": 2, "a": 3})", R"(the key "a" appears twice in one object)"},
        BadJson{"DuplicateNestedKey", R"({"a": {"x\ny": 1, "x\ny": 2}})",
                R"(the key "x\ny" appears twice in one object)"},
        BadJson{"TooDeep", nested(kMaxJsonDepth + 1), "arrays and objects nest more than 64 levels deep"},
        BadJson{"TooDeepObjects", R"({"a": )" + nested(kMaxJsonDepth) + "}",
                "arrays and objects nest more than 64 levels deep"},
        BadJson{
            "Truncated", "{\"a\": ",
            R"(not valid JSON: "parse error at line 1, column 7: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal")"},
        BadJson{
            "BrokenUtf8", "[\"\xc3(\"]",
            R"(not valid JSON: "parse error at line 1, column 4: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"\xC3('")"},
        BadJson{
            "CommentsOnlyWhenAsked", "// note\n{}",
            R"(not valid JSON: "parse error at line 1, column 1: syntax error while parsing value - invalid literal; last read: '/'")"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace hx
