#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <unordered_set>
#include <vector>

namespace zr::async {

// The UI thread's scheduler for deferred work. Each tick runs, in this order:
// functions posted from any thread, worker results, microtasks, expired
// timers (which become macrotasks), one macrotask, microtasks again.
//
// Every thread has its own loop (current()); only the UI thread's loop is
// ticked. postToMainThread is the one operation for other threads; all other
// members act on the calling thread's loop and are meant for the UI thread.
class EventLoop {
public:
    static constexpr uint32_t kUiThreadMark = 0x78666762;
    static constexpr uint32_t kNoTimer = 0xFFFFFFFF;

    struct Microtask {
        std::function<void()> fn;
        std::function<void(std::exception_ptr)> errorFn;
        std::exception_ptr error;
        bool isError = false;
    };

    struct TimedTask {
        int64_t due; // steady-clock nanoseconds
        std::function<void()> fn;
        uint32_t id;
        bool repeat;
        uint32_t intervalMs;
        // The heap orders by due time alone.
        bool operator>(const TimedTask& other) const { return due > other.due; }
    };

    // Steady-clock nanoseconds; tests give a loop a clock of their own.
    using TimeSource = int64_t (*)(void* user);

    EventLoop() = default;
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    static EventLoop& current();
    static void init();
    static bool isMainThread();
    // Always deferred: fn goes on the queue for a later tick (the native loop
    // is woken) even when the caller is the UI thread.
    static void postToMainThread(std::function<void()> fn);
    // Frees the process's queue of posted work while nothing is queued, for
    // a module about to be unloaded; the next post makes it again. False,
    // and kept, with work still queued. No other thread may post meanwhile.
    static bool releasePostedWork();

    void tick();
    void queueMicrotask(std::function<void()> fn);
    void queueErrorMicrotask(std::function<void(std::exception_ptr)> fn, std::exception_ptr error);
    void queueMacrotask(std::function<void()> fn);
    uint32_t setTimeout(std::function<void()> fn, uint32_t ms);
    uint32_t setInterval(std::function<void()> fn, uint32_t ms);
    // Both accept ids of either kind; unknown ids are ignored.
    void clearTimeout(uint32_t id);
    void clearInterval(uint32_t id);

    // Heap entries count even while cancelled and not yet purged; posted work
    // counts for none of these.
    bool hasPendingWork() const;
    bool hasPendingMicrotasks() const { return !microtasks.empty(); }
    bool hasPendingMacrotasks() const { return !macrotasks.empty(); }
    bool hasPendingTimers() const { return !timers.empty(); }
    // Milliseconds until the earliest timer; kNoTimer without one.
    uint32_t getNextTimerDelayMs() const;
    int64_t now() const;
    void setTimeSource(TimeSource source, void* user);

    // Drops queued microtasks, macrotasks and timers without running them.
    void clear();
    void drainMicrotasks();
    void processTimers();

    static thread_local uint32_t ms_threadIndex;

private:
    uint32_t addTimer(std::function<void()> fn, uint32_t ms, bool repeat);
    void runPostedWork();

    std::deque<Microtask> microtasks;
    std::deque<std::function<void()>> macrotasks;
    std::vector<TimedTask> timers;
    std::unordered_set<uint32_t> cancelledTimerIds;
    std::unordered_set<uint32_t> activeTimerIds;
    uint32_t nextTimerId = 1;
    std::vector<std::function<void()>> postedBatch;
    std::vector<std::function<void()>> dueCallbacks;
    std::unordered_set<uint32_t> firedIntervalIds;
    TimeSource timeSource = nullptr;
    void* timeSourceUser = nullptr;
};

namespace detail {

// Releases the calling thread's scratch arena; pool and worker threads call
// it as they end.
void releaseThreadScratch();

} // namespace detail

} // namespace zr::async
