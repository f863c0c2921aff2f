#pragma once

#include <cstdint>

namespace qk {
class ArenaAllocator;
}

namespace zr {

// Process-wide services. For now only the per-thread scratch arenas: every
// thread gets its own qk::ArenaAllocator on first use, destroyed when the
// thread ends. All functions act on the calling thread's arena.
class ZRSystem {
public:
    static qk::ArenaAllocator& getTempAllocator();
    // 0 means 4096; applies at once to later blocks of an existing arena.
    static void setTempAllocatorBlockSize(uint64_t size);
    static bool tempAllocatorIsEmpty();
    // Destroys the calling thread's arena unless it holds live allocations.
    static void releaseTempAllocator();
    // Scratch arenas alive in the process, over all threads.
    static int64_t getLiveTempAllocatorCount();
};

} // namespace zr
