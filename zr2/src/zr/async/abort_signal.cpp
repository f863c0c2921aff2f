/*
 * Records an abort once and hands each listener to the UI thread's microtask queue, directly or
 * through a posted function when called from another thread.
 */
#include "zr/async/abort_signal.h"

#include "zr/async/event_loop.h"

namespace zr::async {

namespace {

void scheduleAbortCallback(std::function<void()> fn) {
    if (EventLoop::isMainThread()) {
        EventLoop::current().queueMicrotask(std::move(fn));
        return;
    }
    EventLoop::postToMainThread(
        [fn = std::move(fn)]() mutable { EventLoop::current().queueMicrotask(std::move(fn)); });
}

} // namespace

void AbortSignal::onAbort(std::function<void()> fn) {
    std::lock_guard lock(mutex);
    // Tested under the lock abort holds, so a listener is either queued before the callbacks are
    // scheduled or sees the flag; none is missed.
    if (aborted.load(std::memory_order_acquire)) {
        scheduleAbortCallback(std::move(fn));
    } else {
        callbacks.push_back(std::move(fn));
    }
}

void AbortSignal::abort(std::exception_ptr why) {
    std::lock_guard lock(mutex);
    if (aborted.load(std::memory_order_acquire)) return;
    aborted.store(true, std::memory_order_release);
    reason = why ? why : std::make_exception_ptr(AbortError(kAbortMessage));
    for (std::function<void()>& fn : callbacks)
        scheduleAbortCallback(std::move(fn));
    callbacks.clear();
}

std::exception_ptr AbortSignal::getReason() const {
    // Waits out a running abort, whose flag is visible before its reason is stored.
    std::lock_guard lock(mutex);
    return reason;
}

} // namespace zr::async
