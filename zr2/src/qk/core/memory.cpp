#include "qk/core/memory.h"

#include <cstring>

namespace qk {

// A zero count may come with null pointers from empty containers; the C
// library leaves that undefined, so it is answered here without a call.

void* memCopy(void* dst, void const* src, size_t n) {
    if (n == 0) return dst;
    return std::memcpy(dst, src, n);
}

void* memMove(void* dst, void const* src, size_t n) {
    if (n == 0) return dst;
    return std::memmove(dst, src, n);
}

void* memSet(void* dst, unsigned char value, size_t n) {
    if (n == 0) return dst;
    return std::memset(dst, value, n);
}

int memCmp(void const* a, void const* b, size_t n) {
    if (n == 0) return 0;
    return std::memcmp(a, b, n);
}

} // namespace qk
