#pragma once
// HTTP requests that never hold up the frame.
//
// A POST is handed to the client and returns at once with a shared result that fills in later. The
// transfers advance only inside poll(), which does whatever network work is ready and returns without
// waiting; the frame loop calls it once a frame, and code that waits for a result may call it as well.
// Everything here belongs to the main thread.
//
// Bounds: a connection must be made within kConnectTimeoutSeconds, and the whole request (connecting,
// sending, waiting for and reading the answer) must end within the request time limit,
// kRequestTimeoutSeconds unless set otherwise; a request past it ends as a network error and frees its
// slot, so a server that accepts and never answers cannot hold slots for good. At most kMaxInFlight
// run at once; a request beyond that is dropped: it fails at once, unsent, with a network error.
// Before that, every post is checked the same way on every platform (platform/http_request_check.h): a
// request with a bad address, a malformed header or a body over kMaxBodyBytes fails at once, unsent,
// with a network error saying why.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace hx {

class HttpResult {
public:
    bool isDone() const { return done_; }
    // The request did not get an answer: no connection, a broken transfer, or refused before sending.
    bool isNetworkError() const { return networkError_; }
    // An answer came with a status of 400 or above.
    bool isHttpError() const { return httpError_; }
    // The answer's status code; 0 while not done and after a network error.
    long responseCode() const { return responseCode_; }
    // Empty after a success; otherwise what went wrong, e.g. "HTTP/1.1 500 Internal Server Error".
    const std::string& error() const { return error_; }
    // Never sent because kMaxInFlight requests were already waiting (also a network error).
    bool isDropped() const { return dropped_; }
    // The first bytes of the answer's body, at most HttpClient::kMaxAnswerBytes; a longer answer ends the
    // transfer there (the rest is never read) and sets isAnswerCut().
    const std::string& answer() const { return answer_; }
    bool isAnswerCut() const { return answerCut_; }

private:
    friend class HttpClient;
    bool done_ = false;
    bool networkError_ = false;
    bool httpError_ = false;
    bool dropped_ = false;
    bool answerCut_ = false;
    long responseCode_ = 0;
    std::string answer_;
    std::string error_;
};

class HttpClient {
public:
    static constexpr long kConnectTimeoutSeconds = 30;
    static constexpr long kRequestTimeoutSeconds = 30;
    static constexpr std::size_t kMaxInFlight = 64;
    // Far above any report (a few kilobytes): a larger body is a caller's fault and is not sent.
    static constexpr std::size_t kMaxBodyBytes = 1 << 20;
    // Of an answer, only this much is kept (reports need the status; a few kilobytes of the body say
    // why a server refused one). A larger answer is cut there and the rest never read.
    static constexpr std::size_t kMaxAnswerBytes = 4096;

    // The current engine's client (made on first use; the engine advances its transfers every frame).
    static HttpClient& instance();

    // Starts a POST of `body` as it is, with one request header. Of the answer's body only the first
    // kMaxAnswerBytes are read.
    std::shared_ptr<const HttpResult> post(const std::string& url, std::string body, const std::string& headerName,
                                           const std::string& headerValue);

    // Advances every transfer without blocking and completes the results of those that ended.
    void poll();

    std::size_t inFlight() const;

    // The time limit of each request started from now on (tests use a short one).
    void setRequestTimeout(std::chrono::milliseconds limit);
    std::chrono::milliseconds requestTimeout() const;

    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    friend class Engine;
    HttpClient();
    // The platform's part of post(), for a request that passed the shared check: hands it to the network
    // (libcurl on the desktop, fetch() in the browser); `result` fills in later.
    void send(const std::string& url, std::string body, const std::string& headerName, const std::string& headerValue,
              const std::shared_ptr<HttpResult>& result);
    // Ends `result` at once as a network error that was never sent.
    static void failUnsent(HttpResult& result, std::string why, bool dropped = false);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hx
