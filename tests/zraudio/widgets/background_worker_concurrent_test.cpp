/*
 * Checks a worker thread that runs one job on request, by comparing the job's own counter with the
 * worker's count of finished jobs. The job gets its counter through an untyped pointer, so the
 * counter is declared before the worker and outlives it.
 */
#include "zraudio/widgets/background_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

void countRun(void* user) { static_cast<std::atomic<int>*>(user)->fetch_add(1); }

void waitForJobs(zra::BackgroundWorker const& worker, uint64_t jobs) {
    while (worker.finishedJobs() < jobs) std::this_thread::yield();
}

TEST(BackgroundWorkerConcurrent, RunsTheJobOncePerRequestAndStopsCleanly) {
    std::atomic<int> runs{0};
    zra::BackgroundWorker worker;
    worker.start(&countRun, &runs);
    EXPECT_TRUE(worker.running());
    for (uint64_t i = 1; i <= 20; ++i) {
        worker.request();
        // Waiting for each run before the next request keeps requests from folding together, which
        // is why exactly 20 runs can be expected.
        waitForJobs(worker, i);
    }
    EXPECT_EQ(runs.load(), 20);
    worker.stop();
    EXPECT_FALSE(worker.running());
    worker.stop(); // a second stop does nothing

    worker.start(&countRun, &runs); // restart
    worker.request();
    // The finished count carries on over a restart, so the next job is number 21.
    waitForJobs(worker, 21);
    EXPECT_EQ(runs.load(), 21);
}

TEST(BackgroundWorkerConcurrent, RequestsFromAnotherThreadAreNotLost) {
    std::atomic<int> runs{0};
    zra::BackgroundWorker worker;
    worker.start(&countRun, &runs);
    std::thread asker([&] {
        for (int i = 0; i < 200; ++i) worker.request();
    });
    asker.join();
    // One run is all that 200 quick requests guarantee.
    waitForJobs(worker, 1);
    // Requests made while a run is busy fold into one further run.
    EXPECT_LE(worker.finishedJobs(), 200u);
    // Stopping first means no run can fall between the two reads below.
    worker.stop();
    EXPECT_EQ(uint64_t(runs.load()), worker.finishedJobs());
}

} // namespace
