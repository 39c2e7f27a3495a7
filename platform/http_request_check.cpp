/*
 * Decides whether a POST may leave, then either starts it or ends its result on the spot. post()
 * makes the shared result first and passes the current in-flight count to checkHttpPost(). A
 * refusal goes through failUnsent(), so the caller receives a result that is already done;
 * otherwise send() gets the same object to fill in later. The checks read nothing but their
 * arguments and constants, and the first one that fails supplies the whole message, so their order
 * decides what the log says.
 */
#include "platform/http_request_check.h"

#include <memory>
#include <utility>

#include "platform/http_client.h"
#include "platform/log_quote.h"

namespace hx {

namespace {

bool startsWithNoCase(std::string_view s, std::string_view lowerPrefix) {
    if (s.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerPrefix[i]) return false;
    }
    return true;
}

// Empty when `url` is an address the clients send to, else what is wrong with it.
std::string addressProblem(std::string_view url) {
    std::string_view rest;
    if (startsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else if (startsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else {
        return "is not an http:// or https:// address";
    }
    // The scan covers the whole address, path and query included, not just the host.
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return "holds a space, a control or a non-ASCII byte";
    }
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.empty() || authority.front() == ':') return "has no host";
    return {};
}

bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isHeaderName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!isTokenChar(c)) return false;
    return true;
}

bool isHeaderValue(std::string_view value) {
    for (char c : value) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below 0x20;
        // the cast lets UTF-8 text through.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F) return false;
    }
    return true;
}

}  // namespace

HttpPostCheck checkHttpPost(std::string_view url, std::size_t bodyBytes, std::string_view headerName,
                            std::string_view headerValue, std::size_t inFlight) {
    HttpPostCheck check;
    // The count excludes the request being checked, so with 64 waiting the 65th is refused.
    if (inFlight >= HttpClient::kMaxInFlight) {
        check.dropped = true;
        check.error = "request not sent: " + std::to_string(HttpClient::kMaxInFlight) +
                      " requests are already waiting for an answer";
    } else if (!isHeaderName(headerName) || !isHeaderValue(headerValue)) {
        check.error = "request not sent: malformed header " + quoteForLog(headerName);
    } else if (std::string problem = addressProblem(url); !problem.empty()) {
        check.error = "request not sent: the address " + quoteForLog(url) + " " + problem;
    } else if (bodyBytes > HttpClient::kMaxBodyBytes) {
        check.error = "request not sent: the body of " + std::to_string(bodyBytes) + " bytes is over the limit of " +
                      std::to_string(HttpClient::kMaxBodyBytes);
    }
    return check;
}

// Every platform's post: the shared check, then the platform's own sending.
std::shared_ptr<const HttpResult> HttpClient::post(const std::string& url, std::string body,
                                                   const std::string& headerName, const std::string& headerValue) {
    auto result = std::make_shared<HttpResult>();
    if (HttpPostCheck check = checkHttpPost(url, body.size(), headerName, headerValue, inFlight()); check.refused()) {
        failUnsent(*result, std::move(check.error), check.dropped);
    } else {
        send(url, std::move(body), headerName, headerValue, result);
    }
    return result;
}

// responseCode_ keeps its initial 0, as after other network errors.
void HttpClient::failUnsent(HttpResult& result, std::string why, bool dropped) {
    result.done_ = true;
    result.networkError_ = true;
    result.dropped_ = dropped;
    result.error_ = std::move(why);
}

}  // namespace hx
