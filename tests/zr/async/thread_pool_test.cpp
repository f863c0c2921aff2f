/*
 * Runs a thread pool, a sub-pool that limits how many of its tasks run at once, and a
 * message-driven worker on real threads, with the test's own thread as the UI thread. Tasks given
 * to enqueue report straight back through atomics, promises or condition variables. Results of
 * submit and of a worker's postResult arrive through the event loop, so a test has to keep ticking
 * it until they show up. Gates and joins fix the order of events between the threads.
 */
#include "exception_message.h"

#include "zr/async/sub_pool.h"
#include "zr/async/thread_pool.h"
#include "zr/async/worker.h"

#include <algorithm>
#include <condition_variable>
#include <future>
#include <memory>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using zr::async::EventLoop;
using zr::async::MoveOnlyFunction;
using zr::async::Promise;
using zr::async::SubPool;
using zr::async::ThreadPool;
using zr::async::Worker;

using zr::async::test::messageOf;

namespace {

EventLoop& uiLoop() {
    EventLoop::init();
    return EventLoop::current();
}

// Ticks the UI loop until the promise settles; work arrives from other
// threads, so this waits on their progress, not on a clock.
template <typename T> void tickUntilSettled(const Promise<T>& promise) {
    // There is no time limit here: a promise that cannot settle hangs the test, so open any gate
    // its task waits on before calling this.
    while (!promise.getState()->isSettled())
        uiLoop().tick();
}

} // namespace

TEST(ThreadPoolConcurrent, StartsThreadsLazilyAndCapsThemAtTheHardwareCount) {
    ThreadPool pool;
    EXPECT_EQ(pool.getThreadCount(), 0u);
    pool.ensureThreads(0);
    EXPECT_EQ(pool.getThreadCount(), 0u);
    std::promise<void> ran;
    EXPECT_TRUE(pool.enqueue(MoveOnlyFunction<void()>([&] { ran.set_value(); })));
    EXPECT_EQ(pool.getThreadCount(), 1u);
    ran.get_future().wait();
    pool.ensureThreads(1000);
    EXPECT_EQ(pool.getThreadCount(), ThreadPool::hardwareThreadCap());

    ThreadPool eager(0); // an explicit count of 0 starts the hardware count at once
    EXPECT_EQ(eager.getThreadCount(), ThreadPool::hardwareThreadCap());
}

TEST(ThreadPoolConcurrent, TasksEnqueuedFromManyThreadsWhileThreadsStartRunOnceEach) {
    ThreadPool pool;
    constexpr int kPosters = 4;
    constexpr int kTasks = 250;
    // One counter per task, 4 * 250 = 1000 in all. The vector gets its full size at once because
    // atomics can be neither copied nor moved, so it could not grow later.
    std::vector<std::atomic<int>> runs(kPosters * kTasks);
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kTasks; ++i) {
                // At i = 0, 50, 100, 150 and 200 each poster asks for p + 2 threads, so requests
                // for 2 to 5 threads can overlap with the enqueues of the other posters.
                if (i % 50 == 0) pool.ensureThreads(static_cast<unsigned>(p + 2));
                EXPECT_TRUE(pool.enqueue(
                    MoveOnlyFunction<void()>([&runs, slot = p * kTasks + i] { runs[slot].fetch_add(1); })));
            }
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    // Shutting down drains the queue, which makes the counters final: 0 would be a lost task and 2
    // one that ran twice.
    pool.shutdown();
    for (size_t slot = 0; slot < runs.size(); ++slot)
        EXPECT_EQ(runs[slot].load(), 1) << slot;
    EXPECT_LE(pool.getThreadCount(), ThreadPool::hardwareThreadCap());
}

