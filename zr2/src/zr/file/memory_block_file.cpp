/*
 * Passes reads and seeks on the block to the shared cursor functions, which check the bounds and
 * update position_ in place.
 */
#include "zr/file/memory_block_file.h"

#include "zr/file/memory_cursor.h"

namespace zr {

size_t MemoryBlockFile::read(void* buffer, size_t itemSize, size_t count) {
    return readWholeItems(data_, size_, position_, buffer, itemSize, count);
}

bool MemoryBlockFile::seek(int64_t offset, SeekOrigin origin) {
    return seekWithin(size_, position_, offset, origin);
}

} // namespace zr
