/*
 * Posts HTTP requests through one libcurl multi handle on the calling thread. send packs a request
 * into a Transfer, hands its easy handle to curl and records both in the transfers map. poll lets
 * curl move the bytes, then passes each ended transfer to finish, which fills the shared
 * HttpResult and has release free the curl objects. The callbacks run inside curl_multi_perform
 * and find their request through the Transfer pointer given as user data.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "platform/engine.h"

namespace hx {

namespace {

// Curl keeps raw pointers to this object, its body and its error buffer, so it stays at one heap
// address until release deletes it.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    std::string statusLine;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::shared_ptr<HttpResult> result;
};

// Keeps the last status line ("HTTP/1.1 500 Internal Server Error") for the error text.
size_t readHeaderLine(char* data, size_t size, size_t count, void* user) {
    const size_t n = size * count;
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        static_cast<Transfer*>(user)->statusLine = std::move(line);
    }
    // Curl aborts the transfer when a header callback returns anything but the byte count it was
    // given.
    return n;
}

// Requests to this machine never go through a proxy, whatever the environment says for other hosts.
std::string noProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    const char* env = std::getenv("no_proxy");
    if (!env || !*env) env = std::getenv("NO_PROXY");
    if (env && *env) list = std::string(env) + "," + list;
    return list;
}

}  // namespace

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    // Owns the transfers still under way, keyed by easy handle because that is what curl's
    // completion messages name.
    std::unordered_map<CURL*, Transfer*> transfers;
    std::string noProxy = noProxyList();
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(kRequestTimeoutSeconds)};

    // Keeps the first kMaxAnswerBytes of the answer; past them the transfer ends (a short count stops it).
    static size_t keepAnswerStart(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string& kept = t->result->answer_;
        // The kept text stays within the limit, so this cannot wrap. With 4000 bytes kept and 200
        // arriving, room is 96: those are appended, and the 0 returned below makes curl end with
        // CURLE_WRITE_ERROR. An answer of exactly 4096 bytes is not cut.
        const size_t room = HttpClient::kMaxAnswerBytes - kept.size();
        kept.append(data, std::min(n, room));
        if (n > room) {
            t->result->answerCut_ = true;
            return 0;
        }
        return n;
    }

    void finish(Transfer* t, CURLcode code) {
        auto& r = *t->result;
        r.done_ = true;
        // An answer cut at its limit is an answer all the same: the request got its status.
        if (code == CURLE_WRITE_ERROR && r.answerCut_) code = CURLE_OK;
        if (code != CURLE_OK) {
            r.networkError_ = true;
            r.error_ = t->errorBuffer[0] ? std::string(t->errorBuffer) : std::string(curl_easy_strerror(code));
        } else {
            long status = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
            r.responseCode_ = status;
            if (status >= 400) {
                r.httpError_ = true;
                r.error_ = t->statusLine.empty() ? "HTTP error " + std::to_string(status) : t->statusLine;
            }
        }
        // Must come last: it deletes t, which may hold the last reference to the result that r
        // refers to.
        release(t);
    }

    // The easy handle leaves the multi handle before it is cleaned up, and the header list is
    // freed after the handle that points to it.
    void release(Transfer* t) {
        transfers.erase(t->easy);
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        curl_slist_free_all(t->headers);
        delete t;
    }
};

HttpClient& HttpClient::instance() { return Engine::current().http(); }

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    impl_->multi = curl_multi_init();
}

// Each release erases its own map entry, so the loop ends; the results of unfinished requests stay
// not done.
HttpClient::~HttpClient() {
    while (!impl_->transfers.empty()) impl_->release(impl_->transfers.begin()->second);
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
    curl_global_cleanup();
}

std::size_t HttpClient::inFlight() const { return impl_->transfers.size(); }

void HttpClient::setRequestTimeout(std::chrono::milliseconds limit) {
    // Curl takes a timeout of zero as no limit, so the limit is at least 1 ms.
    impl_->requestTimeout = std::max(limit, std::chrono::milliseconds(1));
}

std::chrono::milliseconds HttpClient::requestTimeout() const { return impl_->requestTimeout; }

void HttpClient::send(const std::string& url, std::string body, const std::string& headerName,
                      const std::string& headerValue, const std::shared_ptr<HttpResult>& result) {
    if (!impl_->multi) return failUnsent(*result, "the HTTP client could not start");
    CURL* easy = curl_easy_init();
    if (!easy) return failUnsent(*result, "request not sent: out of HTTP handles");

    auto* t = new Transfer;
    t->easy = easy;
    t->result = result;
    t->body = std::move(body);
    t->headers = curl_slist_append(nullptr, (headerName + ": " + headerValue).c_str());
    // A body above 1 KiB would otherwise wait for a "100 Continue" that many servers never send.
    t->headers = curl_slist_append(t->headers, "Expect:");

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // Curl does not copy the body here, so the Transfer has to hold it; the explicit size lets it
    // contain NUL bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::keepAnswerStart);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &readHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(impl_->requestTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_NOPROXY, impl_->noProxy.c_str());
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);

    // A refused handle is not yet in the map or the multi handle, so its parts are freed here
    // without release.
    if (CURLMcode mc = curl_multi_add_handle(impl_->multi, easy); mc != CURLM_OK) {
        curl_easy_cleanup(easy);
        curl_slist_free_all(t->headers);
        delete t;
        return failUnsent(*result, std::string("request not sent: ") + curl_multi_strerror(mc));
    }
    impl_->transfers.emplace(easy, t);
    // Start the connection now, so the request is on its way even if nobody polls again this frame.
    poll();
}

void HttpClient::poll() {
    if (!impl_->multi || impl_->transfers.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = impl_->transfers.find(msg->easy_handle);
        // finish removes the handle, which invalidates msg, so the result code is passed by value
        // and msg is not touched afterwards.
        if (it != impl_->transfers.end()) impl_->finish(it->second, msg->data.result);
    }
}

}  // namespace hx
