/*
 * Drives the calling thread's event loop tick by tick and checks what runs in which tick.
 * Functions posted from any thread wait in a queue shared by the process. A tick takes those
 * first, drains the microtasks, turns due timers into macrotasks, and then runs one macrotask and
 * the microtasks it queued. Time comes from a counter in the fixture, so timers become due only
 * when a test advances it. The loop outlives each test, so the fixture empties it before and
 * after.
 */
#include "support/fake_backend.h"
#include "zr/async/event_loop.h"
#include "zr/async/worker.h"
#include "zr/runtime/process_env.h"

#include <any>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using zr::async::EventLoop;

namespace {

// The loop's clock counts nanoseconds while timer delays are in milliseconds; this is the factor
// between them.
constexpr int64_t kMs = 1000000;

// The user pointer is the address of the fixture's nowNs, so the loop reads each change to it at
// once.
int64_t fakeClock(void* user) {
    return *static_cast<int64_t*>(user);
}

// The UI thread's loop with a clock that moves only when the test says so.
class EventLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLoop::init();
        loop.setTimeSource(&fakeClock, &nowNs);
        loop.tick(); // leftovers of other tests
        // The tick may have run leftover functions that queued more work. This drops that work,
        // and the next line drops what they recorded.
        loop.clear();
        order.clear();
    }
    void TearDown() override {
        // Comes before the tick because the queued callbacks may refer to locals of the test body,
        // which are gone by now. The second clear drops whatever the tick itself queued.
        loop.clear();
        loop.tick();
        loop.clear();
        // nowNs dies with the fixture while the loop lives on, so the loop must stop reading it
        // here.
        loop.setTimeSource(nullptr, nullptr);
    }
    void advanceMs(int64_t ms) { nowNs += ms * kMs; }
    std::function<void()> record(std::string name) {
        return [this, name] { order.push_back(name); };
    }

    EventLoop& loop = EventLoop::current();
    int64_t nowNs = 1000 * kMs;
    std::vector<std::string> order;
};

} // namespace

TEST_F(EventLoopTest, TickRunsSourcesInFixedOrder) {
    loop.queueMacrotask([this] {
        order.push_back("macro1");
        loop.queueMicrotask(record("micro-from-macro"));
    });
    loop.queueMacrotask(record("macro2"));
    loop.setTimeout(record("timer"), 0);
    loop.queueMicrotask(record("micro"));
    EventLoop::postToMainThread([this] {
        order.push_back("posted");
        loop.queueMicrotask(record("micro-from-posted"));
    });

    loop.tick();
    // "micro" was queued before the tick and "micro-from-posted" during it, so they run in that
    // order in one drain. Only one macrotask runs, and its own microtask follows before the tick
    // ends.
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "micro", "micro-from-posted", "macro1",
                                               "micro-from-macro"}));
    order.clear();
    loop.tick();
    EXPECT_EQ(order, (std::vector<std::string>{"macro2"}));
    order.clear();
    loop.tick();
    // The timer was due in the first tick, but its macrotask was queued behind macro2, so its turn
    // comes in the third.
    EXPECT_EQ(order, (std::vector<std::string>{"timer"}));
}

TEST_F(EventLoopTest, PostedWorkWaitsForTheNextTickAndWakesTheNativeLoop) {
    zr::test::FakeBackend backend;
    zr::ProcessEnv& env = zr::ProcessEnv::ms_processEnv;
    env.backend = &backend;
    // Tells the posting side that the native loop is asleep, which is why the post below has to
    // wake it.
    env.eventLoopWaiting = true;

    int runs = 0;
    EventLoop::postToMainThread([&] {
        ++runs;
        EventLoop::postToMainThread([&] { runs += 10; });
    });
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(backend.wakeCount.load(), 1);
    loop.tick();
    EXPECT_EQ(runs, 1); // the nested post waits one more tick
    loop.tick();
    EXPECT_EQ(runs, 11);
    // The backend is a local of this test, so the process-wide pointer to it must be cleared
    // before it goes.
    env.backend = nullptr;
}

TEST_F(EventLoopTest, ThrowingPostedFunctionKeepsTheRestForLaterTicks) {
    int runs = 0;
    EventLoop::postToMainThread([&] { ++runs; });
    EventLoop::postToMainThread([] { throw 7; });
    EventLoop::postToMainThread([&] { runs += 10; });
    // The first function has run and the second throws out of the tick, so runs is 1 and the third
    // is still queued. The next tick brings 11, and the one after shows that neither the thrower
    // nor a finished function comes back.
    EXPECT_THROW(loop.tick(), int);
    EXPECT_EQ(runs, 1);
    loop.tick();
    EXPECT_EQ(runs, 11);
    loop.tick();
    EXPECT_EQ(runs, 11);
}

