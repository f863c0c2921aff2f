// Work posted from another thread to the UI thread's event loop, against the
// usual hand-written alternative: a mutex-guarded deque of std::function that
// the consumer pops one element at a time. Prints one "ratio NAME = X.XX"
// line (our throughput over the peer's).

#include "common/ratio.h"
#include "zr/async/event_loop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPosts = 200000;
constexpr int kRuns = 7;

// The producer posts kPosts increments while this thread drains; returns the
// seconds until every one has run.
template <typename Post, typename Drain>
double timeCrossThread(Post post, Drain drain, std::atomic<int>& done) {
    done = 0;
    const auto start = Clock::now();
    std::thread producer([&] {
        for (int i = 0; i < kPosts; ++i)
            post([&done] { done.fetch_add(1, std::memory_order_relaxed); });
    });
    while (done.load(std::memory_order_relaxed) < kPosts)
        drain();
    producer.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double bestOurs() {
    zr::async::EventLoop::init();
    zr::async::EventLoop& loop = zr::async::EventLoop::current();
    std::atomic<int> done{0};
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        best = std::min(
            best, timeCrossThread(
                      [](std::function<void()> fn) { zr::async::EventLoop::postToMainThread(std::move(fn)); },
                      [&] { loop.tick(); }, done));
    }
    return best;
}

double bestPeer() {
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    std::atomic<int> done{0};
    auto post = [&](std::function<void()> fn) {
        std::lock_guard lock(mutex);
        queue.push_back(std::move(fn));
    };
    auto drain = [&] {
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard lock(mutex);
                if (queue.empty()) return;
                fn = std::move(queue.front());
                queue.pop_front();
            }
            fn();
        }
    };
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run)
        best = std::min(best, timeCrossThread(post, drain, done));
    return best;
}

} // namespace

int main() {
    const double ours = bestOurs();
    const double peer = bestPeer();
    std::printf("event loop: %.1f ns per cross-thread post; mutex deque: %.1f ns\n", ours * 1e9 / kPosts,
                peer * 1e9 / kPosts);
    bench::printRatio("event_loop_cross_thread_post", peer / ours);
    return 0;
}
