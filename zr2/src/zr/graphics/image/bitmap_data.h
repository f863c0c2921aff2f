#pragma once

#include "qk/math/rect.h"
#include "qk/math/vec2.h"

#include <cstddef>
#include <cstdint>

namespace zr {

// A picture in memory: RGBA rows, top row first, tightly packed (or BC7
// blocks when Compressed is set). The buffer is owned (grows only, in steps
// of 256 bytes) or borrowed (released through releaseFn). An owned buffer is
// one the bitmap made or one it adopted from malloc, and is freed with free;
// the large ones the bitmap and the decoders make are mapped on their own
// (pixel_memory.h) and unmapped instead, which the bitmap tells apart by
// itself. A bitmap belongs to one thread at a time.
class BitmapData {
public:
    enum Flags : uint32_t { None = 0, Premultiplied = 1, Opaque = 2, Compressed = 4 };

    int width = 0;
    int height = 0;
    unsigned char* pixels = nullptr;
    uint64_t capacity = 0; // 0 for a borrowed buffer
    uint32_t flags = None;
    void* userData = nullptr;
    void (*releaseFn)(void*) = nullptr;

    BitmapData() = default;
    // Undefined contents; empty when allocation fails.
    explicit BitmapData(qk::Vec2T<int> size);
    // Adopts a malloc'ed buffer.
    BitmapData(qk::Vec2T<int> size, unsigned char* adopted, uint32_t newFlags);
    BitmapData(BitmapData&& other) noexcept;
    BitmapData& operator=(BitmapData&& other) noexcept;
    BitmapData(const BitmapData& other);
    BitmapData& operator=(const BitmapData& other);
    ~BitmapData();

    bool empty() const { return width <= 0 || height <= 0 || pixels == nullptr; }
    qk::Vec2T<int> size() const { return {width, height}; }
    // Bytes of the picture: RGBA, or the BC7 blocks when compressed.
    size_t byteCount() const;
    static size_t compressedByteCount(int w, int h);

    void freeData();
    // An owned buffer of the size, contents undefined; false when it cannot
    // grow (size and flags then stay).
    bool reset(qk::Vec2T<int> newSize, uint32_t newFlags);
    // Adopts a malloc'ed buffer, freeing the one held.
    void reset(qk::Vec2T<int> newSize, unsigned char* adopted, uint32_t newFlags);
    void resetBorrowed(qk::Vec2T<int> newSize, const unsigned char* borrowed, uint32_t newFlags, void* user,
                       void (*release)(void*));
    bool copyFrom(const BitmapData& other);
    bool copyFrom(qk::Vec2T<int> newSize, const unsigned char* source, uint32_t newFlags);
    // Hands an owned buffer over to the caller, who frees it with free (a
    // mapped one is handed over as a malloc'ed copy); null for a borrowed
    // buffer or an empty bitmap, and when that copy cannot be made (the
    // bitmap then keeps its buffer).
    unsigned char* release(unsigned long& outCapacity);

    void clearPixels();
    bool getPixelValue(const qk::Vec2T<int>& position, unsigned int& value) const;
    bool getCenterPixelValue(unsigned int& value) const;
    // The bounding box of the first band of rows holding opaque pixels.
    qk::RectT<int> getInnerOpaqueRect() const;
    void preMultiplyAlpha();

private:
    void releaseBuffer();
    void dropBorrowed();
    bool ensureCapacity(uint64_t bytes);
};

// BGRA to RGBA in place, for pixels read back from the renderer.
void swizzleBgraToRgba(unsigned char* pixels, unsigned int width, unsigned int height);

} // namespace zr
