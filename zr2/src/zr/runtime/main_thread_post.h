#pragma once

#include <functional>

namespace zr {

// Hands work to the UI thread from any thread: through the event loop's
// posted work, run at its next tick. A test may install a poster of its own
// to take the tasks instead.
using MainThreadTask = std::function<void()>;
using MainThreadPoster = void (*)(MainThreadTask task);

// Installs the poster (null restores the event loop). Set while no other
// thread posts.
void setMainThreadPoster(MainThreadPoster poster);
void postToMainThread(MainThreadTask task);

} // namespace zr