// An unloaded module lets the process's queues go: only while nothing is
// queued and no worker lives, and a later post or worker makes them again.
TEST_F(EventLoopTest, TheProcessQueuesAreReleasedOnlyWhenIdleAndComeBack) {
    int runs = 0;
    EventLoop::postToMainThread([&] { ++runs; });
    // A refused release leaves the queue as it was: the function still runs in the next tick.
    EXPECT_FALSE(EventLoop::releasePostedWork()) << "work still queued";
    loop.tick();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(EventLoop::releasePostedWork());
    EXPECT_TRUE(EventLoop::releasePostedWork()) << "nothing to release";
    EventLoop::postToMainThread([&] { runs += 10; });
    loop.tick();
    EXPECT_EQ(runs, 11);

    {
        zr::async::Worker worker([](zr::async::Worker& self) { self.postResult(std::any(5)); });
        // The registry is held by the worker object itself, whether or not its function has
        // finished. It can go only after the block destroys the worker.
        EXPECT_FALSE(zr::async::Worker::releaseRegistry()) << "a worker lives";
        worker.join();
    }
    EXPECT_TRUE(zr::async::Worker::releaseRegistry());
    int result = 0;
    zr::async::Worker again([](zr::async::Worker& self) { self.postResult(std::any(7)); });
    // The worker is already running and may have posted its result by now. That does no harm,
    // because the handler is called from the tick below and not from the worker's thread.
    again.setResultHandler([&](std::any& r) { result = std::any_cast<int>(r); });
    again.join();
    loop.tick();
    EXPECT_EQ(result, 7);
}

// The timer pass comes before the macrotask is picked, so a due timer that finds the queue empty
// gets its turn at once.
TEST_F(EventLoopTest, ZeroTimeoutRunsInTheSameTickWhenNoMacrotaskIsAhead) {
    loop.setTimeout(record("timer"), 0);
    loop.tick();
    EXPECT_EQ(order, (std::vector<std::string>{"timer"}));
}

TEST_F(EventLoopTest, LoopsOfOtherThreadsAreSeparateAndNeverTickedHere) {
    int ran = 0;
    std::thread([&] {
        EventLoop& own = EventLoop::current();
        EXPECT_NE(&own, &loop);
        // Left unrun on purpose: if ticking this thread's loop reached other loops, ran would
        // become 1.
        own.queueMicrotask([&] { ++ran; });
        EXPECT_TRUE(own.hasPendingMicrotasks());
    }).join();
    loop.tick();
    EXPECT_EQ(ran, 0);
}

TEST_F(EventLoopTest, TimersDueTogetherRunInConsecutiveTicks) {
    for (const char* name : {"a", "b", "c"})
        loop.setTimeout(record(name), 5);
    loop.tick();
    EXPECT_TRUE(order.empty());
    // All three fall due in the same timer pass and become three macrotasks. With one macrotask to
    // a tick, the record grows by one each time.
    advanceMs(5);
    for (size_t tick = 1; tick <= 3; ++tick) {
        loop.tick();
        EXPECT_EQ(order.size(), tick);
    }
    EXPECT_FALSE(loop.hasPendingWork());
}

TEST_F(EventLoopTest, TimerIdsStartAtOneAndAreSharedByBothKinds) {
    // A loop of its own, because the thread's shared loop has already given out ids in other
    // tests.
    EventLoop fresh;
    EXPECT_EQ(fresh.setTimeout([] {}, 10), 1u);
    EXPECT_EQ(fresh.setInterval([] {}, 10), 2u);
    EXPECT_EQ(fresh.setTimeout([] {}, 10), 3u);
}

// An interval rearmed with period 0 is due again at once. It must still wait for the next timer
// pass, or the first tick would not end.
TEST_F(EventLoopTest, ZeroPeriodIntervalFiresOncePerTick) {
    int fired = 0;
    loop.setInterval([&] { ++fired; }, 0);
    for (int tick = 1; tick <= 3; ++tick) {
        loop.tick();
        EXPECT_EQ(fired, tick);
    }
}

TEST_F(EventLoopTest, IntervalPeriodCountsFromTheFiringPass) {
    int fired = 0;
    loop.setInterval([&] { ++fired; }, 10);
    // The interval was due at 10 and fires once at 35. The next firing is counted from there, at
    // 35 + 10 = 45, so 44 is too early and 45 fires. The missed 20 and 30 are dropped.
    advanceMs(35); // a late frame: no catch-up firings
    loop.tick();
    loop.tick();
    EXPECT_EQ(fired, 1);
    advanceMs(9);
    loop.tick();
    EXPECT_EQ(fired, 1);
    advanceMs(1);
    loop.tick();
    EXPECT_EQ(fired, 2);
}

