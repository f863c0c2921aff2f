#include "zr/async/event_loop.h"

#include "qk/util/kept_instance.h"

#include "zr/async/worker.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace zr::async {

thread_local uint32_t EventLoop::ms_threadIndex = 0;

namespace {

constexpr int64_t kNsPerMs = 1000000;

// One queue of posted functions for the whole process, shared by all loops.
struct PostedWork {
    std::mutex mutex;
    std::vector<std::function<void()>> functions;
    std::atomic<bool> hasPostedWork{false};
};

// Not destroyed at exit: threads that outlive main (pool tasks still
// finishing while the statics go away) may post at any moment of process
// exit, and what they post then simply stays queued.
qk::KeptInstance<PostedWork> s_postedWork;

PostedWork& postedWork() {
    return s_postedWork.get();
}

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

EventLoop& EventLoop::current() {
    static thread_local EventLoop loop;
    return loop;
}

void EventLoop::init() {
    if (ms_threadIndex == 0) ms_threadIndex = kUiThreadMark;
}

bool EventLoop::isMainThread() {
    return ms_threadIndex == kUiThreadMark;
}

void EventLoop::postToMainThread(std::function<void()> fn) {
    PostedWork& work = postedWork();
    {
        std::lock_guard lock(work.mutex);
        work.functions.push_back(std::move(fn));
        work.hasPostedWork.store(true, std::memory_order_release);
    }
    ZRSystem::wakeMsgLoop();
}

bool EventLoop::releasePostedWork() {
    return s_postedWork.releaseWhen([](PostedWork& work) {
        std::lock_guard lock(work.mutex);
        return work.functions.empty();
    });
}

void EventLoop::runPostedWork() {
    PostedWork& work = postedWork();
    if (!work.hasPostedWork.load(std::memory_order_acquire)) return;
    {
        std::lock_guard lock(work.mutex);
        postedBatch.swap(work.functions);
        work.hasPostedWork.store(false, std::memory_order_relaxed);
    }
    size_t next = 0;
    // Should a function throw, the ones after it go back to the front of the
    // posted work for the next tick: none is lost and none runs twice.
    struct Requeue {
        std::vector<std::function<void()>>& batch;
        size_t& next;
        ~Requeue() {
            if (next < batch.size()) {
                PostedWork& work = postedWork();
                std::lock_guard lock(work.mutex);
                work.functions.insert(work.functions.begin(), std::make_move_iterator(batch.begin() + next),
                                      std::make_move_iterator(batch.end()));
                work.hasPostedWork.store(true, std::memory_order_release);
            }
            batch.clear();
        }
    } requeue{postedBatch, next};
    while (next < postedBatch.size()) {
        std::function<void()> fn = std::move(postedBatch[next]);
        ++next;
        if (fn) fn();
    }
}

void EventLoop::tick() {
    runPostedWork();
    Worker::drainAllResults();
    drainMicrotasks();
    processTimers();
    if (!macrotasks.empty()) {
        std::function<void()> task = std::move(macrotasks.front());
        macrotasks.pop_front();
        if (task) task();
    }
    drainMicrotasks();
}

void EventLoop::drainMicrotasks() {
    while (!microtasks.empty()) {
        Microtask task = std::move(microtasks.front());
        microtasks.pop_front();
        if (task.isError) {
            if (task.errorFn) task.errorFn(task.error);
        } else if (task.fn) {
            task.fn();
        }
    }
}

void EventLoop::queueMicrotask(std::function<void()> fn) {
    microtasks.push_back({std::move(fn), {}, {}, false});
}

void EventLoop::queueErrorMicrotask(std::function<void(std::exception_ptr)> fn, std::exception_ptr error) {
    microtasks.push_back({{}, std::move(fn), std::move(error), true});
}

void EventLoop::queueMacrotask(std::function<void()> fn) {
    macrotasks.push_back(std::move(fn));
}

uint32_t EventLoop::setTimeout(std::function<void()> fn, uint32_t ms) {
    return addTimer(std::move(fn), ms, false);
}

uint32_t EventLoop::setInterval(std::function<void()> fn, uint32_t ms) {
    return addTimer(std::move(fn), ms, true);
}

uint32_t EventLoop::addTimer(std::function<void()> fn, uint32_t ms, bool repeat) {
    const uint32_t id = nextTimerId++;
    const int64_t due = now() + static_cast<int64_t>(uint64_t{ms} * kNsPerMs);
    activeTimerIds.insert(id);
    timers.push_back({due, std::move(fn), id, repeat, repeat ? ms : 0});
    std::push_heap(timers.begin(), timers.end(), std::greater<>());
    return id;
}

void EventLoop::clearTimeout(uint32_t id) {
    if (activeTimerIds.count(id) != 0) cancelledTimerIds.insert(id);
}

void EventLoop::clearInterval(uint32_t id) {
    clearTimeout(id);
}

void EventLoop::processTimers() {
    if (timers.empty()) return; // nothing to pass over: spare the clock read
    const int64_t t = now();
    dueCallbacks.clear();
    firedIntervalIds.clear();
    while (!timers.empty()) {
        TimedTask& top = timers.front();
        if (cancelledTimerIds.count(top.id) != 0) {
            cancelledTimerIds.erase(top.id);
            activeTimerIds.erase(top.id);
            std::pop_heap(timers.begin(), timers.end(), std::greater<>());
            timers.pop_back();
            continue;
        }
        if (top.due > t) break;
        // Stop at a repeating timer already run in this pass, or a 0 ms
        // interval would keep this loop busy forever.
        if (top.repeat && firedIntervalIds.count(top.id) != 0) break;
        std::pop_heap(timers.begin(), timers.end(), std::greater<>());
        TimedTask task = std::move(timers.back());
        timers.pop_back();
        if (!task.repeat) {
            activeTimerIds.erase(task.id);
            dueCallbacks.push_back(std::move(task.fn));
            continue;
        }
        firedIntervalIds.insert(task.id);
        dueCallbacks.push_back(task.fn);
        // Counted from this pass, so late frames cause no catch-up firings.
        task.due = t + static_cast<int64_t>(uint64_t{task.intervalMs} * kNsPerMs);
        timers.push_back(std::move(task));
        std::push_heap(timers.begin(), timers.end(), std::greater<>());
    }
    for (std::function<void()>& fn : dueCallbacks)
        macrotasks.push_back(std::move(fn));
    dueCallbacks.clear();
}

bool EventLoop::hasPendingWork() const {
    return hasPendingMicrotasks() || hasPendingMacrotasks() || hasPendingTimers();
}

uint32_t EventLoop::getNextTimerDelayMs() const {
    if (timers.empty()) return kNoTimer;
    const int64_t delayMs = (timers.front().due - now()) / kNsPerMs;
    // Saturated, not wrapped: a timer weeks away must not read as overdue and
    // keep the native loop from sleeping.
    const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(delayMs, 0, INT32_MAX));
    return static_cast<uint32_t>(clamped);
}

int64_t EventLoop::now() const {
    return timeSource != nullptr ? timeSource(timeSourceUser) : steadyNowNs();
}

void EventLoop::setTimeSource(TimeSource source, void* user) {
    timeSource = source;
    timeSourceUser = user;
}

void EventLoop::clear() {
    microtasks.clear();
    macrotasks.clear();
    timers.clear();
    cancelledTimerIds.clear();
    activeTimerIds.clear();
}

namespace detail {

void releaseThreadScratch() {
    ZRSystem::releaseTempAllocator();
}

} // namespace detail

} // namespace zr::async
