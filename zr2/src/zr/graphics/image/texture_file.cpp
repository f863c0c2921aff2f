/*
 * Checks the header of a texture file and turns its BC7 payload into a bitmap, either still
 * compressed or decoded to RGBA. Everything goes through textureFileBlocks, so loading works only
 * on sizes that were checked against the data's length.
 */
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/pixel_memory.h"
#include "zr/graphics/image/texture_compression.h"

#include <cstdlib>
#include <cstring>

namespace zr::texcomp {

namespace {

constexpr unsigned kMaxSide = 65532;

// Built byte by byte, so neither the host's byte order nor the alignment of p matters.
uint32_t readLe32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t readLe16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Partial blocks count in full: 5 x 5 pixels need 2 x 2 blocks, or 64 bytes.
size_t payloadSize(unsigned width, unsigned height) {
    return static_cast<size_t>((width + 3) / 4) * 16 * ((height + 3) / 4);
}

} // namespace

bool isTextureFile(const unsigned char* data, size_t length) {
    return data != nullptr && length >= kTextureFileHeaderSize && std::memcmp(data, "ZRTX", 4) == 0;
}

const unsigned char* textureFileBlocks(const unsigned char* data, size_t length, unsigned& width,
                                       unsigned& height) {
    if (!isTextureFile(data, length) || readLe16(data + 4) != 1 || readLe16(data + 6) != 1) return nullptr;
    const uint32_t w = readLe32(data + 8);
    const uint32_t h = readLe32(data + 12);
    if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide) return nullptr;
    const size_t payload = payloadSize(w, h);
    // The stored size must match the one computed from the sides, while extra bytes after the
    // payload are accepted. The subtraction can't wrap, because isTextureFile has required a whole
    // header.
    if (readLe32(data + 16) != payload || length - kTextureFileHeaderSize < payload) return nullptr;
    width = w;
    height = h;
    return data + kTextureFileHeaderSize;
}

bool loadTextureFile(const unsigned char* data, size_t length, bool keepCompressed, BitmapData& out) {
    unsigned width = 0;
    unsigned height = 0;
    const unsigned char* blocks = textureFileBlocks(data, length, width, height);
    if (blocks == nullptr) return false;
    const qk::Vec2T<int> size{static_cast<int>(width), static_cast<int>(height)};
    if (keepCompressed) {
        const size_t bytes = payloadSize(width, height);
        auto* copy = static_cast<unsigned char*>(pixelAlloc(bytes));
        if (copy == nullptr) return false;
        std::memcpy(copy, blocks, bytes);
        out.reset(size, copy, BitmapData::Compressed);
        return true;
    }
    // The decoder writes whole blocks, so the buffer must have room for the padded size.
    const unsigned paddedW = (width + 3) / 4 * 4;
    const unsigned paddedH = (height + 3) / 4 * 4;
    auto* rgba = static_cast<unsigned char*>(pixelAlloc(static_cast<size_t>(paddedW) * paddedH * 4));
    if (rgba == nullptr) return false;
    decodeBC7(blocks, paddedW, paddedH, rgba);
    // Closes the gaps that padding left at the row ends. With width 5 padded to 8, row 1 moves
    // from byte 32 to byte 20. Rows go in ascending order so that none is overwritten before it
    // has moved, and source and target may overlap, hence memmove.
    if (paddedW != width) {
        for (unsigned row = 1; row < height; ++row)
            std::memmove(rgba + static_cast<size_t>(row) * width * 4, rgba + static_cast<size_t>(row) * paddedW * 4,
                         static_cast<size_t>(width) * 4);
    }
    out.reset(size, rgba, BitmapData::None);
    return true;
}

} // namespace zr::texcomp
