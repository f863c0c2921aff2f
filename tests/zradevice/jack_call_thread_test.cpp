#include "support/bounded_wait.h"
#include "support/thread_sleeps.h"
#include "zradevice/jack_call_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// The one thread that makes the process's libjack calls: calls asked from
// many threads run there one at a time in the order asked, a call made on
// it runs at once, and lines kept on other threads come out there.

namespace zr {
namespace {

TEST(JackCallThreadConcurrent, CallsFromManyThreadsRunOneAtATimeOnOneThreadEachWaitedFor) {
    std::atomic<int> inside{0}, most{0}, ran{0};
    std::atomic<bool> otherThread{false};
    std::vector<std::thread> callers;
    for (int t = 0; t < 8; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                bool done = false;
                runJackCall([&] {
                    int const now = inside.fetch_add(1) + 1;
                    most.store(std::max(most.load(), now));
                    if (!onJackCallThread()) otherThread.store(true);
                    std::this_thread::yield();
                    inside.fetch_sub(1);
                    ran.fetch_add(1);
                    done = true;
                });
                EXPECT_TRUE(done) << "the caller waits for its call";
            }
        });
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(ran.load(), 400);
    EXPECT_EQ(most.load(), 1);
    EXPECT_FALSE(otherThread.load());
    EXPECT_FALSE(onJackCallThread());
    EXPECT_EQ(jackCallsUnfinished(), 0);
}

