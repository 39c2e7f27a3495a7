#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "loopback_http_server.h"
#include "platform/engine.h"

namespace {

using testing_http::ClosedPort;
using testing_http::LoopbackHttpServer;

// The client belongs to an engine (one run of the game): these tests share one.
class OneEngine : public ::testing::Environment {
public:
    // The engine is made and dropped here, not with the static object below, so it lives only
    // while the tests run.
    void SetUp() override { engine_ = std::make_unique<hx::Engine>(); }
    void TearDown() override { engine_.reset(); }

private:
    std::unique_ptr<hx::Engine> engine_;
};
// The variable exists to make the registration run before main. The framework owns the environment
// and deletes it.
const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new OneEngine);

// Polls the way the frame loop does until the result is in (or a generous bound passes).
bool pollUntilDone(const hx::HttpResult& r, std::chrono::seconds bound = std::chrono::seconds(10)) {
    // The steady clock does not jump when the system time is changed, so the bound holds.
    auto end = std::chrono::steady_clock::now() + bound;
    while (!r.isDone() && std::chrono::steady_clock::now() < end) {
        hx::HttpClient::instance().poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // False means the bound passed first; callers assert on it before reading the result.
    return r.isDone();
}

TEST(HttpClient, PostsRawBodyWithTheOneHeader) {
    LoopbackHttpServer server(200, "OK");
    const std::string body = "{\"a\":\"b\"}";
    auto r =
        hx::HttpClient::instance().post(server.baseUrl() + "/api/values", body, "Content-Type", "application/json");
    ASSERT_TRUE(pollUntilDone(*r));
    EXPECT_FALSE(r->isNetworkError());
    EXPECT_FALSE(r->isHttpError());
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->error(), "");

    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].target, "/api/values");
    EXPECT_EQ(reqs[0].body, body);
    // header gives a list of values, so comparing with a list of one also rules out the header
    // being sent twice.
    EXPECT_EQ(reqs[0].header("Content-Type"), std::vector<std::string>{"application/json"});
    EXPECT_TRUE(reqs[0].header("Expect").empty());
}

TEST(HttpClient, LargeBodyGoesOutWithoutWaitingForContinue) {
    LoopbackHttpServer server(200, "OK");
    // HTTP lets a client announce a large body with "Expect: 100-continue" and hold it back until
    // the server agrees. The 20000 bytes must arrive without that exchange.
    const std::string body(20000, 'x');
    auto r = hx::HttpClient::instance().post(server.baseUrl() + "/p", body, "Content-Type", "application/json");
    ASSERT_TRUE(pollUntilDone(*r));
    EXPECT_EQ(r->responseCode(), 200);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].body, body);
}

TEST(HttpClient, ErrorStatusIsAnHttpErrorWithTheStatusLine) {
    LoopbackHttpServer server(500, "Internal Server Error");
    auto r =
        hx::HttpClient::instance().post(server.baseUrl() + "/api/values", "{}", "Content-Type", "application/json");
    ASSERT_TRUE(pollUntilDone(*r));
    // An answer did arrive, so this is no network error; the two kinds of failure exclude each
    // other here and in the next test.
    EXPECT_FALSE(r->isNetworkError());
    EXPECT_TRUE(r->isHttpError());
    EXPECT_EQ(r->responseCode(), 500);
    EXPECT_EQ(r->error(), "HTTP/1.1 500 Internal Server Error");
}

