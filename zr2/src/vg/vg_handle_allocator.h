#pragma once

#include "vg/vg_allocator.h"

#include <cstdint>

namespace vg {

// 16-bit handles over a table sized at run time: a dense list of handles,
// live ones first, and each handle's position in it. Freeing a handle that
// is not live does nothing.
struct HandleAllocator {
    uint16_t count = 0;
    uint16_t capacity = 0;
    uint16_t* dense = nullptr;
    uint16_t* sparse = nullptr;

    bool init(vgu::AllocatorI* allocator, uint16_t handleCount);
    void release(vgu::AllocatorI* allocator);
    uint16_t alloc();
    bool isLive(uint16_t h) const { return h < capacity && sparse[h] < count && dense[sparse[h]] == h; }
    void free(uint16_t h);
};

} // namespace vg
