#pragma once

#include <cstddef>
#include <cstdint>

// The one memory interface of the vector renderer: the context, its tables,
// tessellators, paths and strokers allocate, grow and free through it.

namespace vgu {

class AllocatorI {
public:
    virtual ~AllocatorI() = default;
    // Allocates (ptr null), resizes (ptr and size set) or frees (size 0).
    // file and line name the caller for tracking allocators; may be null / 0.
    virtual void* realloc(void* ptr, size_t size, size_t align, const char* file, uint32_t line) = 0;
};

// The C heap, plus blocks aligned above 8 bytes: such a block keeps the
// distance from the heap block's start in the 4 bytes below the address it
// hands out. A block keeps one alignment class for its whole life.
class DefaultAllocator : public AllocatorI {
public:
    DefaultAllocator() = default;
    ~DefaultAllocator() override = default;
    void* realloc(void* ptr, size_t size, size_t align, const char* file, uint32_t line) override;
};

} // namespace vgu

namespace vg {

inline void* memAlloc(vgu::AllocatorI* allocator, size_t size, size_t align) {
    return allocator->realloc(nullptr, size, align, nullptr, 0);
}
inline void* memRealloc(vgu::AllocatorI* allocator, void* ptr, size_t size, size_t align) {
    return allocator->realloc(ptr, size, align, nullptr, 0);
}
inline void memFree(vgu::AllocatorI* allocator, void* ptr, size_t align) {
    if (ptr != nullptr) allocator->realloc(ptr, 0, align, nullptr, 0);
}

// Typed forms for arrays; count is in elements.
template <typename T>
T* arrayRealloc(vgu::AllocatorI* allocator, T* ptr, size_t count, size_t align = 16) {
    return static_cast<T*>(memRealloc(allocator, ptr, count * sizeof(T), align));
}

} // namespace vg
