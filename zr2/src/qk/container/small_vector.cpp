#include "qk/container/small_vector.h"

#include <cstdlib>

namespace qk {

void report_fatal_error(const char* message, bool genCrashDiag) {
    (void)message;
    if (genCrashDiag) abort();
    exit(1);
}

namespace {

void* safeMalloc(size_t bytes) {
    void* result = malloc(bytes);
    // malloc(0) may legitimately return null; ask for one byte instead.
    if (result == nullptr && bytes == 0) result = malloc(1);
    if (result == nullptr) abort();
    return result;
}

void* safeRealloc(void* ptr, size_t bytes) {
    void* result = realloc(ptr, bytes);
    if (result == nullptr && bytes == 0) result = malloc(1);
    if (result == nullptr) abort();
    return result;
}

// A heap block at the inline buffer's address would make the vector look
// small and leak the block. That can happen only when the inline buffer has
// no room and lies at the end of the object; then take a second block and
// let go of the first.
void* replaceAllocation(void* newElts, size_t elementSize, size_t newCapacity, size_t vSize = 0) {
    void* newEltsReplace = safeMalloc(newCapacity * elementSize);
    if (vSize) memcpy(newEltsReplace, newElts, vSize * elementSize);
    free(newElts);
    return newEltsReplace;
}

template <class SizeT>
size_t getNewCapacity(size_t minSize, size_t oldCapacity, size_t elementSize) {
    constexpr size_t maxSize = static_cast<size_t>(static_cast<SizeT>(-1));

    if constexpr (sizeof(SizeT) < sizeof(size_t)) {
        if (minSize > maxSize) abort();
    }
    if (oldCapacity == maxSize) abort();

    // Always at least double, so that appends cost amortised constant time.
    size_t newCapacity = 2 * oldCapacity + 1;
    newCapacity = std::min(std::max(newCapacity, minSize), maxSize);
    if (newCapacity > SIZE_MAX / elementSize) abort();
    return newCapacity;
}

} // namespace

template <class SizeT>
void* SmallVectorBase<SizeT>::mallocForGrow(void* firstEl, size_t minSize, size_t elementSize,
                                            size_t& newCapacity) {
    newCapacity = getNewCapacity<SizeT>(minSize, this->capacity(), elementSize);
    void* result = safeMalloc(newCapacity * elementSize);
    if (result == firstEl) result = replaceAllocation(result, elementSize, newCapacity);
    return result;
}

template <class SizeT>
void SmallVectorBase<SizeT>::grow_pod(void* firstEl, size_t minSize, size_t elementSize) {
    size_t newCapacity = getNewCapacity<SizeT>(minSize, this->capacity(), elementSize);
    void* newElts;
    if (data_ == firstEl) {
        newElts = safeMalloc(newCapacity * elementSize);
        if (newElts == firstEl) newElts = replaceAllocation(newElts, elementSize, newCapacity);
        memcpy(newElts, this->data_, size() * elementSize);
    } else {
        newElts = safeRealloc(this->data_, newCapacity * elementSize);
        if (newElts == firstEl) newElts = replaceAllocation(newElts, elementSize, newCapacity, size());
    }
    this->set_allocation_range(newElts, newCapacity);
}

template class SmallVectorBase<uint32_t>;
template class SmallVectorBase<uint64_t>;

} // namespace qk
