/*
 * Runs checkHttpPost over a table of requests and compares each verdict with its row. A row holds
 * the five arguments of the call and the outcome expected from it: a piece of the refusal's text,
 * or none, and whether the request counts as dropped. Requests that may go come first, many of
 * them at the edge of a rule, and the refused ones follow. One loop then judges all rows alike.
 * The call takes only plain values, so no client, server or body has to be set up.
 */
#include "platform/http_request_check.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/http_client.h"

namespace {

using hx::HttpClient;

struct Case {
    const char* what;
    // A std::string, like the header fields, because some rows carry a NUL inside the text. A
    // const char* would end there and the row would test a shorter, valid string.
    std::string url;
    // Only the size is passed, so the rows around the limit need no megabyte of data.
    std::size_t bodyBytes;
    std::string headerName;
    std::string headerValue;
    // Requests already waiting. The limit is 64, so 63 still lets one go, while 64 and 69 are
    // refused.
    std::size_t inFlight;
    // Empty: the request may go; else a piece of the refusal's text.
    const char* refusal;
    // True just for refusals caused by full slots. A malformed header, a bad address or an
    // oversized body is refused without counting as dropped.
    bool dropped;
};

// A valid address for the rows that test something else, so that a refusal there cannot come from
// the address.
const std::string kUrl = "http://127.0.0.1:8080/api/values";

TEST(HttpPostCheck, RefusesWhatNoClientMaySendAndNothingElse) {
    using namespace std::string_literals;
    // Apart from the last row, a refused request is bad in one argument only, so the expected text
    // shows which rule answered. The last one is bad in several, which fixes the order of the
    // checks.
    const Case cases[] = {
        {"a report", kUrl, 120, "Content-Type", "application/json", 0, "", false},
        {"https, host name, port", "https://reports.example.org:8443/api/values", 120, "Content-Type",
         "application/json", 0, "", false},
        {"scheme in capitals", "HTTPS://Reports.Example.org/api/values", 0, "Content-Type", "application/json", 0, "",
         false},
        {"bracketed IPv6 host", "http://[::1]:9000/api/values", 0, "Content-Type", "application/json", 0, "", false},
        {"user before the host", "http://me@example.org/api/values", 0, "Content-Type", "application/json", 0, "",
         false},
        {"a tab in the value", kUrl, 0, "X-Note", "a\tb", 0, "", false},
        {"empty body, empty value", kUrl, 0, "X-Empty", "", 0, "", false},
        {"body at the limit", kUrl, HttpClient::kMaxBodyBytes, "Content-Type", "application/json", 0, "", false},
        {"one slot left", kUrl, 2, "Content-Type", "application/json", HttpClient::kMaxInFlight - 1, "", false},

        {"every slot taken", kUrl, 2, "Content-Type", "application/json", HttpClient::kMaxInFlight,
         "64 requests are already waiting", true},
        {"more than every slot", kUrl, 2, "Content-Type", "application/json", HttpClient::kMaxInFlight + 5,
         "already waiting", true},
        {"line break in the value", kUrl, 2, "Content-Type", "application/json\r\nX-Evil: 1", 0,
         "malformed header \"Content-Type\"", false},
        {"bare line feed in the value", kUrl, 2, "Content-Type", "a\nb", 0, "malformed header", false},
        {"NUL in the value", kUrl, 2, "Content-Type", "application/json\0x"s, 0, "malformed header", false},
        {"DEL in the value", kUrl, 2, "Content-Type", "a\x7f", 0, "malformed header", false},
        {"empty name", kUrl, 2, "", "application/json", 0, "malformed header \"\"", false},
        {"line break in the name", kUrl, 2, "X-A\r\nX-B", "1", 0, "malformed header \"X-A\\r\\nX-B\"", false},
        {"colon in the name", kUrl, 2, "Content-Type: text/plain\tX", "1", 0, "malformed header", false},
        {"space in the name", kUrl, 2, "Content Type", "1", 0, "malformed header", false},
        {"no scheme", "127.0.0.1:8080/api/values", 2, "Content-Type", "application/json", 0,
         "is not an http:// or https:// address", false},
        {"a path only", "/api/values", 2, "Content-Type", "application/json", 0, "is not an http://", false},
        {"another scheme", "file:///etc/passwd", 2, "Content-Type", "application/json", 0, "is not an http://", false},
        {"empty address", "", 2, "Content-Type", "application/json", 0, "the address \"\" is not an http://", false},
        {"no host", "http:///api/values", 2, "Content-Type", "application/json", 0, "has no host", false},
        {"only a port", "http://:8080/api/values", 2, "Content-Type", "application/json", 0, "has no host", false},
        {"only a user", "https://me@/api/values", 2, "Content-Type", "application/json", 0, "has no host", false},
        {"space in the address", "http://example.org/api values", 2, "Content-Type", "application/json", 0,
         "a space, a control or a non-ASCII byte", false},
        {"line break in the address", "http://example.org/api\r\nHost: x", 2, "Content-Type", "application/json", 0,
         "a space, a control", false},
        {"NUL in the address", "http://example.org\0.evil/api"s, 2, "Content-Type", "application/json", 0,
         "a space, a control", false},
        {"non-ASCII in the address", "http://exämple.org/api", 2, "Content-Type", "application/json", 0,
         "non-ASCII byte", false},
        {"body over the limit", kUrl, HttpClient::kMaxBodyBytes + 1, "Content-Type", "application/json", 0,
         "the body of 1048577 bytes is over the limit of 1048576", false},
        // The slots are checked first: a full client drops whatever comes, as the reporting client counts it.
        {"full, and a bad header", "file:///x", 2, "", "", HttpClient::kMaxInFlight, "already waiting", true},
    };
    for (const Case& c : cases) {
        // Names the row in a failure's output, since all rows fail on the same few lines.
        SCOPED_TRACE(c.what);
        const hx::HttpPostCheck check = hx::checkHttpPost(c.url, c.bodyBytes, c.headerName, c.headerValue, c.inFlight);
        const std::string refusal = c.refusal;
        EXPECT_EQ(check.refused(), !refusal.empty()) << check.error;
        EXPECT_EQ(check.dropped, c.dropped);
        if (!refusal.empty()) {
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for the prefix.
            EXPECT_EQ(check.error.rfind("request not sent: ", 0), 0u) << check.error;
            EXPECT_NE(check.error.find(refusal), std::string::npos) << check.error;
            // The NUL is appended to a std::string because inside a plain literal it would end the
            // set of characters early. Line breaks taken from the request must arrive escaped, as
            // the row with a break in the header name spells out.
            EXPECT_EQ(check.error.find_first_of("\r\n"s + '\0'), std::string::npos) << "one log line";
        }
    }
}

}  // namespace
