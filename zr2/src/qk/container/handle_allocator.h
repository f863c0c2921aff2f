#pragma once

#include "qk/container/block_config.h"

#include <cstdint>

namespace qk {

// Allocates uint16_t handles below N with two inline arrays (a dense list of
// handles, live ones first, and each handle's slot in it), so callers can
// index their own N-record table by handle. Freeing swaps the handle to the
// end of the live part, which makes it the next alloc() result; a fresh or
// reset allocator returns 0, 1, 2, ... free() trusts its argument. Not
// thread-safe.
template <uint16_t N>
class HandleAllocatorT {
public:
    HandleAllocatorT() { resetHandles(); }

    uint16_t alloc() {
        if (size >= capacity) return kInvalidHandle;
        const uint16_t h = list[size];
        positions[h] = size;
        ++size;
        return h;
    }

    void free(uint16_t h) {
        const uint16_t position = positions[h];
        --size;
        const uint16_t moved = list[size];
        list[size] = h;
        positions[moved] = position;
        list[position] = moved;
    }

    bool isValid(uint16_t h) const { return h < N && positions[h] < size && list[positions[h]] == h; }

    uint16_t getSize() const { return size; }
    uint16_t getCapacity() const { return capacity; }
    uint16_t getLiveHandle(uint16_t position) const { return list[position]; }

    // Every handle free again, given out in increasing order.
    void resetHandles() {
        size = 0;
        for (uint16_t i = 0; i < N; ++i) {
            list[i] = i;
            positions[i] = kInvalidHandle;
        }
    }

private:
    uint16_t size = 0;
    uint16_t capacity = N;
    uint16_t list[N];
    uint16_t positions[N];
};

} // namespace qk
