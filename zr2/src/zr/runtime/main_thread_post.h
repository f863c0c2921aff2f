#pragma once

#include <functional>

namespace zr {

// Hands work to the UI thread from any thread: through the event loop
// (async::EventLoop::postToMainThread), unless a poster is installed in its
// place, which tests do to play the UI thread themselves.
using MainThreadTask = std::function<void()>;
using MainThreadPoster = void (*)(MainThreadTask task);

// Installs the poster (null restores the event loop). Set while no other thread posts.
void setMainThreadPoster(MainThreadPoster poster);
void postToMainThread(MainThreadTask task);

} // namespace zr
