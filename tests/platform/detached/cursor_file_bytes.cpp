/*
 * Builds cursor and icon files in memory for tests to decode. Each image becomes a block of
 * header, palette, colour rows and mask rows, and the blocks follow a directory that records their
 * sizes and offsets. Rows go in exactly as given, so the caller must supply them already padded
 * and matching the image's width, height and bit count.
 */
#include "cursor_file_bytes.h"

#include <cstddef>

namespace detached::test {

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low `count` bytes of value, lowest first, over bytes that must already exist: 0x0102
// with count 2 becomes 02 01.
void put(Bytes& bytes, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

Bytes bitmap(const CursorFileImage& image) {
    Bytes b(40, 0);
    put(b, 0, 40, 4);
    put(b, 4, uint32_t(image.width), 4);
    // The stored height covers the colour rows and the mask rows.
    put(b, 8, uint32_t(image.height * 2), 4);
    put(b, 12, 1, 2);
    put(b, 14, uint32_t(image.bits), 2);
    put(b, 32, uint32_t(image.palette.size() / 4), 4);
    b.insert(b.end(), image.palette.begin(), image.palette.end());
    for (auto row = image.rows.rbegin(); row != image.rows.rend(); ++row)
        b.insert(b.end(), row->begin(), row->end());
    for (auto row = image.maskRows.rbegin(); row != image.maskRows.rend(); ++row)
        b.insert(b.end(), row->begin(), row->end());
    return b;
}

} // namespace

Bytes cursorFile(const std::vector<CursorFileImage>& images, uint16_t type) {
    // The directory: a 6-byte header, then one 16-byte entry an image.
    Bytes file(6 + 16 * images.size(), 0);
    put(file, 2, type, 2);
    put(file, 4, uint32_t(images.size()), 2);
    for (size_t i = 0; i < images.size(); ++i) {
        const Bytes data = bitmap(images[i]);
        const size_t entry = 6 + 16 * i;
        // A width of 256 is stored as 0.
        file[entry] = file[entry + 1] = uint8_t(images[i].width);
        put(file, entry + 4, uint32_t(images[i].hotX), 2);
        put(file, entry + 6, uint32_t(images[i].hotY), 2);
        put(file, entry + 8, uint32_t(data.size()), 4);
        // The file's length before the append is this image's offset, so the insert must come
        // after: the first of one image lands at 6 + 16 = 22.
        put(file, entry + 12, uint32_t(file.size()), 4);
        file.insert(file.end(), data.begin(), data.end());
    }
    return file;
}

CursorFileImage solidCursorImage(int size, uint32_t bgra, int hotX, int hotY) {
    CursorFileImage image;
    image.width = image.height = size;
    image.hotX = hotX;
    image.hotY = hotY;
    Bytes row;
    // Pixels are stored blue, green, red, alpha: 0xFF102030 gives 30 20 10 FF.
    for (int x = 0; x < size; ++x)
        for (int shift : {0, 8, 16, 24})
            row.push_back(uint8_t(bgra >> shift));
    image.rows.assign(size_t(size), row);
    return image;
}

// A mask bit of 0 leaves its pixel showing.
Bytes solidCursorFile(int size, uint32_t bgra, int hotX, int hotY) {
    CursorFileImage image = solidCursorImage(size, bgra, hotX, hotY);
    // Mask rows are padded to whole 32-bit words.
    image.maskRows.assign(size_t(size), Bytes(size_t((size + 31) / 32 * 4), 0));
    return cursorFile({image});
}

} // namespace detached::test
