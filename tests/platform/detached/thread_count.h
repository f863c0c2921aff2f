#pragma once

// This process's threads, for tests that check that closed windows and
// stopped loops leave no thread behind.

namespace detached::test {

// Threads of this process. A sanitizer may add a helper thread of its own
// when the first thread starts, so the first call starts and joins one.
int threadCount();
// A joined thread can still be listed for a moment while the kernel reaps
// it: the count once it matches `expected`, or after two seconds.
int threadCountOnceSettledAt(int expected);

} // namespace detached::test