TEST(ThreadPoolConcurrent, ShutdownRunsEveryQueuedTaskThenRefusesWork) {
    ThreadPool pool(2);
    std::atomic<int> ran{0};
    for (int i = 0; i < 100; ++i)
        pool.enqueue(MoveOnlyFunction<void()>([&] { ran.fetch_add(1); }));
    pool.shutdown();
    EXPECT_EQ(ran.load(), 100);
    EXPECT_EQ(pool.getThreadCount(), 0u);
    EXPECT_FALSE(pool.enqueue(MoveOnlyFunction<void()>([&] { ran.fetch_add(1); })));
    pool.ensureThreads(2);
    EXPECT_EQ(pool.getThreadCount(), 0u);

    uiLoop().tick();
    Promise<int> refused = pool.submit([] { return 1; });
    EXPECT_FALSE(refused.getState()->isSettled()); // the rejection travels through the UI thread
    tickUntilSettled(refused);
    EXPECT_EQ(messageOf(refused.getState()->error()), "ThreadPool is shut down");
}

// Within its bound every task that ends is waited for, queued ones too,
// and the threads are joined, as by shutdown.
TEST(ThreadPoolConcurrent, ShutdownWithinWaitsForTasksThatEnd) {
    ThreadPool pool(2);
    std::atomic<int> ran{0};
    for (int i = 0; i < 100; ++i)
        pool.enqueue(MoveOnlyFunction<void()>([&] { ran.fetch_add(1); }));
    // The count is static and so shared by every pool in the process; tests compare it with its
    // earlier value, not with 0.
    const unsigned leftBefore = ThreadPool::workersLeftBehind();
    EXPECT_TRUE(pool.shutdownWithin(std::chrono::minutes(5)));
    EXPECT_EQ(ran.load(), 100);
    EXPECT_EQ(pool.getThreadCount(), 0u);
    EXPECT_EQ(ThreadPool::workersLeftBehind(), leftBefore);
    EXPECT_FALSE(pool.enqueue(MoveOnlyFunction<void()>([&] { ran.fetch_add(1); })));
}

// A task held in a read that nothing answers does not hold the shutdown:
// its note is given once, what waited behind it is dropped, the pool can
// go, and the task, answered later, ends by itself without taking more.
TEST(ThreadPoolConcurrent, ShutdownWithinLeavesATaskHeldInASystemCallBehind) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // A single thread, so the blocked task takes up the whole pool and the next one has to stay
    // queued. The unique_ptr lets the test destroy the pool while that thread is still in its
    // read.
    auto pool = std::make_unique<ThreadPool>(1);
    std::atomic<int> notes{0};
    std::mutex mutex;
    std::condition_variable changed;
    bool reading = false, woke = false;
    pool->enqueue(MoveOnlyFunction<void()>([&] {
        ThreadPool::setLeftBehindNote([&notes] { notes.fetch_add(1); });
        {
            std::lock_guard lock(mutex);
            reading = true;
        }
        changed.notify_all();
        char byte = 0;
        const ssize_t got = ::read(ends[0], &byte, 1);
        // Notifying with the lock held keeps changed alive for the call: the waiting test cannot
        // leave its wait, and so destroy the locals, before the lock is released.
        std::lock_guard lock(mutex);
        woke = got == 1;
        changed.notify_all();
    }));
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return reading; });
    }
    // The queued lambda gets the only strong reference, so queued expires once that lambda is
    // destroyed, run or not; queuedRan tells the two cases apart.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> queued = token;
    std::atomic<bool> queuedRan{false};
    pool->enqueue(MoveOnlyFunction<void()>([token = std::move(token), &queuedRan] { queuedRan = true; }));
    const unsigned leftBefore = ThreadPool::workersLeftBehind();
    EXPECT_FALSE(pool->shutdownWithin(std::chrono::milliseconds(20)));
    EXPECT_EQ(notes.load(), 1);
    EXPECT_TRUE(queued.expired()) << "the task queued behind it was dropped";
    EXPECT_EQ(ThreadPool::workersLeftBehind(), leftBefore + 1);
    EXPECT_EQ(pool->getThreadCount(), 0u);
    // From here the thread left behind outlives its pool, so on waking it must not reach for the
    // pool's queue again.
    pool.reset();
    // Answering the read also lets the task finish before the locals it captured by reference go
    // out of scope.
    ASSERT_EQ(::write(ends[1], "x", 1), 1);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return woke; });
    }
    EXPECT_FALSE(queuedRan.load());
    EXPECT_EQ(notes.load(), 1) << "the note goes with the task that ended";
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(ThreadPoolConcurrent, SubmitSettlesOnTheUiThread) {
    ThreadPool pool;
    const std::thread::id ui = std::this_thread::get_id();
    std::thread::id workedOn;
    std::thread::id continuedOn;
    int value = 0;
    Promise<int> result = pool.submit([&] {
        workedOn = std::this_thread::get_id();
        return 6 * 7;
    });
    Promise<void> done = result.then([&](int v) {
        continuedOn = std::this_thread::get_id();
        value = v;
    });
    tickUntilSettled(done);
    EXPECT_NE(workedOn, ui);
    EXPECT_EQ(continuedOn, ui);
    EXPECT_EQ(value, 42);

    Promise<void> failed = pool.submit([] { throw std::runtime_error("disk full"); });
    tickUntilSettled(failed);
    EXPECT_EQ(messageOf(failed.getState()->error()), "disk full");
}