// A huge answer is cut after the first few kilobytes, which are kept; the rest is never read (the
// server stops sending when the client closes), and the request counts as answered.
TEST(HttpClient, AnAnswerIsKeptToItsFirstKilobytesAndTheRestNeverRead) {
    LoopbackHttpServer server(200, "OK");
    const std::size_t huge = std::size_t{1} << 30;
    server.answerWith(huge);
    auto r = hx::HttpClient::instance().post(server.baseUrl() + "/p", "{}", "Content-Type", "application/json");
    ASSERT_TRUE(pollUntilDone(*r));
    EXPECT_FALSE(r->isNetworkError()) << r->error();
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_TRUE(r->isAnswerCut());
    EXPECT_EQ(r->answer(), std::string(hx::HttpClient::kMaxAnswerBytes, 'a'));
    // What went out before the client closed is what the socket buffers hold, far below the answer.
    EXPECT_LT(server.answerBytesSent(), huge / 16);

    // An answer under the limit is kept whole.
    LoopbackHttpServer small(200, "OK");
    auto s = hx::HttpClient::instance().post(small.baseUrl() + "/p", "{}", "Content-Type", "application/json");
    ASSERT_TRUE(pollUntilDone(*s));
    EXPECT_EQ(s->answer(), "hello");
    EXPECT_FALSE(s->isAnswerCut());
}

TEST(HttpClient, NothingListeningIsANetworkError) {
    ClosedPort closed;
    auto r =
        hx::HttpClient::instance().post(closed.baseUrl() + "/api/values", "{}", "Content-Type", "application/json");
    ASSERT_TRUE(pollUntilDone(*r));
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_FALSE(r->isHttpError());
    // No answer means no status, so the code stays 0 and the reason is found in the error text.
    EXPECT_EQ(r->responseCode(), 0);
    EXPECT_FALSE(r->error().empty());
    // A failed request gives its slot back.
    EXPECT_EQ(hx::HttpClient::instance().inFlight(), 0u);
}

TEST(HttpClient, SeveralInFlightAllComplete) {
    LoopbackHttpServer server(201, "Created");
    std::vector<std::shared_ptr<const hx::HttpResult>> results;
    for (int i = 0; i < 5; ++i) {
        results.push_back(hx::HttpClient::instance().post(server.baseUrl() + "/api/values",
                                                          "{\"n\":\"" + std::to_string(i) + "\"}", "Content-Type",
                                                          "application/json"));
    }
    // poll serves all requests, so waiting for the first may finish others too, and their turn in
    // this loop then passes at once.
    for (auto& r : results) {
        ASSERT_TRUE(pollUntilDone(*r));
        EXPECT_EQ(r->responseCode(), 201);
    }
    EXPECT_EQ(server.requestCount(), 5u);
    EXPECT_EQ(hx::HttpClient::instance().inFlight(), 0u);
}

TEST(HttpClient, UnansweredRequestsNeverHoldUpPollAndAreBounded) {
    // With status 0 the server takes requests and never answers them.
    LoopbackHttpServer silent(0);
    auto& client = hx::HttpClient::instance();
    std::vector<std::shared_ptr<const hx::HttpResult>> waiting;
    for (std::size_t i = 0; i < hx::HttpClient::kMaxInFlight; ++i) {
        waiting.push_back(client.post(silent.baseUrl() + "/api/values", "{}", "Content-Type", "application/json"));
    }
    // Let every request reach the server; poll must keep returning while no answer comes.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop gets on only if poll returns while answers are outstanding; a blocking poll would
    // hang here.
    while (silent.requestCount() < hx::HttpClient::kMaxInFlight && std::chrono::steady_clock::now() < end) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(silent.requestCount(), hx::HttpClient::kMaxInFlight);
    for (auto& r : waiting) EXPECT_FALSE(r->isDone());

    // All slots are taken, so this one is finished when post returns, with no poll, and the number
    // in flight does not change.
    auto refused = client.post(silent.baseUrl() + "/api/values", "{}", "Content-Type", "application/json");
    EXPECT_TRUE(refused->isDone());
    EXPECT_TRUE(refused->isNetworkError());
    EXPECT_NE(refused->error().find("already waiting"), std::string::npos) << refused->error();
    EXPECT_EQ(client.inFlight(), hx::HttpClient::kMaxInFlight);
}

