/*
 * Checks promises and abort signals through the event loop that carries them. Settling a promise
 * or aborting a signal does not call its callbacks directly: they are queued as microtasks and run
 * in a later drain or tick. A settlement made on another thread is first posted to the UI thread,
 * so even the promise's state changes only in that thread's tick. The fixture ticks and clears the
 * shared loop around each test, while the tests that use threads set the loop up themselves.
 */
#include "exception_message.h"

#include "zr/async/abort_signal.h"
#include "zr/async/promise.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using zr::async::AbortError;
using zr::async::AbortSignal;
using zr::async::EventLoop;
using zr::async::Promise;

using zr::async::test::messageOf;

namespace {

class PromiseTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLoop::init();
        loop.tick();
        loop.clear();
    }
    void TearDown() override {
        // Runs what is still posted or queued, and clear then drops what is left, so no callback
        // reaches into the next test.
        loop.tick();
        loop.clear();
    }

    EventLoop& loop = EventLoop::current();
};

} // namespace

TEST_F(PromiseTest, ResolvedInExecutorIsFulfilledButCallbacksWaitForTheDrain) {
    // The executor runs inside the constructor, so the promise is fulfilled before then is called.
    // The callback is still queued and not called on the spot.
    Promise<int> promise([](auto resolve, auto) { resolve(4); });
    EXPECT_TRUE(promise.getState()->isFulfilled());
    int seen = 0;
    promise.then([&](int v) { seen = v; });
    EXPECT_EQ(seen, 0);
    loop.drainMicrotasks();
    EXPECT_EQ(seen, 4);
}

TEST_F(PromiseTest, ThenChainsTransformValuesAndTypes) {
    std::string result;
    // Each then returns a new promise of its callback's result type: 20 becomes 21 and then the
    // text "21". Every step queues the next one while the drain is running, so a single tick
    // covers the whole chain.
    Promise<int>([](auto resolve, auto) { resolve(20); })
        .then([](int v) { return v + 1; })
        .then([](int v) { return std::to_string(v); })
        .then([&](std::string text) { result = text; });
    loop.tick();
    EXPECT_EQ(result, "21");
}

