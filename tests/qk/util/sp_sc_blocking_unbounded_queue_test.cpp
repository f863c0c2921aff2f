#include "qk/util/sp_sc_blocking_unbounded_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using qk::SpScBlockingUnboundedQueue;

namespace {

void* token(uintptr_t n) {
    return reinterpret_cast<void*>(n);
}

// How often the calling thread has gone to sleep of its own accord.
long voluntarySwitches() {
    std::ifstream status("/proc/thread-self/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

} // namespace

TEST(SpScBlockingUnboundedQueue, ItemsComeOutInPushOrder) {
    SpScBlockingUnboundedQueue queue;
    int a = 0, b = 0, c = 0;
    queue.push(&a);
    queue.push(&b);
    queue.push(&c);
    EXPECT_EQ(queue.pop(0), &a);
    EXPECT_EQ(queue.pop(-1), &b);
    EXPECT_EQ(queue.pop(10), &c);
    EXPECT_EQ(queue.pop(0), nullptr);
}

TEST(SpScBlockingUnboundedQueue, EmptyQueueGivesNullAfterTheTimeOut) {
    SpScBlockingUnboundedQueue queue;
    EXPECT_EQ(queue.pop(0), nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queue.pop(20), nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

// An idle event loop waits in timed pops: each must sleep through once, not
// wake up over and over to look.
TEST(SpScBlockingUnboundedQueue, ATimedPopSleepsUntilItsTimeOutWithoutWakingToLook) {
    SpScBlockingUnboundedQueue queue;
    const long before = voluntarySwitches();
    ASSERT_GE(before, 0);
    EXPECT_EQ(queue.pop(100), nullptr);
    EXPECT_LE(voluntarySwitches() - before, 5);
}

TEST(SpScBlockingUnboundedQueue, InterleavedPushesAndPopsKeepTheCount) {
    SpScBlockingUnboundedQueue queue;
    for (uintptr_t round = 1; round <= 100; ++round) {
        queue.push(token(round));
        queue.push(token(round + 1000));
        EXPECT_EQ(queue.pop(0), token(round));
        EXPECT_EQ(queue.pop(0), token(round + 1000));
    }
    EXPECT_EQ(queue.pop(0), nullptr);
    queue.push(token(5));  // left in the queue: the destructor frees its node
}

TEST(SpScBlockingUnboundedQueueConcurrent, ConsumerReceivesEveryItemInOrder) {
    constexpr uintptr_t kItems = 200000;
    SpScBlockingUnboundedQueue queue;
    std::thread producer([&] {
        for (uintptr_t i = 1; i <= kItems; ++i) queue.push(token(i));
    });
    uintptr_t expected = 1;
    bool inOrder = true;
    while (expected <= kItems) {
        void* value = queue.pop(-1);
        if (value != token(expected)) inOrder = false;
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(queue.pop(0), nullptr);
}

TEST(SpScBlockingUnboundedQueueConcurrent, BlockedAndTimedConsumersWakeOnPush) {
    SpScBlockingUnboundedQueue queue;
    std::atomic<int> stage{0};
    std::thread consumer([&] {
        stage.store(1);
        void* first = queue.pop(-1);     // blocks until the producer pushes
        void* second = queue.pop(60000); // a long time-out returns as soon as an item arrives
        void* third = nullptr;
        while (third == nullptr) third = queue.pop(1);
        EXPECT_EQ(first, token(1));
        EXPECT_EQ(second, token(2));
        EXPECT_EQ(third, token(3));
    });
    while (stage.load() == 0) std::this_thread::yield();
    for (uintptr_t i = 1; i <= 3; ++i) queue.push(token(i));
    consumer.join();
}

TEST(SpScBlockingUnboundedQueueConcurrent, PayloadWrittenBeforePushIsVisibleAfterPop) {
    struct Message {
        int payload[8];
    };
    constexpr int kMessages = 20000;
    SpScBlockingUnboundedQueue queue;
    std::thread producer([&] {
        for (int i = 0; i < kMessages; ++i) {
            auto* m = new Message;
            for (int& p : m->payload) p = i;
            queue.push(m);
        }
    });
    int bad = 0;
    for (int i = 0; i < kMessages; ++i) {
        auto* m = static_cast<Message*>(queue.pop(-1));
        for (int p : m->payload) bad += p != i;
        delete m;
    }
    producer.join();
    EXPECT_EQ(bad, 0);
}

TEST(SpScBlockingUnboundedQueue, LargeBacklogsDrainInOrderRepeatedly) {
    SpScBlockingUnboundedQueue queue;
    for (uintptr_t round = 0; round < 3; ++round) {
        for (uintptr_t i = 1; i <= 1000; ++i) queue.push(token(round * 10000 + i));
        for (uintptr_t i = 1; i <= 1000; ++i) ASSERT_EQ(queue.pop(0), token(round * 10000 + i)) << round;
        EXPECT_EQ(queue.pop(0), nullptr);
    }
}

// Wakes between items: each lets one pop through empty-handed, and no item is
// lost, reordered or held back by the extra counts.
TEST(SpScBlockingUnboundedQueue, WakesEndWaitsWithoutLosingOrHoldingBackItems) {
    SpScBlockingUnboundedQueue queue;
    queue.wake();
    EXPECT_EQ(queue.pop(-1), nullptr) << "a wake ends even an unbounded wait";
    queue.wake();
    queue.push(token(1));
    EXPECT_EQ(queue.pop(0), token(1)) << "the item is taken with the wake's count";
    EXPECT_EQ(queue.pop(0), nullptr) << "its own count then finds nothing";
    queue.push(token(2));
    queue.wake();
    queue.wake();
    queue.push(token(3));
    EXPECT_EQ(queue.pop(0), token(2));
    EXPECT_EQ(queue.pop(0), token(3));
    EXPECT_EQ(queue.pop(0), nullptr);
    EXPECT_EQ(queue.pop(0), nullptr);
    EXPECT_EQ(queue.pop(0), nullptr) << "the counts are spent";
}

// A wake from another thread ends a consumer's long wait at once, as a
// thread that cannot push (the audio thread) rouses the UI thread.
TEST(SpScBlockingUnboundedQueueConcurrent, AWakeFromAnotherThreadEndsALongWait) {
    SpScBlockingUnboundedQueue queue;
    std::atomic<int> stage{0};
    std::thread consumer([&] {
        stage.store(1);
        EXPECT_EQ(queue.pop(60000), nullptr);
        stage.store(2);
    });
    while (stage.load() == 0) std::this_thread::yield();
    queue.wake();
    consumer.join();
    EXPECT_EQ(stage.load(), 2);
}
