#include "detached/linux/main_queue.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

namespace {

using detached::MainQueue;

bool woken(int fd) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 0) != 1) return false;
    uint64_t count = 0;
    return ::read(fd, &count, sizeof(count)) == sizeof(count);
}

// A run takes the work queued when it starts; work queued meanwhile (here
// each task queues the next, as a thread that keeps queueing does) wakes
// the loop again and waits for the next run, so that one run cannot keep a
// host's loop for as long as work keeps coming. Closing still runs it all.
TEST(MainQueue, WorkQueuedDuringARunWaitsForTheNextRun) {
    const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(wakeFd, 0);
    {
        MainQueue queue(wakeFd);
        int ran = 0;
        std::function<void()> next = [&] {
            if (++ran < 10) queue.async(next);
        };
        queue.async(next);
        queue.async([&] { EXPECT_EQ(ran, 1) << "in the order queued"; });
        ASSERT_TRUE(woken(wakeFd));
        queue.runPending();
        EXPECT_EQ(ran, 1);
        EXPECT_TRUE(woken(wakeFd)) << "the work queued meanwhile woke the loop";
        queue.runPending();
        EXPECT_EQ(ran, 2);
        queue.close();
        EXPECT_EQ(ran, 10);
    }
    ::close(wakeFd);
}

} // namespace
