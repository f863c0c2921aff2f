#pragma once

#include <vector>

namespace zr {

// The threads of this process as the kernel lists them, for telling which
// ones libjack started for a client: what a thread is doing is read from
// /proc, never from libjack.

// The ids of the process's threads now.
std::vector<int> threadsOfProcess();

// The threads not in `before` that bear the calling thread's name: those
// libjack started from this thread meanwhile (a new thread takes its
// maker's name), not those other threads of the program started.
std::vector<int> threadsStartedHereSince(std::vector<int> const& before);

// True once thread `thread` of the process has ended.
bool threadEnded(int thread);

// True while the thread waits to read (a socket with nothing to read).
bool threadWaitsToRead(int thread);

// True while the thread waits to read or waits on a futex (a lock another
// thread holds, a condition): nowhere that it holds a lock of libjack's
// of its own accord. False while it runs or is in any other call.
bool threadWaits(int thread);

} // namespace zr