TEST_F(EventLoopTest, CancellationRules) {
    struct Case {
        const char* name;
        bool interval;
        bool cancelBeforeDue;
        int expectedRuns;
    };
    const Case cases[] = {
        {"timeout cancelled before due", false, true, 0},
        {"interval cancelled with clearTimeout", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        const uint32_t id =
            c.interval ? loop.setInterval([&] { ++runs; }, 1) : loop.setTimeout([&] { ++runs; }, 1);
        // Used for intervals as well: both kinds draw their ids from one sequence, so an id names
        // a single timer.
        if (c.cancelBeforeDue) loop.clearTimeout(id);
        // Three periods of 1 ms pass, so an interval that survived its cancellation would show up
        // as several runs.
        for (int i = 0; i < 3; ++i) {
            advanceMs(1);
            loop.tick();
        }
        EXPECT_EQ(runs, c.expectedRuns);
        EXPECT_FALSE(loop.hasPendingTimers());
    }
}

// Clearing reaches the timer list only. Once a timer has fired, its callback is an ordinary
// macrotask that the id no longer controls.
TEST_F(EventLoopTest, ClearingAFiredTimeoutStillRunsItsQueuedCallback) {
    int runs = 0;
    loop.queueMacrotask([] {}); // ahead of the timer's macrotask
    const uint32_t id = loop.setTimeout([&] { ++runs; }, 0);
    loop.tick(); // the timer fired into the macrotask queue
    loop.clearTimeout(id);
    loop.clearTimeout(12345); // unknown: nothing happens
    loop.tick();
    EXPECT_EQ(runs, 1);
}

TEST_F(EventLoopTest, IntervalClearedFromItsOwnCallbackStops) {
    int runs = 0;
    // Captured by reference, so the callback sees the value that setInterval returns. It is
    // assigned before the first tick can run the callback.
    uint32_t id = 0;
    id = loop.setInterval(
        [&] {
            ++runs;
            loop.clearInterval(id);
        },
        0);
    for (int i = 0; i < 4; ++i)
        loop.tick();
    EXPECT_EQ(runs, 1);
}

TEST_F(EventLoopTest, FiringsQueuedBeforeAnIntervalClearsItselfStillRun) {
    int runs = 0;
    uint32_t id = 0;
    loop.queueMacrotask([] {});
    loop.queueMacrotask([] {}); // two ticks of backlog: three firings pile up
    // Each timer pass queues one firing. Ticks 1 and 2 spend their macrotask on the empty
    // functions, and tick 3 queues the third firing before it runs the first. That one clears the
    // interval, but the other two are already queued and run in ticks 4 and 5.
    id = loop.setInterval(
        [&] {
            ++runs;
            loop.clearInterval(id);
        },
        0);
    for (int i = 0; i < 6; ++i)
        loop.tick();
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(loop.hasPendingWork());
}

TEST_F(EventLoopTest, NextTimerDelay) {
    EXPECT_EQ(loop.getNextTimerDelayMs(), EventLoop::kNoTimer);
    const uint32_t id = loop.setTimeout([] {}, 250);
    EXPECT_EQ(loop.getNextTimerDelayMs(), 250u);
    advanceMs(100);
    EXPECT_EQ(loop.getNextTimerDelayMs(), 150u);
    loop.clearTimeout(id); // still counted until a timer pass purges it
    EXPECT_EQ(loop.getNextTimerDelayMs(), 150u);
    // A timer pass by itself, without the rest of a tick, is enough to remove the cleared entry.
    loop.processTimers();
    EXPECT_EQ(loop.getNextTimerDelayMs(), EventLoop::kNoTimer);
    loop.setTimeout([] {}, 10);
    advanceMs(50);
    // 40 ms late. The result is unsigned, so it has to stop at 0 instead of wrapping to a huge
    // delay.
    EXPECT_EQ(loop.getNextTimerDelayMs(), 0u); // overdue
}

TEST_F(EventLoopTest, TimerBeyondTheSignedRangeReportsTheLongestDelayNotZero) {
    loop.setTimeout([] {}, 0xFFFFFFF0u); // about 49 days
    // 4294967280 ms does not fit a signed 32-bit delay, so the report is held at 2147483647. Once
    // 1000 ms are left, the exact figure returns.
    EXPECT_EQ(loop.getNextTimerDelayMs(), 0x7FFFFFFFu);
    advanceMs(0xFFFFFFF0u - 1000);
    EXPECT_EQ(loop.getNextTimerDelayMs(), 1000u);
}

TEST_F(EventLoopTest, ThrowingWorkLeavesTheTickAndTheRestStaysQueued) {
    struct Case {
        const char* name;
        std::function<void()> queueThrowingThenNext;
    };
    const Case cases[] = {
        {"microtask",
         [this] {
             loop.queueMicrotask([] { throw 1; });
             loop.queueMicrotask(record("next"));
         }},
        {"macrotask",
         [this] {
             loop.queueMacrotask([] { throw 1; });
             loop.queueMacrotask(record("next"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        order.clear();
        c.queueThrowingThenNext();
        EXPECT_THROW(loop.tick(), int);
        // The exception ends the tick at the thrower, so the function behind it has not run yet.
        EXPECT_TRUE(order.empty());
        loop.tick(); // the thrower was removed before it ran
        EXPECT_EQ(order, (std::vector<std::string>{"next"}));
        EXPECT_FALSE(loop.hasPendingWork());
    }
}

TEST_F(EventLoopTest, EmptyFunctionsAreSkippedAndPostedWorkCountsAsNoPendingWork) {
    // Calling an empty std::function would throw std::bad_function_call, so a tick that does not
    // throw shows that the loop tests for emptiness first. Three ticks give the macrotask and the
    // timer a turn each.
    loop.queueMicrotask({});
    loop.queueErrorMicrotask({}, std::make_exception_ptr(1));
    loop.queueMacrotask({});
    loop.setTimeout({}, 0);
    EventLoop::postToMainThread({});
    for (int i = 0; i < 3; ++i)
        EXPECT_NO_THROW(loop.tick());
    EXPECT_FALSE(loop.hasPendingWork());

    EventLoop::postToMainThread(record("posted"));
    // Posted work lies in the process's queue and not in this loop. A false result here therefore
    // does not mean that the next tick has nothing to do.
    EXPECT_FALSE(loop.hasPendingWork());
    loop.tick();
    EXPECT_EQ(order, (std::vector<std::string>{"posted"}));
}

TEST_F(EventLoopTest, MicrotasksQueuedWhileDrainingRunInTheSameDrain) {
    loop.queueMicrotask([this] {
        order.push_back("first");
        loop.queueMicrotask(record("nested"));
    });
    // Queued before the drain begins, so it runs ahead of "nested", which joins the end of the
    // queue while "first" is running. The exception handed over is a plain std::string, not a
    // std::exception.
    loop.queueErrorMicrotask(
        [this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::string& text) {
                order.push_back(text);
            }
        },
        std::make_exception_ptr(std::string("error")));
    loop.drainMicrotasks();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "error", "nested"}));
}

TEST_F(EventLoopTest, ClearDropsQueuedWorkAndTimers) {
    int runs = 0;
    loop.queueMicrotask([&] { ++runs; });
    loop.queueMacrotask([&] { ++runs; });
    // Due at once, so the tick after clear would run it if the timer had survived.
    loop.setTimeout([&] { ++runs; }, 0);
    EXPECT_TRUE(loop.hasPendingMicrotasks() && loop.hasPendingMacrotasks() && loop.hasPendingTimers());
    loop.clear();
    EXPECT_FALSE(loop.hasPendingWork());
    loop.tick();
    EXPECT_EQ(runs, 0);
}

TEST(EventLoopMark, OnlyTheInitialisedThreadIsTheMainThread) {
    EventLoop::init();
    EXPECT_TRUE(EventLoop::isMainThread());
    bool otherIsMain = true;
    std::thread([&] { otherIsMain = EventLoop::isMainThread(); }).join();
    EXPECT_FALSE(otherIsMain);
}

TEST(EventLoopConcurrent, WorkPostedFromManyThreadsRunsOnTheTickingThreadInPostOrder) {
    EventLoop::init();
    EventLoop& loop = EventLoop::current();
    loop.tick();
    constexpr int kThreads = 4;
    constexpr int kPosts = 500;
    // Needs no lock: the posters only queue functions, and those functions fill it on the ticking
    // thread.
    std::vector<std::vector<int>> seen(kThreads);
    const std::thread::id uiThread = std::this_thread::get_id();
    std::atomic<int> wrongThread{0};
    std::atomic<int> done{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) {
                // t and i are copied because both change or go out of scope long before the
                // function runs.
                EventLoop::postToMainThread([&, t, i] {
                    if (std::this_thread::get_id() != uiThread) wrongThread.fetch_add(1);
                    seen[t].push_back(i);
                });
            }
            // Counted after the thread's last post, so once all four are counted no further post
            // can come.
            done.fetch_add(1);
        });
    }
    // Tick while the posters run, then once more for what came last.
    while (done.load() < kThreads)
        loop.tick();
    for (std::thread& poster : posters)
        poster.join();
    // The loop above may stop with work still queued. This tick must also come before the locals
    // go, since the posted functions refer to them.
    loop.tick();
    EXPECT_EQ(wrongThread.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPosts));
        // The order holds for each poster by itself; how the four threads interleave is left open.
        for (int i = 0; i < kPosts; ++i)
            EXPECT_EQ(seen[t][i], i);
    }
}
