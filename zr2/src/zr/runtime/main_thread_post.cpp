/*
 * Routes a task to the installed poster if there is one and otherwise to the event loop, deciding
 * anew for each task.
 */
#include "zr/runtime/main_thread_post.h"

#include "zr/async/event_loop.h"

#include <atomic>

namespace zr {

namespace {

std::atomic<MainThreadPoster> g_poster{nullptr};

} // namespace

void setMainThreadPoster(MainThreadPoster poster) {
    g_poster.store(poster, std::memory_order_release);
}

void postToMainThread(MainThreadTask task) {
    // Loaded once, so the pointer tested is the pointer called.
    MainThreadPoster poster = g_poster.load(std::memory_order_acquire);
    if (poster)
        poster(std::move(task));
    else
        async::EventLoop::postToMainThread(std::move(task));
}

} // namespace zr
