#include "zr/async/event_loop.h"
#include "zr/async/thread_pool.h"
#include "zr/runtime/zr_system.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using zr::async::EventLoop;
using zr::async::MoveOnlyFunction;

namespace {

// A static whose destructor runs in the middle of process exit: after the
// statics built later than it are gone, before those built earlier (the
// process environment with its pool).
class ExitGate {
public:
    ~ExitGate() {
        opened.store(true);
        opened.notify_all();
        firstPostDone.wait(false);
    }
    std::atomic<bool> opened{false};
    std::atomic<bool> firstPostDone{false};
};

// Runs in a child process, which ends through exit() while a pool task
// posts to the UI loop.
void exitWhilePoolTaskPosts() {
    static ExitGate gate;
    // The posted-work queue, if built now, is built after the gate, so a
    // queue destroyed at exit would be gone by the time the gate opens.
    EventLoop::postToMainThread([] {});
    zr::ZRSystem::getThreadPool().enqueue(MoveOnlyFunction<void()>([] {
        gate.opened.wait(false);
        EventLoop::postToMainThread([payload = std::make_shared<int>(1)] { (void)payload; });
        gate.firstPostDone.store(true);
        gate.firstPostDone.notify_all();
        // Unsynchronised with the exiting thread: the pool's shutdown must
        // wait for this one.
        EventLoop::postToMainThread([payload = std::make_shared<int>(2)] { (void)payload; });
    }));
    std::exit(0);
}

} // namespace

TEST(EventLoopExitConcurrent, PoolTaskPostingDuringProcessExitIsSafe) {
    // A fresh process, so the order of its statics is this test's alone;
    // the sanitizers fail the child's exit status on any fault or leak.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhilePoolTaskPosts(), ::testing::ExitedWithCode(0), "");
}
