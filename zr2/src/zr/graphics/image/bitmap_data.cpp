/*
 * Holds a picture's pixels along with the knowledge of who must free them. A non-null releaseFn
 * marks a borrowed buffer; otherwise the pixels go back through pixelFree. Functions that fill the
 * bitmap first drop a borrowed buffer and then go through ensureCapacity, which keeps an owned
 * buffer that is large enough, so a bitmap can be refilled without a new allocation. The pixel
 * functions further down step by four bytes a pixel and thus expect plain RGBA rows.
 */
#include "zr/graphics/image/bitmap_data.h"

#include "zr/graphics/image/pixel_memory.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace zr {

namespace {

// Widened before multiplying, since 32768 x 32768 x 4 does not fit an int. Callers test for
// positive sizes first, because a negative int would become a huge unsigned value.
uint64_t rgbaBytes(int w, int h) {
    return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4;
}

} // namespace

BitmapData::BitmapData(qk::Vec2T<int> newSize) {
    if (newSize.x > 0 && newSize.y > 0 && ensureCapacity(rgbaBytes(newSize.x, newSize.y))) {
        width = newSize.x;
        height = newSize.y;
    }
}

BitmapData::BitmapData(qk::Vec2T<int> newSize, unsigned char* adopted, uint32_t newFlags) {
    reset(newSize, adopted, newFlags);
}

BitmapData::BitmapData(BitmapData&& other) noexcept
    : width(other.width), height(other.height), pixels(other.pixels), capacity(other.capacity),
      flags(other.flags), userData(other.userData), releaseFn(other.releaseFn) {
    // The source must end up without pixels and releaseFn, or both destructors would release the
    // same buffer.
    other.width = other.height = 0;
    other.pixels = nullptr;
    other.capacity = 0;
    other.flags = None;
    other.userData = nullptr;
    other.releaseFn = nullptr;
}

BitmapData& BitmapData::operator=(BitmapData&& other) noexcept {
    if (this == &other) return *this;
    // Must come before the members are overwritten, as pixels, userData and releaseFn are what is
    // needed to free the old buffer.
    releaseBuffer();
    width = std::exchange(other.width, 0);
    height = std::exchange(other.height, 0);
    pixels = std::exchange(other.pixels, nullptr);
    capacity = std::exchange(other.capacity, 0);
    flags = std::exchange(other.flags, None);
    userData = std::exchange(other.userData, nullptr);
    releaseFn = std::exchange(other.releaseFn, nullptr);
    return *this;
}

BitmapData::BitmapData(const BitmapData& other) {
    copyFrom(other);
}

BitmapData& BitmapData::operator=(const BitmapData& other) {
    // Copying onto itself would go wrong for a borrowed buffer, which copyFrom gives back before
    // it reads the source.
    if (this != &other) copyFrom(other);
    return *this;
}

BitmapData::~BitmapData() {
    releaseBuffer();
}

// A block covers 4 x 4 pixels in 16 bytes, and partial blocks count whole. For 5 x 5 a row of
// blocks takes 5 * 4 + 12 = 32 bytes and there are (5 + 3) / 4 = 2 rows, so 64 bytes.
size_t BitmapData::compressedByteCount(int w, int h) {
    if (w <= 0 || h <= 0) return 0;
    return static_cast<size_t>((static_cast<uint64_t>(w) * 4 + 12) & ~uint64_t{15}) *
           static_cast<size_t>((static_cast<uint64_t>(h) + 3) / 4);
}

size_t BitmapData::byteCount() const {
    if (width <= 0 || height <= 0) return 0;
    if ((flags & Compressed) != 0) return compressedByteCount(width, height);
    return static_cast<size_t>(rgbaBytes(width, height));
}

// Leaves width, height and flags alone. Callers set them afterwards or rely on the null pixels,
// which make empty() true.
void BitmapData::releaseBuffer() {
    if (releaseFn != nullptr) {
        releaseFn(userData);
    } else {
        pixelFree(pixels); // free, or the unmapping of a block mapped on its own
    }
    pixels = nullptr;
    capacity = 0;
    userData = nullptr;
    releaseFn = nullptr;
}

void BitmapData::freeData() {
    releaseBuffer();
}

void BitmapData::dropBorrowed() {
    if (releaseFn != nullptr) releaseBuffer();
}

// Expects a borrowed buffer to be dropped already, since pixelRealloc may be given only owned
// memory. 10 x 10 pixels need 400 bytes and get 512. On failure pixels and capacity keep their
// values.
bool BitmapData::ensureCapacity(uint64_t bytes) {
    if (bytes <= capacity && pixels != nullptr) return true;
    const uint64_t rounded = (bytes + 255) & ~uint64_t{255};
    // With a 32-bit size_t the cast below would cut off the high bits and ask for too small a
    // buffer.
    if (rounded > SIZE_MAX) return false;
    auto* grown = static_cast<unsigned char*>(pixelRealloc(pixels, static_cast<size_t>(rounded)));
    if (grown == nullptr) return false;
    pixels = grown;
    capacity = rounded;
    return true;
}

bool BitmapData::reset(qk::Vec2T<int> newSize, uint32_t newFlags) {
    dropBorrowed();
    if (newSize.x >= 1 && newSize.y >= 1) {
        if (!ensureCapacity(rgbaBytes(newSize.x, newSize.y))) return false;
        width = newSize.x;
        height = newSize.y;
    } else {
        // An empty size keeps the owned buffer and its capacity for the next reset.
        width = height = 0;
    }
    flags = newFlags;
    return true;
}