// A server that accepts and never answers holds a slot only until the request's time limit.
TEST(HttpClient, UnansweredRequestsEndAtTheTimeLimitAndFreeTheirSlots) {
    auto& client = hx::HttpClient::instance();
    EXPECT_EQ(client.requestTimeout(), std::chrono::seconds(hx::HttpClient::kRequestTimeoutSeconds));
    LoopbackHttpServer silent(0);
    // Earlier cases may have left requests waiting on servers of their own; this case needs every slot.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (client.inFlight() > 0 && std::chrono::steady_clock::now() < end) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(client.inFlight(), 0u);

    // Shortens the wait to 300 ms for the requests posted below, so the test need not sit out the
    // normal limit.
    client.setRequestTimeout(std::chrono::milliseconds(300));
    std::vector<std::shared_ptr<const hx::HttpResult>> waiting;
    for (std::size_t i = 0; i < hx::HttpClient::kMaxInFlight; ++i) {
        waiting.push_back(client.post(silent.baseUrl() + "/api/values", "{}", "Content-Type", "application/json"));
    }
    // One request more than there are slots. isDropped marks a request refused for want of a slot,
    // as opposed to one that went out and failed.
    auto full = client.post(silent.baseUrl() + "/api/values", "{}", "Content-Type", "application/json");
    EXPECT_TRUE(full->isDropped());
    EXPECT_TRUE(full->isNetworkError());
    for (auto& r : waiting) {
        ASSERT_TRUE(pollUntilDone(*r));
        EXPECT_TRUE(r->isNetworkError());
        // A timeout counts as a network error but not as dropped, because the request was really
        // sent.
        EXPECT_FALSE(r->isDropped());
        EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
    }
    EXPECT_EQ(client.inFlight(), 0u);
    EXPECT_EQ(silent.requestCount(), hx::HttpClient::kMaxInFlight) << "every request had reached the server";

    // The slots are free again: the next request goes out.
    auto next = client.post(silent.baseUrl() + "/api/values", "{}", "Content-Type", "application/json");
    EXPECT_FALSE(next->isDropped());
    // This request times out as well, since the server is still silent; what matters is that it
    // got a slot.
    ASSERT_TRUE(pollUntilDone(*next));
    // The client is shared, so the normal limit is put back for the tests that follow.
    client.setRequestTimeout(std::chrono::seconds(hx::HttpClient::kRequestTimeoutSeconds));
}

TEST(HttpClient, HeaderWithLineBreakIsRefused) {
    auto r =
        hx::HttpClient::instance().post("http://127.0.0.1:1/x", "{}", "Content-Type", "application/json\r\nX-Evil: 1");
    EXPECT_TRUE(r->isDone());
    EXPECT_TRUE(r->isNetworkError());
}

// The client runs the shared check before anything leaves (its cases are in the check's own table).
TEST(HttpClient, RequestTheCheckRefusesEndsAtOnceUnsent) {
    LoopbackHttpServer server(200);
    auto& client = hx::HttpClient::instance();
    // Compared with the count taken here and not with zero, because earlier tests use the same
    // client.
    const std::size_t before = client.inFlight();
    auto r = client.post("file:///etc/passwd", "{}", "Content-Type", "application/json");
    EXPECT_TRUE(r->isDone());
    EXPECT_TRUE(r->isNetworkError());
    // Not dropped: the request was refused for its content, not because the slots were full.
    EXPECT_FALSE(r->isDropped());
    EXPECT_NE(r->error().find("is not an http:// or https:// address"), std::string::npos) << r->error();
    // One byte over the limit and otherwise acceptable, so the size alone decides.
    auto big = client.post(server.baseUrl() + "/api/values", std::string(hx::HttpClient::kMaxBodyBytes + 1, 'x'),
                           "Content-Type", "application/json");
    EXPECT_TRUE(big->isDone());
    EXPECT_NE(big->error().find("over the limit"), std::string::npos) << big->error();
    EXPECT_EQ(client.inFlight(), before);
    // A request that may go, after them, is the only one the server ever sees.
    auto fine = client.post(server.baseUrl() + "/api/values", "{}", "Content-Type", "application/json");
    ASSERT_TRUE(pollUntilDone(*fine));
    EXPECT_EQ(fine->responseCode(), 200);
    // The oversized request was aimed at this same server, so a count of 1 after a completed
    // request shows that it never arrived.
    EXPECT_EQ(server.requestCount(), 1u);
}

}  // namespace