TEST_F(PromiseTest, CallbacksRegisteredBeforeSettlementRunInOrderInOneDrain) {
    // Keeps the resolve function after the executor has returned, so the test decides when the
    // promise settles.
    std::function<void()> resolveLater;
    Promise<void> promise([&](auto resolve, auto) { resolveLater = resolve; });
    std::vector<int> order;
    promise.then([&] { order.push_back(1); });
    promise.then([&] { order.push_back(2); });
    resolveLater();
    resolveLater(); // a second settlement is ignored
    EXPECT_TRUE(order.empty());
    loop.drainMicrotasks();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// Wherever the exception arises, it ends up in the promise instead of leaving the call. An empty
// executor counts as one that throws std::bad_function_call.
TEST_F(PromiseTest, ThrowsBecomeRejectionsThatSkipThenAndReachCatch) {
    struct Case {
        const char* name;
        std::function<Promise<void>()> make;
        std::string expected;
    };
    const Case cases[] = {
        {"executor throws",
         [] { return Promise<void>([](auto, auto) { throw std::runtime_error("executor"); }); }, "executor"},
        {"empty executor", [] { return Promise<void>(Promise<void>::Executor{}); }, "bad_function_call"},
        {"then throws",
         [] { return Promise<void>::resolve().then([] { throw std::runtime_error("then"); }); }, "then"},
        {"static reject",
         [] { return Promise<void>::reject(std::make_exception_ptr(std::runtime_error("reject"))); },
         "reject"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool thenRan = false;
        std::string caught;
        // This is the promise that catchError returns. Its handler comes back normally, so the
        // chain is fulfilled again although the source was rejected.
        Promise<void> recovered =
            c.make().then([&] { thenRan = true; }).catchError([&](std::exception_ptr e) {
                caught = messageOf(e);
            });
        loop.tick();
        EXPECT_FALSE(thenRan);
        // Looks for a part of the text, because the wording of std::bad_function_call differs
        // between standard libraries.
        EXPECT_NE(caught.find(c.expected), std::string::npos) << caught;
        EXPECT_TRUE(recovered.getState()->isFulfilled());
    }
}

TEST_F(PromiseTest, CatchErrorOnFulfilledPromiseDoesNotCallTheHandler) {
    int handled = 0;
    // With nothing to catch, the fulfilled outcome passes straight through to the new promise.
    Promise<void> result = Promise<void>::resolve().catchError([&](std::exception_ptr) { ++handled; });
    loop.tick();
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(result.getState()->isFulfilled());
}

TEST_F(PromiseTest, CatchHandlerThatThrowsRejectsWithItsException) {
    auto original = std::make_exception_ptr(std::runtime_error("first"));
    Promise<void> result = Promise<void>::reject(original).catchError(
        [](std::exception_ptr) { throw std::runtime_error("second"); });
    loop.tick();
    // The handler's own exception replaces the one it was given; "first" is gone from the chain.
    EXPECT_EQ(messageOf(result.getState()->error()), "second");
}

TEST_F(PromiseTest, FinallyRunsOnBothOutcomesAndKeepsTheOutcome) {
    auto reason = std::make_exception_ptr(std::runtime_error("no"));
    int calls = 0;
    // The callback takes no value and returns none, so the 9 that arrives below was carried past
    // it by finally.
    Promise<int> fulfilled = Promise<int>([](auto resolve, auto) { resolve(9); }).finally([&] { ++calls; });
    Promise<void> rejected = Promise<void>::reject(reason).finally([&] { ++calls; });
    int value = 0;
    fulfilled.then([&](int v) { value = v; });
    loop.tick();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(value, 9);
    // Comparing exception pointers tests for the same exception object, so this also shows that
    // the reason was not rethrown and captured as a copy.
    EXPECT_EQ(rejected.getState()->error(), reason); // the same exception pointer
}

TEST_F(PromiseTest, FinallyThatThrowsOrIsEmptyRejects) {
    Promise<void> throwing = Promise<void>::resolve().finally([] { throw std::runtime_error("finally"); });
    // An empty function is an error here and rejects the promise, whereas the event loop skips
    // empty functions without a word.
    Promise<void> empty = Promise<void>::resolve().finally(std::function<void()>{});
    loop.tick();
    EXPECT_EQ(messageOf(throwing.getState()->error()), "finally");
    EXPECT_NE(messageOf(empty.getState()->error()).find("bad_function_call"), std::string::npos);
}

TEST_F(PromiseTest, RejectionHandlerAttachedLaterStillReceivesIt) {
    Promise<void> promise = Promise<void>::reject(std::make_exception_ptr(std::runtime_error("late")));
    // A whole tick passes with no handler attached. The rejection stays in the promise, and
    // nothing is thrown out of the tick.
    loop.tick();
    std::string caught;
    promise.catchError([&](std::exception_ptr e) { caught = messageOf(e); });
    loop.tick();
    EXPECT_EQ(caught, "late");
}

TEST_F(PromiseTest, AbortWithoutReasonStoresAbortErrorAndSchedulesListeners) {
    AbortSignal signal;
    int early = 0;
    signal.onAbort([&] { ++early; });
    signal.abort();
    // Only the first abort counts: the stored reason stays the default AbortError, and the
    // listener is not scheduled again.
    signal.abort(std::make_exception_ptr(std::runtime_error("ignored")));
    EXPECT_EQ(early, 0); // never inside abort
    EXPECT_EQ(messageOf(signal.getReason()), "Operation was aborted");
    try {
        // An exception pointer does not show its type, so the reason is rethrown to find out
        // whether it is an AbortError.
        std::rethrow_exception(signal.getReason());
    } catch (const AbortError&) {
    } catch (...) {
        ADD_FAILURE() << "not an AbortError";
    }
    int late = 0;
    // The signal is already aborted, so this listener is scheduled at once instead of waiting for
    // an abort that will not come.
    signal.onAbort([&] { ++late; });
    loop.drainMicrotasks();
    // The second drain would raise the counts above 1 if a listener were kept and run again.
    loop.drainMicrotasks();
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
}

TEST_F(PromiseTest, AbortKeepsTheGivenReason) {
    AbortSignal signal;
    auto reason = std::make_exception_ptr(std::runtime_error("timeout"));
    signal.abort(reason);
    EXPECT_EQ(signal.getReason(), reason);
}

TEST_F(PromiseTest, WorkContinuesAfterAbortThroughARejectedPromise) {
    AbortSignal signal;
    std::function<void(std::exception_ptr)> rejectLater;
    Promise<int> work([&](auto, auto reject) { rejectLater = reject; });
    // Ties the two together: the signal knows nothing of the promise, so this listener has to
    // reject it with the signal's reason.
    signal.onAbort([&] { rejectLater(signal.getReason()); });
    bool cleanedUp = false;
    std::string why;
    Promise<void> done =
        work.then([](int) {}).catchError([&](std::exception_ptr e) { why = messageOf(e); }).finally([&] {
            cleanedUp = true;
        });
    signal.abort();
    // One tick carries the whole path: the listener rejects work, then is skipped, catchError
    // stores the message, and finally runs. Since catchError recovered, done ends up fulfilled.
    loop.tick();
    EXPECT_EQ(why, "Operation was aborted");
    EXPECT_TRUE(cleanedUp);
    EXPECT_TRUE(done.getState()->isFulfilled());
}

TEST(PromiseConcurrent, SettledOnAnotherThreadContinuesOnTheUiThreadAfterItsTick) {
    EventLoop::init();
    EventLoop& loop = EventLoop::current();
    loop.tick();
    std::function<void(int)> resolveLater;
    Promise<int> promise([&](auto resolve, auto) { resolveLater = resolve; });
    std::thread::id ranOn;
    int value = 0;
    promise.then([&](int v) {
        ranOn = std::this_thread::get_id();
        value = v;
    });
    // The join ensures that the settlement has been posted before the checks below, so they do not
    // depend on timing.
    std::thread([&] { resolveLater(5); }).join();
    EXPECT_FALSE(promise.getState()->isSettled()); // waits for the UI thread's tick
    // Posted work comes first in a tick and microtasks after it, so the promise settles and its
    // callback runs in this one call.
    loop.tick();
    EXPECT_TRUE(promise.getState()->isFulfilled());
    EXPECT_EQ(value, 5);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(PromiseConcurrent, AbortFromAnotherThreadRunsListenersOnTheUiThread) {
    EventLoop::init();
    EventLoop& loop = EventLoop::current();
    loop.tick();
    AbortSignal signal;
    std::thread::id ranOn;
    signal.onAbort([&] { ranOn = std::this_thread::get_id(); });
    std::thread([&] { signal.abort(); }).join();
    // Unlike a promise's state, the aborted mark is visible at once from any thread. Only the
    // listeners wait for the UI thread's tick.
    EXPECT_TRUE(signal.isAborted());
    loop.tick();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(PromiseConcurrent, EitherSettlementFromAnotherThreadWaitsForTheTickAndNeedsNoHandle) {
    EventLoop::init();
    EventLoop& loop = EventLoop::current();
    loop.tick();
    struct Case {
        const char* name;
        bool reject;
        const char* expected;
    };
    const Case cases[] = {{"resolve", false, "value 3"}, {"reject", true, "error late"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::function<void(int)> resolveLater;
        std::function<void(std::exception_ptr)> rejectLater;
        std::string outcome;
        std::thread::id ranOn;
        {
            // Every handle goes out of scope: the chain lives on through the
            // settle functions and the posted settlement.
            Promise<int>([&](auto resolve, auto reject) {
                resolveLater = resolve;
                rejectLater = reject;
            })
                .then([&](int v) { outcome = "value " + std::to_string(v); })
                .catchError([&](std::exception_ptr e) {
                    // Set here and in finally because a resolved promise skips this handler. On
                    // that path finally alone records the thread.
                    ranOn = std::this_thread::get_id();
                    outcome = "error " + messageOf(e);
                })
                .finally([&] { ranOn = std::this_thread::get_id(); });
        }
        std::thread([&] {
            if (c.reject) {
                rejectLater(std::make_exception_ptr(std::runtime_error("late")));
            } else {
                resolveLater(3);
            }
        }).join();
        // With the settle functions gone as well, only the posted settlement still keeps the chain
        // alive until the tick.
        resolveLater = nullptr;
        rejectLater = nullptr;
        EXPECT_TRUE(outcome.empty()); // nothing before the UI thread's tick
        loop.tick();
        EXPECT_EQ(outcome, c.expected);
        EXPECT_EQ(ranOn, std::this_thread::get_id());
    }
}
