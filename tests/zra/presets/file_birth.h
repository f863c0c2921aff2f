#pragma once

#include <string>

namespace zra::test {

// Waits (at most a second) until the file system's clock has passed the
// birth time of the file at `path`, so that a file made afterwards is told
// from it by its birth time even where it gets the same inode number: the
// clock may move only once in several milliseconds, and a file deleted and
// made again within one of its ticks is the same file to the library. A
// tool that deletes or replaces a preset never does it that fast.
void waitPastBirthOf(const std::string& path);

} // namespace zra::test