TEST(JackCallThreadConcurrent, ACallWaitsForTheOneBeforeItHoweverLongAndACallMadeThereRunsAtOnce) {
    std::atomic<bool> release{false};
    std::vector<int> order;
    std::mutex orderMutex;
    auto note = [&](int step) {
        std::lock_guard lock(orderMutex);
        order.push_back(step);
    };
    std::thread slow([&] {
        runJackCall([&] {
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            note(1);
            runJackCall([&] { note(2); }); // from the call thread itself
        });
    });
    EXPECT_TRUE(zrtest::within(std::chrono::seconds(10), [] { return jackCallsUnfinished() == 1; }));
    std::atomic<bool> slowNoted{false};
    std::thread next([&] {
        runJackCall([&] { note(3); }, 20, [&] { slowNoted.store(true); });
    });
    EXPECT_TRUE(zrtest::within(std::chrono::seconds(10), [] { return jackCallsUnfinished() == 2; }));
    EXPECT_TRUE(zrtest::within(std::chrono::seconds(10), [&] { return slowNoted.load(); }))
        << "the waiter is told the call is slow";
    EXPECT_EQ(jackCallsUnfinished(), 2) << "while the call before it goes on";
    release.store(true);
    slow.join();
    next.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

std::atomic<int> gLateRuns{0};
void noteLate() { gLateRuns.fetch_add(1); }

// A call that asks for a hook should it run late, made inside another call
// as an open is inside the listing of devices: whichever of the waiters
// comes first runs it, once, while the call is still under way; a call
// that ends in time runs none. The hook is asked for once every waiter has
// asked, so that they all wait when it falls due.
TEST(JackCallThreadConcurrent, ALateCallsHookRunsOnceOnAWaiterOfTheOuterCallAndNotForACallInTime) {
    gLateRuns = 0;
    whenJackCallRunsLate(0, &noteLate); // not on the call thread: nothing
    std::atomic<bool> outerUnderWay{false}, othersAsked{false}, hookSeenInside{false};
    std::vector<std::thread> waiters;
    waiters.emplace_back([&] {
        runJackCall([&] {
            outerUnderWay = true;
            runJackCall([&] { // inner: no waiter of its own
                othersAsked = zrtest::within(std::chrono::seconds(10), [] { return jackCallsUnfinished() == 4; });
                whenJackCallRunsLate(20, &noteLate);
                hookSeenInside = zrtest::within(std::chrono::seconds(10), [] { return gLateRuns.load() != 0; }) &&
                                 gLateRuns.load() == 1;
            });
        });
    });
    // The outer call holds until the others are asked, so this lasts.
    EXPECT_TRUE(zrtest::within(std::chrono::seconds(10), [&] { return outerUnderWay.load(); }));
    for (int t = 0; t < 3; ++t) waiters.emplace_back([] { runJackCall([] {}); });
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_TRUE(othersAsked.load()) << "the other waiters asked while the call was under way";
    EXPECT_TRUE(hookSeenInside.load()) << "run while the call was under way";
    EXPECT_EQ(gLateRuns.load(), 1) << "once";

    std::thread inTime([] {
        runJackCall([] {
            whenJackCallRunsLate(60'000, &noteLate);
            whenJackCallRunsLate(0, nullptr); // done: asked no more
        });
        runJackCall([] { whenJackCallRunsLate(60'000, &noteLate); }); // ends before its time
    });
    inTime.join();
    // A due hook left behind by the calls before is taken by this call's
    // waiter before it goes to sleep.
    pid_t const waiter = gettid();
    runJackCall([waiter] {
        EXPECT_TRUE(zrtest::within(std::chrono::seconds(10), [waiter] { return zrtest::threadSleeps(waiter); }));
    });
    EXPECT_EQ(gLateRuns.load(), 1) << "no hook for calls that ended in time";
}

// The call goes on until the test lets it go, which it does only once the
// wait has come back: a wait that waited for the call would never end.
TEST(JackCallThreadConcurrent, AWaitWithinABoundEndsInTimeAndTheCallGoesOnAlone) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    EXPECT_FALSE(runJackCallWithin(
        [release, ended] {
            while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ended->store(true);
        },
        100));
    EXPECT_FALSE(ended->load());
    EXPECT_EQ(jackCallsUnfinished(), 1) << "the call goes on alone";
    release->store(true);
    runJackCall([] {});
    EXPECT_TRUE(ended->load()) << "ended before the call asked after it";
}

std::mutex gHeardMutex;
std::vector<std::string> gHeard;
std::atomic<bool> gHeardOnCallThread{true};

void hear(bool error, char const* line) {
    if (!onJackCallThread()) gHeardOnCallThread.store(false);
    std::lock_guard lock(gHeardMutex);
    gHeard.push_back(std::string(error ? "E " : "I ") + line);
}

TEST(JackCallThreadConcurrent, LinesKeptOnOtherThreadsArePassedOnByTheCallThreadInTheirOrder) {
    {
        std::lock_guard lock(gHeardMutex);
        gHeard.clear();
    }
    gHeardOnCallThread.store(true);
    setJackLinePass(&hear);
    std::thread libjackThread([] {
        keepJackLine(true, "first");
        keepJackLine(false, std::string(400, 'x').c_str()); // cut to the buffer
        keepJackLine(false, "third");
    });
    libjackThread.join();
    runJackCall([] {}); // the lines go on after a call at the latest
    setJackLinePass(nullptr);
    std::lock_guard lock(gHeardMutex);
    ASSERT_EQ(gHeard.size(), 3u);
    EXPECT_EQ(gHeard[0], "E first");
    EXPECT_EQ(gHeard[1], "I " + std::string(255, 'x'));
    EXPECT_EQ(gHeard[2], "I third");
    EXPECT_TRUE(gHeardOnCallThread.load());
}

TEST(JackCallThreadConcurrent, LinesKeptWhileNoCallIsAskedComeOutWithinASecondOrSo) {
    {
        std::lock_guard lock(gHeardMutex);
        gHeard.clear();
    }
    setJackLinePass(&hear);
    runJackCall([] {}); // the thread runs
    keepJackLine(false, "idle");
    bool const came = zrtest::within(std::chrono::seconds(20), [] {
        std::lock_guard lock(gHeardMutex);
        return !gHeard.empty();
    });
    setJackLinePass(nullptr);
    EXPECT_TRUE(came) << "passed on with no call asked";
    EXPECT_EQ(jackCallsUnfinished(), 0);
}

std::atomic<int> gWakes{0};

void countWake() { gWakes.fetch_add(1); }

// Calls that stay inside libjack past kJackNotAnsweringMs: one asked while
// the thread is idle, its waiter alone (it may find no call under way yet),
// then one with a second waiter behind it. Each is said once, naming the
// libjack function, while it is inside; the wake runs then and once more
// when the call comes back.
TEST(JackCallThreadConcurrent, ACallPastTheNotAnsweringTimeIsSaidOnceByItsWaitersNamingTheFunction) {
    {
        std::lock_guard lock(gHeardMutex);
        gHeard.clear();
    }
    gWakes.store(0);
    setJackLinePass(&hear);
    setJackNotAnsweringWake(&countWake);
    pid_t callThread = 0;
    runJackCall([&callThread] { callThread = gettid(); });
    EXPECT_TRUE(zrtest::within(std::chrono::seconds(10),
                               [&] { return jackCallsUnfinished() == 0 && zrtest::threadSleeps(callThread); }))
        << "the thread waits for work";
    for (size_t said = 1; said <= 2; ++said) {
        SCOPED_TRACE(said == 1 ? "one waiter" : "two waiters");
        std::atomic<bool> saidWhileInside{false};
        // Inside until the line is said (20 s at most).
        auto stuck = [&] {
            JackCallName named("jack_test_call");
            saidWhileInside.store(zrtest::within(std::chrono::seconds(20), [&] {
                std::lock_guard lock(gHeardMutex);
                return gHeard.size() == said;
            }));
        };
        std::thread waiter([&] { runJackCall(stuck); });
        std::thread behind([said] {
            if (said == 1) return;
            // Asked behind the stuck call, whose waiter came first.
            if (zrtest::within(std::chrono::seconds(10), [] { return jackCallsUnfinished() == 1; })) runJackCall([] {});
        });
        waiter.join();
        behind.join();
        EXPECT_TRUE(saidWhileInside.load()) << "said while the call was still inside";
        EXPECT_EQ(gWakes.load(), int(2 * said));
    }
    setJackNotAnsweringWake(nullptr);
    setJackLinePass(nullptr);
    std::lock_guard lock(gHeardMutex);
    ASSERT_EQ(gHeard.size(), 2u);
    for (std::string const& line : gHeard)
        EXPECT_EQ(line, "E JACK: jack_test_call has not returned for 8 s; JACK is not answering");
    EXPECT_FALSE(jackNotAnswering());
}

} // namespace
} // namespace zr
