#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qk {

// The heap block behind ImmutableString and MutableString: a header followed
// by capacity characters and a terminator. Both string types use the same
// block so that MutableString::freeze and the formatters can hand text to an
// ImmutableString without copying.
//
// Threads: refCount is the only field that several threads may touch at once
// (copies of one ImmutableString living on different threads). Copies add
// without ordering; releases subtract with acquire-release so that the thread
// that frees the block sees every write made before the other releases.
struct StringBuffer {
    std::atomic<int32_t> refCount;
    uint64_t capacity;

    char* chars() { return reinterpret_cast<char*>(this + 1); }
    char const* chars() const { return reinterpret_cast<char const*>(this + 1); }

    // A block for capacity characters with refCount 1 and a NUL after the
    // last character. Allocation failure is not handled (aborts).
    static StringBuffer* create(size_t capacity);

    // Frees the block without looking at its count (the sole owner's path).
    static void destroy(StringBuffer* buffer);

    void retain() { refCount.fetch_add(1, std::memory_order_relaxed); }

    // Drops one count; frees the block when this was the last one.
    void release();

    // Meaningful only to the sole owner; another thread may copy the string
    // the moment after this read unless the owner prevents it. Acquire pairs
    // with the release of the last other copy, so that copy's reads of the
    // characters happen before the owner writes them in place.
    bool isSoleOwner() const { return refCount.load(std::memory_order_acquire) == 1; }
};

static_assert(sizeof(StringBuffer) == 16, "the characters start 16 bytes into the block");

} // namespace qk
