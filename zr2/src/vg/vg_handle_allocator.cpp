/*
 * Keeps live handles at the front of dense and moves the border between live and free, so alloc
 * and free take constant time.
 */
#include "vg/vg_handle_allocator.h"

namespace vg {

bool HandleAllocator::init(vgu::AllocatorI* allocator, uint16_t handleCount) {
    count = 0;
    capacity = 0;
    dense = sparse = nullptr;
    if (handleCount == 0) return true;
    // One block holds both tables, so release frees dense alone.
    dense = arrayRealloc<uint16_t>(allocator, nullptr, size_t(handleCount) * 2, 8);
    if (dense == nullptr) return false;
    sparse = dense + handleCount;
    capacity = handleCount;
    for (uint16_t i = 0; i < handleCount; ++i)
        dense[i] = sparse[i] = i;
    return true;
}

void HandleAllocator::release(vgu::AllocatorI* allocator) {
    memFree(allocator, dense, 8);
    dense = sparse = nullptr;
    count = capacity = 0;
}

uint16_t HandleAllocator::alloc() {
    if (count >= capacity) return 0xFFFF;
    const uint16_t h = dense[count];
    sparse[h] = count;
    ++count;
    return h;
}

void HandleAllocator::free(uint16_t h) {
    if (!isLive(h)) return;
    // Swaps h with the last live handle: freeing 0 from {0, 1, 2} leaves {2, 1, 0} with count 2,
    // and the next alloc returns 0.
    const uint16_t i = sparse[h];
    --count;
    const uint16_t moved = dense[count];
    dense[i] = moved;
    dense[count] = h;
    sparse[moved] = i;
    sparse[h] = count;
}

} // namespace vg
