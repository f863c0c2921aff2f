#pragma once

#include <functional>

namespace zr {

// Hands work to the UI thread from any thread. The event loop installs its
// poster when it starts; a process (or test) without one gets the function
// run at once on the posting thread.
using MainThreadTask = std::function<void()>;
using MainThreadPoster = void (*)(MainThreadTask task);

// Installs the poster (null removes it). Set while no other thread posts.
void setMainThreadPoster(MainThreadPoster poster);
void postToMainThread(MainThreadTask task);

} // namespace zr