TEST(SubPoolConcurrent, LimitsRunningTasksAndStartsWaitingOnesInOrder) {
    // Four threads against a limit of 3: tasks 3 and 4 wait because of the sub-pool, not for want
    // of a thread.
    ThreadPool pool(4);
    SubPool sub(pool, 3);
    constexpr int kTasks = 5;
    std::vector<std::promise<void>> gates(kTasks);
    std::mutex startedMutex;
    std::condition_variable startedChanged;
    std::vector<bool> started(kTasks, false);
    std::vector<Promise<int>> results;
    for (int i = 0; i < kTasks; ++i) {
        std::shared_future<void> gate = gates[i].get_future().share();
        results.push_back(sub.submit([&, i, gate] {
            {
                std::lock_guard lock(startedMutex);
                started[i] = true;
            }
            startedChanged.notify_all();
            gate.wait();
            return i;
        }));
    }
    EXPECT_EQ(sub.getState().running, 3u);
    EXPECT_EQ(sub.getState().waiting.size(), 2u);

    // Gates open in submission order. With i = 0, task 0 ends and 3 takes its place, leaving 1
    // waiting; with i = 1, task 4 follows and leaves 0. From i = 2 on nothing waits and running
    // goes down to 0.
    for (int i = 0; i < kTasks; ++i) {
        gates[i].set_value();
        tickUntilSettled(results[i]);
        EXPECT_EQ(results[i].getState()->state(), 1u);
        // Each completion hands exactly the front waiting task over.
        EXPECT_EQ(sub.getState().waiting.size(), static_cast<size_t>(std::max(0, 1 - i)));
        EXPECT_LE(sub.getState().running, 3u);
        if (i + 3 < kTasks) {
            std::unique_lock lock(startedMutex);
            startedChanged.wait(lock, [&] { return started[i + 3]; });
            // True for i = 0 only: task 3 has started while 4 must still wait, which shows that
            // the queue keeps its order.
            if (i + 4 < kTasks) {
                EXPECT_FALSE(started[i + 4]);
            }
        }
    }
    EXPECT_EQ(sub.getState().running, 0u);
}

TEST(SubPoolConcurrent, ZeroLimitRunsOneTaskAtATime) {
    ThreadPool pool(4);
    // A limit of 0 counts as 1; taken literally, nothing could start and the ticks below would go
    // on forever.
    SubPool sub(pool, 0);
    std::atomic<int> inFlight{0};
    std::atomic<int> maxInFlight{0};
    std::vector<Promise<void>> results;
    for (int i = 0; i < 6; ++i) {
        results.push_back(sub.submit([&] {
            const int now = inFlight.fetch_add(1) + 1;
            int seen = maxInFlight.load();
            while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) {
            }
            inFlight.fetch_sub(1);
        }));
        EXPECT_LE(sub.getState().running, 1u);
    }
    for (const Promise<void>& result : results)
        tickUntilSettled(result);
    EXPECT_EQ(maxInFlight.load(), 1);
}

