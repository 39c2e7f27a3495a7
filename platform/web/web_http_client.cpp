// The browser's HTTP client: the same interface as the desktop's, with each POST handed to the page's
// fetch(). Answers arrive between frames and are applied in poll(), so results still change only there.
// Each fetch is aborted at the request time limit (30 s unless set otherwise), and a request stopped so
// is a network error saying so, as on the desktop.

#include <emscripten.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/http_client.h"

namespace {

struct Answer {
    int id;
    long status;  // 0: no answer
    std::string text;
};
// The page's fetch() answers, by request id, until the next poll. Both belong to the page rather than to
// one engine's run: an answer can come back after the run that asked has ended, so ids are never reused
// on a page and an answer no client waits for is dropped.
std::vector<Answer> gAnswers;
int gNextRequestId = 1;

// clang-format off
EM_JS(void, hx_fetch_post, (int id, const char* url, const char* body, int bodyLength, const char* header, const char* value, double timeoutMs), {
    var headers = {};
    headers[UTF8ToString(header)] = UTF8ToString(value);
    var answered = false;
    var answer = function(status, text) {
        if (answered) return;
        answered = true;
        clearTimeout(timer);
        ccall('hexheal_http_answer', null, ['number', 'number', 'string'], [id, status, text]);
    };
    var abort = typeof AbortController === 'function' ? new AbortController() : null;
    var timer = setTimeout(function() {
        if (abort) abort.abort();
        answer(0, "Operation timed out after " + Math.round(timeoutMs) + " milliseconds");
    }, timeoutMs);
    try {
        fetch(UTF8ToString(url), {method: 'POST', headers: headers, body: UTF8ToString(body, bodyLength),
                                  signal: abort ? abort.signal : undefined})
            .then(function(r) { answer(r.status, "HTTP " + r.status + (r.statusText ? " " + r.statusText : "")); },
                  function(e) { answer(0, String((e && e.message) || e)); });
    } catch (e) {
        answer(0, String((e && e.message) || e));
    }
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void hexheal_http_answer(int id, double status, const char* text) {
    gAnswers.push_back({id, static_cast<long>(status), text ? text : ""});
}

namespace hx {

struct HttpClient::Impl {
    std::unordered_map<int, std::shared_ptr<HttpResult>> waiting;
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(kRequestTimeoutSeconds)};
};

HttpClient& HttpClient::instance() { return Engine::current().http(); }

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}
HttpClient::~HttpClient() = default;

std::size_t HttpClient::inFlight() const { return impl_->waiting.size(); }

void HttpClient::setRequestTimeout(std::chrono::milliseconds limit) {
    impl_->requestTimeout = std::max(limit, std::chrono::milliseconds(1));
}

std::chrono::milliseconds HttpClient::requestTimeout() const { return impl_->requestTimeout; }

void HttpClient::send(const std::string& url, std::string body, const std::string& headerName,
                      const std::string& headerValue, const std::shared_ptr<HttpResult>& result) {
    const int id = gNextRequestId++;
    impl_->waiting.emplace(id, result);
    hx_fetch_post(id, url.c_str(), body.c_str(), static_cast<int>(body.size()), headerName.c_str(), headerValue.c_str(),
                  static_cast<double>(impl_->requestTimeout.count()));
}

void HttpClient::poll() {
    if (gAnswers.empty()) return;
    std::vector<Answer> answers;
    answers.swap(gAnswers);
    for (auto& a : answers) {
        auto it = impl_->waiting.find(a.id);
        if (it == impl_->waiting.end()) continue;
        HttpResult& r = *it->second;
        r.done_ = true;
        if (a.status == 0) {
            r.networkError_ = true;
            r.error_ = a.text.empty() ? "the request got no answer" : a.text;
        } else {
            r.responseCode_ = a.status;
            if (a.status >= 400) {
                r.httpError_ = true;
                r.error_ = a.text;
            }
        }
        impl_->waiting.erase(it);
    }
}

}  // namespace hx
