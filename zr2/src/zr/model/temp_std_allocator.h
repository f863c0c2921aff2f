#pragma once

#include "qk/memory/arena_allocator.h"
#include "zr/runtime/zr_system.h"

#include <cstddef>
#include <vector>

namespace zr {

// Standard-container allocator over the calling thread's scratch arena. The
// memory goes back when the container is destroyed, so such containers are
// kept to the scope of one operation.
template <typename T>
class TempStdAllocator {
public:
    using value_type = T;

    TempStdAllocator() = default;
    template <typename U>
    TempStdAllocator(const TempStdAllocator<U>&) {}

    T* allocate(size_t n) {
        return static_cast<T*>(ZRSystem::getTempAllocator().alloc(n * sizeof(T), alignof(T) < 8 ? 8 : alignof(T)));
    }
    void deallocate(T* p, size_t) { ZRSystem::getTempAllocator().free(p); }

    template <typename U>
    bool operator==(const TempStdAllocator<U>&) const {
        return true;
    }
};

template <typename T>
using TempVector = std::vector<T, TempStdAllocator<T>>;

} // namespace zr
