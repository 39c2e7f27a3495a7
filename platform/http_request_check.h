#pragma once
// What HttpClient::post checks before a POST leaves, on every platform (the desktop's libcurl client and
// the browser's fetch() one share post() and differ only in how they send), so that a request refused on
// one is refused on the other, with the same words in the log:
// - at most HttpClient::kMaxInFlight requests wait for answers; a request beyond that is dropped;
// - the address is an absolute http:// or https:// address with a host, without spaces, control or
//   non-ASCII bytes (a NUL would cut it short on its way into the transfer, a line break could end the
//   request line);
// - the body holds at most HttpClient::kMaxBodyBytes bytes;
// - the one header has a name of token characters (letters, digits and !#$%&'*+-.^_`|~) and a value
//   without control bytes other than tab, so it can never become two headers.

#include <cstddef>
#include <string>
#include <string_view>

namespace hx {

struct HttpPostCheck {
    // Why the request is not sent ("request not sent: ..."), ready for the log; empty when it may go.
    std::string error;
    // Refused only because kMaxInFlight requests were already waiting (HttpResult::isDropped).
    bool dropped = false;

    bool refused() const { return !error.empty(); }
};

HttpPostCheck checkHttpPost(std::string_view url, std::size_t bodyBytes, std::string_view headerName,
                            std::string_view headerValue, std::size_t inFlight);

}  // namespace hx
