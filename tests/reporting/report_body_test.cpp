/*
 * Checks the JSON text built for a report, both as exact bytes and by parsing it back with an
 * independent JSON library. Tables cover whole bodies and single values; the remaining tests
 * combine hostile characters in one body and confirm that they survive or turn into question marks
 * as intended. Nothing is sent, so the builder is tested apart from network and engine.
 */
#include "reporting/report_body.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace hexheal;

namespace {

// The label only names the row in a failure message. Expected bodies are raw strings, so \n in
// them is a backslash and an n, while the same spelling in the fields is a real line break.
struct EventCase {
    const char* label;
    ReportFields fields;
    const char* expected;
};

// One row per event the game posts, with the exact bytes the service receives.
const EventCase kEvents[] = {
    {"VeryFirstTime",
     {"VeryFirstTime", "0f3a9c", "Android_IOS", "", "", "", "Hexheal 0.1.0"},
     R"({"EventName":"VeryFirstTime","ClientID":"0f3a9c","DeviceType":"Android_IOS","Info1":"","Info2":"","Info3":"","EEE":"Hexheal 0.1.0"})"},
    {"ERROR_mainMenu",
     {"ERROR_mainMenu", "0f3a9c", "Android_IOS", "", "menu broke", "at Menu()\n", "Hexheal 0.1.0"},
     R"({"EventName":"ERROR_mainMenu","ClientID":"0f3a9c","DeviceType":"Android_IOS","Info1":"","Info2":"menu broke","Info3":"at Menu()\n","EEE":"Hexheal 0.1.0"})"},
    {"ERROR",
     {"ERROR", "0f3a9c", "Android_IOS", "17", "grid broke", "at Grid()\n", "Hexheal 0.1.0"},
     R"({"EventName":"ERROR","ClientID":"0f3a9c","DeviceType":"Android_IOS","Info1":"17","Info2":"grid broke","Info3":"at Grid()\n","EEE":"Hexheal 0.1.0"})"},
    {"Hint Window Showen",
     {"Hint Window Showen", "0f3a9c", "Android_IOS", "23", "", "", "Hexheal 0.1.0"},
     R"({"EventName":"Hint Window Showen","ClientID":"0f3a9c","DeviceType":"Android_IOS","Info1":"23","Info2":"","Info3":"","EEE":"Hexheal 0.1.0"})"},
    {"Puzzle Won",
     {"Puzzle Won", "0f3a9c", "Android_IOS", "5", "3", "", "Hexheal 0.1.0"},
     R"({"EventName":"Puzzle Won","ClientID":"0f3a9c","DeviceType":"Android_IOS","Info1":"5","Info2":"3","Info3":"","EEE":"Hexheal 0.1.0"})"},
};

TEST(ReportBody, EachEventHasTheExactBytes) {
    for (const auto& c : kEvents) {
        EXPECT_EQ(buildReportBody(c.fields), c.expected) << c.label;
    }
}

// The values are std::string rather than const char* because one of them contains a zero byte,
// which would end a C string early.
struct EscapeCase {
    const char* label;
    std::string value;
    std::string escaped;
};

const EscapeCase kEscapes[] = {
    {"plain", "abc 123 /:{}", "abc 123 /:{}"},
    {"quotation mark", "say \"hi\"", "say \\\"hi\\\""},
    {"reverse solidus", "C:\\dir\\", "C:\\\\dir\\\\"},
    {"line breaks", "a\r\nb\n", "a\\r\\nb\\n"},
    {"tab, backspace, form feed", "\t\b\f", "\\t\\b\\f"},
    {"other controls", std::string("\x01\x1f", 2) + std::string(1, '\0'), "\\u0001\\u001f\\u0000"},
    {"delete is ASCII, kept", "\x7f", "\x7f"},
    {"two-byte character", "caf\xc3\xa9", "caf?"},
    {"three-byte character",
     "\xe2\x82\xac"
     "5",
     "?5"},
    {"four-byte character", "\xf0\x9f\x8c\xbf!", "?!"},
    {"stray continuation byte",
     "a\x80"
     "b",
     "a?b"},
    {"truncated sequence at the end", "a\xe2\x82", "a??"},
    {"overlong slash is not a slash", "\xc0\xaf", "??"},
};

TEST(ReportBody, ValuesAreEscapedThenReducedToAscii) {
    for (const auto& c : kEscapes) {
        // The value is appended without surrounding quotes, so starting from an empty string
        // leaves just the escaped text.
        std::string out;
        appendReportValue(out, c.value);
        EXPECT_EQ(out, c.escaped) << c.label;
    }
}

// Message and trace are pure ASCII, so nothing is replaced and parsing must give back exactly the
// same strings, control characters included.
TEST(ReportBody, StackTraceWithBreaksAndQuotesParsesBack) {
    const std::string message = "Tile \"Portal_3\" has no partner";
    const std::string trace = "GridCls::Build (at \"grid.cpp\":42)\r\n\tPuzzle::Start()\n\\\\server\\share\x02";
    const std::string body = buildReportBody({"ERROR", "id", "Android_IOS", "4", message, trace, "tag"});

    EXPECT_EQ(body.find_first_of("\r\n\t"), std::string::npos) << "a report is one line";
    auto doc = nlohmann::json::parse(body);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc.size(), 7u);
    EXPECT_EQ(doc["Info2"], message);
    EXPECT_EQ(doc["Info3"], trace);

    // Members come in the fixed order.
    std::vector<std::string> keys;
    for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
    // The order is checked in the text itself, since nlohmann::json sorts object keys by name and
    // the parsed document no longer shows it.
    std::size_t last = 0;
    for (const char* key : {"EventName", "ClientID", "DeviceType", "Info1", "Info2", "Info3", "EEE"}) {
        // Quotes inside a value are escaped, so this pattern can match only a real member name.
        std::size_t at = body.find(std::string("\"") + key + "\":");
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GE(at, last) << key;
        last = at;
    }
}

TEST(ReportBody, NonAsciiArrivesAsQuestionMarkAndBodyIsAscii) {
    // The c of "wächst" is written as \x63 because a plain c after \xa4 would be read as another
    // hex digit.
    const std::string body =
        buildReportBody({"ERROR", "id", "Android_IOS", "1", "Pflanze w\xc3\xa4\x63hst", "", "Hexheal \xe2\x84\xa2"});
    // The loop variable is unsigned on purpose: where char is signed, bytes above 0x7f would be
    // negative and pass the comparison.
    for (unsigned char c : body) EXPECT_LT(c, 0x80);
    auto doc = nlohmann::json::parse(body);
    // The two bytes of the umlaut, like the three of the sign in the tag, shrink to a single
    // question mark.
    EXPECT_EQ(doc["Info2"], "Pflanze w?chst");
    EXPECT_EQ(doc["EEE"], "Hexheal ?");
}

}  // namespace
