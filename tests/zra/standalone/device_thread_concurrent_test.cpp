#include "support/thread_gate.h"
#include "zra/formats/standalone/device_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// The standalone host's device rounds: a frame that asks for one while a
// round hangs in the sound system goes on at once, the requests it makes
// meanwhile fold into one more round, and the thread ends once the round
// under way does.

namespace zra {
namespace {

using Clock = std::chrono::steady_clock;

TEST(DeviceThreadConcurrent, RequestsDuringAHeldRoundReturnAtOnceAndFoldIntoOneMoreRound) {
    zr::test::ThreadGate gate;
    std::atomic<int> rounds{0};
    DeviceThread thread;
    thread.start([&] {
        if (rounds.fetch_add(1) == 0) gate.holdHere();
    });
    thread.request();
    gate.waitUntilInside();

    auto const start = Clock::now();
    for (int frame = 0; frame < 100; ++frame) thread.request();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 0.05)
        << "a hundred frames' requests while the round is held";
    EXPECT_EQ(rounds.load(), 1);

    gate.release();
    for (int i = 0; i < 1000 && rounds.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(rounds.load(), 2) << "one more round for all of them";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(rounds.load(), 2) << "and no further one";
    thread.stop();
    EXPECT_FALSE(thread.running());
    thread.request();
    EXPECT_EQ(rounds.load(), 2) << "a request after the end runs nothing";
}

TEST(DeviceThreadConcurrent, StopWaitsForTheRoundUnderWay) {
    zr::test::ThreadGate gate;
    std::atomic<bool> ended{false};
    DeviceThread thread;
    thread.start([&] {
        gate.holdHere();
        ended = true;
    });
    thread.request();
    gate.waitUntilInside();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.release();
    });
    thread.stop();
    EXPECT_TRUE(ended.load());
    releaser.join();
}

} // namespace
} // namespace zra
