/*
 * Exercises qk::Thread through its life cycle: idle, started with init, refusing a second start,
 * joined by shutdown and started again. The entry functions below take their input through the
 * user data pointer, and their return value comes back as the exit code. Two further tests cover
 * how names are shortened, and one covers the CPU clock of the calling thread.
 */
#include "qk/util/thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <string>

namespace {

// Shared by a test and its running thread: open holds the thread inside its entry, and seenName
// brings back the name the system gave it. The test reads seenName only after shutdown, when the
// run has ended.
struct Gate {
    std::atomic<bool> open{false};
    char seenName[32] = {};
};

int32_t waitForGate(qk::Thread*, void* data) {
    auto* gate = static_cast<Gate*>(data);
    pthread_getname_np(pthread_self(), gate->seenName, sizeof(gate->seenName));
    while (!gate->open.load(std::memory_order_acquire)) gate->open.wait(false, std::memory_order_acquire);
    return 7;
}

int32_t returnUserDataValue(qk::Thread*, void* data) {
    return *static_cast<int32_t*>(data);
}

} // namespace

TEST(Thread, NewThreadIsIdleAndShutdownReturnsAtOnce) {
    qk::Thread thread;
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.getExitCode(), 0);
    EXPECT_STREQ(thread.getName(), "");
    thread.shutdown();
}

TEST(Thread, StoredNameKeepsAtMost63CharactersAndNullKeepsIt) {
    qk::Thread thread;
    const std::string seventy(70, 'n');
    thread.setThreadName(seventy.c_str());
    EXPECT_EQ(std::string(thread.getName()), seventy.substr(0, 63));
    thread.setThreadName(nullptr);
    EXPECT_EQ(std::strlen(thread.getName()), 63u);
    thread.setThreadName("short");
    EXPECT_STREQ(thread.getName(), "short");
}

TEST(Thread, SystemNameIsCutTo15BytesWithoutSplittingACharacter) {
    struct Case { const char* name; int length; };
    const Case cases[] = {
        {"", 0},
        {"audio", 5},
        {"exactly15bytes!", 15},
        {"sixteen-bytes-xx", 15},
        {"a-much-longer-thread-name", 15},
        {"fourteen-bytes\xC3\xA9", 14},    // two-byte character would straddle byte 15
        {"thirteen-byte\xE2\x82\xAC", 13},  // three-byte character straddles
        {"twelve-bytes\xE2\x82\xAC", 15},   // fits exactly
    };
    // A cut that falls inside a character moves back to its start: fourteen bytes plus a two-byte
    // character make 16, so the length is 14, not 15.
    for (const Case& c : cases) EXPECT_EQ(qk::Thread::systemNameLength(c.name), c.length) << c.name;
}

// The closed gate keeps the first run alive, so the second init is certain to meet a running
// thread.
TEST(ThreadConcurrent, RunsTheEntryNamedAndRefusesASecondStartWhileRunning) {
    Gate gate;
    qk::Thread thread;
    ASSERT_TRUE(thread.init(&waitForGate, &gate, 0, "orvane-app-thread-main"));
    EXPECT_TRUE(thread.isRunning());
    EXPECT_FALSE(thread.init(&waitForGate, &gate, 0, "other"));
    EXPECT_STREQ(thread.getName(), "orvane-app-thread-main");  // a refused init changes nothing
    // The store has to come before the notify, or the woken thread could still read false and go
    // back to sleep.
    gate.open.store(true, std::memory_order_release);
    gate.open.notify_all();
    thread.shutdown();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.getExitCode(), 7);
    EXPECT_STREQ(gate.seenName, "orvane-app-thre");  // the first 15 bytes
}

TEST(ThreadConcurrent, RestartsAfterTheRunEndedAndAlsoWithoutAnExplicitJoin) {
    qk::Thread thread;
    int32_t first = 11, second = 22, third = 33;
    ASSERT_TRUE(thread.init(&returnUserDataValue, &first, 0, nullptr));
    thread.shutdown();
    EXPECT_EQ(thread.getExitCode(), 11);
    ASSERT_TRUE(thread.init(&returnUserDataValue, &second, 0, nullptr));
    // Waits without calling shutdown, so that the next init finds a run that has finished but was
    // not joined by the test.
    while (thread.isRunning()) {
    }
    EXPECT_EQ(thread.getExitCode(), 22);  // visible once running reads false
    ASSERT_TRUE(thread.init(&returnUserDataValue, &third, 0, nullptr));  // joins the finished run first
    thread.shutdown();
    EXPECT_EQ(thread.getExitCode(), 33);
}

TEST(Thread, CpuTimeOfTheCallingThreadAdvances) {
    const int64_t before = qk::threadCpuNs();
    // volatile keeps the compiler from dropping the loop, which has to burn real CPU time for the
    // clock to move.
    volatile uint64_t sink = 0;
    for (uint64_t i = 0; i < 20000000; ++i) sink = sink + i;
    const int64_t after = qk::threadCpuNs();
    EXPECT_GT(before, 0);
    EXPECT_GT(after, before);
}
