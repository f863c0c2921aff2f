/*
 * Bounds-checked reading and seeking over a block of bytes. The caller keeps the position and
 * passes it by reference; a refused call leaves it as it was.
 */
#include "zr/file/memory_cursor.h"

#include <cstring>

namespace zr {

size_t readWholeItems(uint8_t const* data, int64_t size, int64_t& position, void* buffer, size_t itemSize,
                      size_t count) {
    if (itemSize == 0 || position < 0 || position >= size) return 0;
    uint64_t const left = static_cast<uint64_t>(size - position);
    // Dividing first keeps n * itemSize within the bytes left, so the product cannot overflow.
    // With 10 bytes left and an itemSize of 4, two items are copied and the last 2 bytes stay
    // unread.
    uint64_t const fit = left / itemSize;
    size_t const n = fit < count ? static_cast<size_t>(fit) : count;
    size_t const bytes = n * itemSize;
    if (bytes > 0) std::memcpy(buffer, data + position, bytes);
    position += static_cast<int64_t>(bytes);
    return n;
}

bool seekWithin(int64_t size, int64_t& position, int64_t offset, FileSystemFileI::SeekOrigin origin) {
    int64_t target = position;
    // Offsets come from callers that may pass anything: refuse what would overflow.
    auto add = [&](int64_t base) { return !__builtin_add_overflow(base, offset, &target); };
    bool ok = true;
    switch (origin) {
    case FileSystemFileI::End:
        ok = add(size);
        break;
    case FileSystemFileI::Current:
        ok = add(position);
        break;
    case FileSystemFileI::Begin:
        target = offset;
        break;
    default:
        break;
    }
    // A target equal to size is accepted: it is the end position, where a read returns 0.
    if (!ok || target < 0 || target > size) return false;
    position = target;
    return true;
}

} // namespace zr
