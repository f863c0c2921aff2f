/*
 * Allocates and frees the header, characters and terminator as one malloc block, ending the
 * count's lifetime before the memory goes.
 */
#include "qk/string/string_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace qk {

StringBuffer* StringBuffer::create(size_t capacity) {
    // Keeps the sum passed to malloc from wrapping round to a block smaller than the capacity.
    if (capacity > SIZE_MAX - sizeof(StringBuffer) - 1) std::abort();
    void* block = std::malloc(sizeof(StringBuffer) + capacity + 1);
    if (!block) std::abort();
    auto* buffer = static_cast<StringBuffer*>(block);
    new (&buffer->refCount) std::atomic<int32_t>(1);
    buffer->capacity = capacity;
    buffer->chars()[capacity] = '\0';
    return buffer;
}

void StringBuffer::destroy(StringBuffer* buffer) {
    if (!buffer) return;
    buffer->refCount.~atomic();
    std::free(buffer);
}

void StringBuffer::release() {
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(this);
}

} // namespace qk
