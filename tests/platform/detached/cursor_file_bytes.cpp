#include "cursor_file_bytes.h"

#include <cstddef>

namespace detached::test {

namespace {

void put(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

} // namespace

std::vector<uint8_t> solidCursorFile(int size, uint32_t bgra, int hotX, int hotY) {
    // Directory, one 16-byte entry, then the bitmap: header, colour rows,
    // mask rows padded to whole 32-bit words.
    const size_t maskRow = size_t((size + 31) / 32 * 4);
    const size_t image = 40 + size_t(size * size) * 4 + maskRow * size_t(size);
    std::vector<uint8_t> file(22 + image, 0);
    put(file, 2, 2, 2);
    put(file, 4, 1, 2);
    file[6] = file[7] = uint8_t(size);
    put(file, 10, uint32_t(hotX), 2);
    put(file, 12, uint32_t(hotY), 2);
    put(file, 14, uint32_t(image), 4);
    put(file, 18, 22, 4);
    put(file, 22, 40, 4);
    put(file, 26, uint32_t(size), 4);
    put(file, 30, uint32_t(size * 2), 4);
    put(file, 34, 1, 2);
    put(file, 36, 32, 2);
    for (size_t i = 0; i < size_t(size * size); ++i)
        put(file, 62 + i * 4, bgra, 4);
    return file;
}

} // namespace detached::test