TEST(SubPoolConcurrent, TasksThatCannotStartAreRejected) {
    ThreadPool pool(1);
    auto sub = std::make_unique<SubPool>(pool, 1);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    Promise<void> first = sub->submit([opened] { opened.wait(); });
    Promise<void> second = sub->submit([] {});
    Promise<void> third = sub->submit([] {});
    EXPECT_EQ(sub->getState().waiting.size(), 2u);

    // Shut down while the first runs: its completion hands the second over,
    // which the pool refuses; the third is never handed over and goes with
    // the sub-pool.
    std::thread stopper([&] { pool.shutdown(); });
    // shutdown waits for the running task, hence its own thread: called from here with the gate
    // still closed, it would block for good.
    gate.set_value();
    // Joined before this test's first tick, so the pool already refuses work when first settles.
    stopper.join();
    tickUntilSettled(first);
    EXPECT_TRUE(first.getState()->isFulfilled());
    tickUntilSettled(second);
    EXPECT_EQ(messageOf(second.getState()->error()), "SubPool task dropped: pool shut down");
    EXPECT_EQ(sub->getState().running, 0u);
    EXPECT_FALSE(third.getState()->isSettled());
    sub.reset();
    tickUntilSettled(third);
    EXPECT_EQ(messageOf(third.getState()->error()), "SubPool task dropped: pool shut down");
}

TEST(WorkerConcurrent, ResultsReachTheHandlerOnTheUiThreadThroughTheTick) {
    EventLoop& loop = uiLoop();
    const std::thread::id ui = std::this_thread::get_id();
    std::vector<int> received;
    bool wrongThread = false;
    {
        Worker worker([](Worker& self) {
            // An empty optional ends the body; stopping the worker has to produce one, or the
            // destructor's join would never return.
            while (std::optional<std::any> message = self.waitForMessage()) {
                self.postResult(std::any_cast<int>(*message) * 2);
            }
        });
        worker.setResultHandler([&](std::any& result) {
            if (std::this_thread::get_id() != ui) wrongThread = true;
            const int value = std::any_cast<int>(result);
            // The inputs 1 to 4 come back as 2, 4, 6 and 8. The 2 throws before it is recorded, so
            // three values are awaited, and their arrival shows that one failing result does not
            // hold up those behind it.
            if (value == 2) throw std::runtime_error("handler failure is swallowed");
            received.push_back(value);
        });
        for (int i = 1; i <= 4; ++i)
            worker.post(i);
        while (received.size() < 3)
            loop.tick();
    } // the destructor stops and joins the body
    EXPECT_EQ(received, (std::vector<int>{4, 6, 8}));
    EXPECT_FALSE(wrongThread);
}

TEST(WorkerConcurrent, ThrowingBodyIsSwallowedAndGoneWorkersAreSkipped) {
    EventLoop& loop = uiLoop();
    int handled = 0;
    {
        std::promise<void> posted;
        Worker worker([&posted](Worker& self) {
            self.postResult(1);
            posted.set_value();
            throw std::runtime_error("body failure");
        });
        worker.setResultHandler([&](std::any&) { ++handled; });
        posted.get_future().wait();
        // The body's exception has to be caught inside the worker, as one that escapes a thread
        // ends the process; join returns normally afterwards.
        worker.join();
        EXPECT_TRUE(worker.hasPendingResults());
    } // destroyed with a result still waiting
    loop.tick();
    EXPECT_EQ(handled, 0);
}

TEST(WorkerConcurrent, ResultsRunAfterPostedWorkAndBeforeMicrotasksOfTheSameTick) {
    EventLoop& loop = uiLoop();
    loop.tick();
    std::vector<std::string> order;
    Worker worker([](Worker& self) { self.postResult(std::string("result")); });
    worker.setResultHandler([&](std::any& result) {
        order.push_back(std::any_cast<std::string>(result));
        loop.queueMicrotask([&] { order.push_back("micro-from-result"); });
    });
    worker.join(); // the result is waiting
    // Queued with the macrotask first, yet it runs last, so the order checked comes from the loop
    // and not from these calls. The microtask queued by the result handler still runs in this
    // tick, behind the one queued here.
    loop.queueMacrotask([&] { order.push_back("macro"); });
    loop.queueMicrotask([&] { order.push_back("micro"); });
    EventLoop::postToMainThread([&] { order.push_back("posted"); });
    loop.tick();
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "result", "micro", "micro-from-result", "macro"}));
}
