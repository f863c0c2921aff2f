#pragma once

// This process's threads, for tests that check that closed windows and
// stopped loops leave no thread behind.

#include <cstddef>
#include <set>

namespace detached::test {

// Threads of this process. A sanitizer may add a helper thread of its own
// when the first thread starts, so the first call starts and joins one.
int threadCount();
// A joined thread can still be listed for a moment while the kernel reaps
// it: the count once it matches `expected`, or after two seconds.
int threadCountOnceSettledAt(int expected);
// The kernel's ids of this process's threads.
std::set<int> threadIds();
// Threads listed now that were not among `before`, once there are
// `expected` of them or after two seconds. Unlike a count, a thread of the
// set-up that ends on its own meanwhile hides no thread started (or left
// behind) since.
std::set<int> threadsStartedSince(const std::set<int>& before, size_t expected = 0);

} // namespace detached::test
