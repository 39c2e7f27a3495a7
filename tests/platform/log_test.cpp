/*
 * Exercises hx::Log through the receivers it delivers to. The tests register a lambda, log through
 * the static functions, remove the lambda and check what it gathered, covering delivery across
 * threads, stack traces, and removal from inside or during a call. The receivers capture test
 * locals by reference, so each must be removed before its test returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/log.h"

namespace {

TEST(Log, ReceiversGetMessagesFromEveryThreadWithAStackTrace) {
    std::mutex m;
    std::vector<hx::LogMessage> seen;
    auto id = hx::Log::addReceiver([&](const hx::LogMessage& msg) {
        // Guards the vector in case deliveries from different workers overlap.
        std::lock_guard lock(m);
        seen.push_back(msg);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) hx::Log::error("worker " + std::to_string(t));
        });
    for (auto& th : threads) th.join();
    hx::Log::warning("main");
    hx::Log::removeReceiver(id);
    hx::Log::info("after removal");

    // 4 workers x 50 errors + 1 warning = 201; the message sent after removal must not count.
    // Joining the workers before the warning is what makes "main" the last entry.
    ASSERT_EQ(seen.size(), 201u);
    EXPECT_EQ(seen.back().message, "main");
    EXPECT_EQ(seen.back().type, hx::LogType::Warning);
    EXPECT_EQ(seen.front().type, hx::LogType::Error);
    EXPECT_FALSE(seen.front().stackTrace.empty());
}

TEST(Log, StackTracesComeWithEverythingButPlainMessages) {
    std::vector<hx::LogMessage> seen;
    std::mutex m;
    hx::Log::ReceiverId id = hx::Log::addReceiver([&](const hx::LogMessage& msg) {
        std::lock_guard lock(m);
        seen.push_back(msg);
    });
    // The order here fixes the indices checked below: Log lands at 3, Exception at 4, and the two
    // plain messages follow at 5 and 6.
    for (hx::LogType t :
         {hx::LogType::Error, hx::LogType::Assert, hx::LogType::Warning, hx::LogType::Log, hx::LogType::Exception})
        hx::Log::write(t, "typed");
    hx::Log::info("plain");
    hx::Log::write(hx::LogType::Log, "plain with its own", "given trace");
    hx::Log::removeReceiver(id);
    ASSERT_EQ(seen.size(), 7u);
    for (int i : {0, 1, 2, 4}) EXPECT_FALSE(seen[i].stackTrace.empty()) << logTypeName(seen[i].type);
    EXPECT_EQ(seen[3].stackTrace, "");
    EXPECT_EQ(seen[5].stackTrace, "");
    EXPECT_EQ(seen[6].stackTrace, "given trace");
}

// The frames of a warning are named when a receiver first reads them; copies handed to other threads share
// that one naming, whichever thread gets there first.
TEST(Log, CopiesOfAStackReadOnSeveralThreadsShareOneNaming) {
    std::vector<hx::LogMessage> seen;
    auto id = hx::Log::addReceiver([&](const hx::LogMessage& msg) { seen.push_back(msg); });
    hx::Log::warning("kept for later");
    hx::Log::removeReceiver(id);
    ASSERT_EQ(seen.size(), 1u);
    // Copied before anything calls text(), so the readers race for the first naming.
    std::vector<hx::StackTrace> copies(4, seen[0].stackTrace);
    std::vector<const std::string*> texts(copies.size());
    std::vector<std::thread> readers;
    // Each reader writes only its own slot, so the vector needs no lock. Comparing addresses
    // afterwards proves one shared string, where equal text would not.
    for (std::size_t i = 0; i < copies.size(); ++i) readers.emplace_back([&, i] { texts[i] = &copies[i].text(); });
    for (auto& r : readers) r.join();
    ASSERT_FALSE(texts[0]->empty());
    EXPECT_NE(texts[0]->find('\n'), std::string::npos) << "one frame a line";
    for (const std::string* t : texts) EXPECT_EQ(t, texts[0]);
    EXPECT_EQ(&seen[0].stackTrace.text(), texts[0]);
}

TEST(Log, AReceiverThatLogsOrRemovesItselfDoesNotLoopOrDeadlock) {
    int calls = 0;
    // Declared before the lambda, which reads it by reference once addReceiver has returned and
    // filled it in.
    hx::Log::ReceiverId id = 0;
    id = hx::Log::addReceiver([&](const hx::LogMessage&) {
        ++calls;
        hx::Log::error("from inside a receiver");  // echoed, not delivered again
        hx::Log::removeReceiver(id);
    });
    hx::Log::info("one");
    hx::Log::info("two");
    EXPECT_EQ(calls, 1);
}

TEST(Log, RemovingAReceiverFromAnotherThreadWaitsForItsRunningCall) {
    std::atomic<bool> inside{false}, release{false}, finished{false};
    auto id = hx::Log::addReceiver([&](const hx::LogMessage&) {
        inside = true;
        while (!release) std::this_thread::yield();
        finished = true;
    });
    std::thread writer([] { hx::Log::info("slow"); });
    while (!inside) std::this_thread::yield();
    // Started only once the receiver is known to be running, so the removal meets a call in
    // progress.
    std::thread remover([&] {
        hx::Log::removeReceiver(id);
        EXPECT_TRUE(finished.load());  // removal returned only after the call ended
    });
    // Gives the remover time to reach removeReceiver while the call is still held; a removal that
    // didn't wait would then see finished still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Must come before the joins, since the writer cannot end until the receiver's loop does.
    release = true;
    writer.join();
    remover.join();
}

}  // namespace
