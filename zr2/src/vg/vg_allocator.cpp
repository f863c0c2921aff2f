/*
 * Serves allocation, resizing and freeing through one entry point on the C heap. Larger alignments
 * call back into the same function with alignment 0 for a bigger plain block, then shift the
 * address handed out inside it.
 */
#include "vg/vg_allocator.h"

#include <cstdlib>
#include <cstring>

namespace vgu {

namespace {

constexpr size_t kNaturalAlign = 8;

// The smallest multiple of align at least 4 bytes past the block start.
uint8_t* alignedPayload(uint8_t* block, size_t align) {
    // align must be a power of two for the mask to work. With align 16, a block at 1000 gives
    // 1019, rounded down to 1008, so the distance is 8.
    const uintptr_t raw = reinterpret_cast<uintptr_t>(block) + align + 3;
    return reinterpret_cast<uint8_t*>(raw & ~(uintptr_t(align) - 1));
}

uint32_t storedDistance(const void* payload) {
    uint32_t distance = 0;
    std::memcpy(&distance, static_cast<const uint8_t*>(payload) - 4, 4);
    return distance;
}

void storeDistance(uint8_t* payload, uint8_t* block) {
    const uint32_t distance = static_cast<uint32_t>(payload - block);
    std::memcpy(payload - 4, &distance, 4);
}

} // namespace

void* DefaultAllocator::realloc(void* ptr, size_t size, size_t align, const char* file, uint32_t line) {
    const bool overAligned = align > kNaturalAlign;
    if (size == 0) {
        if (ptr == nullptr) return nullptr;
        if (!overAligned) {
            std::free(ptr);
        } else {
            realloc(static_cast<uint8_t*>(ptr) - storedDistance(ptr), 0, 0, file, line);
        }
        return nullptr;
    }
    if (ptr == nullptr) {
        if (!overAligned) return std::malloc(size);
        auto* block = static_cast<uint8_t*>(realloc(nullptr, size + align, 0, file, line));
        if (block == nullptr) return nullptr;
        uint8_t* payload = alignedPayload(block, align);
        storeDistance(payload, block);
        return payload;
    }
    if (!overAligned) return std::realloc(ptr, size);
    // Must be read before the resize, which may release the old block.
    const uint32_t oldDistance = storedDistance(ptr);
    auto* block = static_cast<uint8_t*>(
        realloc(static_cast<uint8_t*>(ptr) - oldDistance, size + align, 0, file, line));
    if (block == nullptr) return nullptr;
    uint8_t* payload = alignedPayload(block, align);
    if (payload == block + oldDistance) return payload;
    // The heap may move the block to an address needing another distance, while the data stays at
    // the old one. Move it before storing the distance: going from 8 to 16, the stored bytes 12 to
    // 15 would overwrite data.
    std::memmove(payload, block + oldDistance, size);
    storeDistance(payload, block);
    return payload;
}

} // namespace vgu