void BitmapData::reset(qk::Vec2T<int> newSize, unsigned char* adopted, uint32_t newFlags) {
    releaseBuffer();
    width = newSize.x;
    height = newSize.y;
    flags = newFlags;
    pixels = adopted;
    // The real length of the allocation is not passed in, so the adopted buffer must hold at least
    // this much: later resets reuse it up to this capacity without growing it.
    capacity = newSize.x > 0 && newSize.y > 0 ? rgbaBytes(newSize.x, newSize.y) : 0;
}

void BitmapData::resetBorrowed(qk::Vec2T<int> newSize, const unsigned char* borrowed, uint32_t newFlags,
                               void* user, void (*release)(void*)) {
    releaseBuffer();
    width = newSize.x;
    height = newSize.y;
    flags = newFlags;
    pixels = const_cast<unsigned char*>(borrowed); // never written through a borrowed pointer
    capacity = 0;
    userData = user;
    // From here on releaseFn decides ownership. With a null release the buffer would count as
    // owned and end up in pixelFree.
    releaseFn = release;
}

bool BitmapData::copyFrom(const BitmapData& other) {
    // Compressed blocks may take more bytes than width x height x 4 for
    // narrow pictures (a 1-wide row of blocks holds 16 bytes per 4 rows).
    dropBorrowed();
    const size_t bytes = other.byteCount();
    if (other.width >= 1 && other.height >= 1) {
        uint64_t needed = rgbaBytes(other.width, other.height);
        // A compressed 1 x 1 picture needs 16 bytes for its block, not the 4 of a single RGBA
        // pixel.
        if (bytes > needed) needed = bytes;
        if (!ensureCapacity(needed)) return false;
        width = other.width;
        height = other.height;
    } else {
        width = height = 0;
    }
    flags = other.flags;
    if (other.pixels != nullptr && bytes > 0) std::memcpy(pixels, other.pixels, bytes);
    return true;
}

bool BitmapData::copyFrom(qk::Vec2T<int> newSize, const unsigned char* source, uint32_t) {
    if (!reset(newSize, None)) return false;
    if (source != nullptr && width > 0 && height > 0)
        std::memcpy(pixels, source, static_cast<size_t>(rgbaBytes(width, height)));
    return true;
}

unsigned char* BitmapData::release(unsigned long& outCapacity) {
    if (releaseFn != nullptr || width < 1 || height < 1 || pixels == nullptr) {
        outCapacity = 0;
        return nullptr;
    }
    // The caller will use free, which cannot take a mapped buffer. The members are cleared only
    // once this has succeeded.
    auto* taken = static_cast<unsigned char*>(pixelToHeap(pixels));
    if (taken == nullptr) {
        outCapacity = 0;
        return nullptr;
    }
    outCapacity = static_cast<unsigned long>(capacity);
    pixels = nullptr;
    width = height = 0;
    capacity = 0;
    flags = None;
    return taken;
}

void BitmapData::clearPixels() {
    if (pixels != nullptr && width > 0 && height > 0)
        std::memset(pixels, 0, static_cast<size_t>(rgbaBytes(width, height)));
}

bool BitmapData::getPixelValue(const qk::Vec2T<int>& position, unsigned int& value) const {
    value = 0;
    if (pixels == nullptr || position.x < 0 || position.y < 0 || position.x >= width || position.y >= height)
        return false;
    // Copied byte by byte in memory order, so on a little-endian machine red lands in the lowest
    // eight bits and alpha in the highest.
    std::memcpy(&value, pixels + (static_cast<size_t>(position.y) * width + position.x) * 4, 4);
    return true;
}

bool BitmapData::getCenterPixelValue(unsigned int& value) const {
    return getPixelValue({width / 2, height / 2}, value);
}

qk::RectT<int> BitmapData::getInnerOpaqueRect() const {
    if (pixels == nullptr || (flags & Opaque) != 0) return {0, 0, width, height};
    if (width < 1 || height < 1) return {};
    // These start values lie outside the picture, so the first opaque pixel replaces all four.
    // Opaque pixels in columns 2 to 5 then give a width of 5 - 2 + 1 = 4. The box can still
    // enclose pixels that are not opaque.
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = pixels + static_cast<size_t>(y) * width * 4;
        bool any = false;
        for (int x = 0; x < width; ++x) {
            if (row[x * 4 + 3] != 255) continue;
            any = true;
            if (x < left) left = x;
            if (x > right) right = x;
        }
        if (any) {
            if (y < top) top = y;
            bottom = y;
        } else if (bottom >= 0) {
            break; // only the first band counts
        }
    }
    if (bottom < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

void BitmapData::preMultiplyAlpha() {
    // The flag keeps a second call from darkening the colours again.
    if ((flags & Premultiplied) != 0 || pixels == nullptr) return;
    const size_t count = width > 0 && height > 0 ? static_cast<size_t>(width) * height : 0;
    for (size_t i = 0; i < count; ++i) {
        unsigned char* px = pixels + i * 4;
        const unsigned alpha = px[3];
        // The shift by 8 stands in for a division by 255: 200 at alpha 128 gives 25601 >> 8 = 100.
        // Alpha itself stays as it is.
        for (int c = 0; c < 3; ++c)
            px[c] = static_cast<unsigned char>((px[c] * alpha + 1) >> 8);
    }
    flags |= Premultiplied;
}

// Rows must be tightly packed, as the pixels are walked as one run. A second call restores the
// input.
void swizzleBgraToRgba(unsigned char* pixels, unsigned int width, unsigned int height) {
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i)
        std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}

} // namespace zr
