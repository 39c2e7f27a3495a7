// The network stack is opened by the first request, not at start-up: a headless run of a puzzle with
// reports off never maps libcurl into the process; the first POST does, and it goes out.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "gameplay/headless_run.h"
#include "gameplay/puzzle_file.h"
#include "loopback_http_server.h"
#include "platform/engine.h"
#include "platform/http_client.h"
#include "platform/log.h"

namespace {

bool libcurlMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libcurl") != std::string::npos) return true;
    return false;
}

TEST(NetworkLoading, OnlyTheFirstRequestOpensLibcurl) {
    ASSERT_FALSE(libcurlMapped()) << "nothing at start-up";

    std::string error;
    auto puzzle = hexheal::parsePuzzleFile(R"({"number": 1, "world": "1", "brushCount": 1, "rows": ["G N _"]})",
                                           "inline.json", &error);
    ASSERT_TRUE(puzzle) << error;
    hexheal::HeadlessRunOptions o;
    o.puzzle = std::make_shared<const hexheal::PuzzleFile>(std::move(*puzzle));
    o.maxFrames = 120;
    hexheal::runPuzzleHeadless(o);
    EXPECT_FALSE(libcurlMapped()) << "a headless run with reports off";

    hx::Engine engine;  // the HTTP client belongs to a run
    testing_http::LoopbackHttpServer server(200, "OK");
    auto r =
        hx::HttpClient::instance().post(server.baseUrl() + "/api/values", "{}", "Content-Type", "application/json");
    EXPECT_TRUE(libcurlMapped());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r->isDone() && std::chrono::steady_clock::now() < end) {
        hx::HttpClient::instance().poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
