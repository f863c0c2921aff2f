// Windows cursor files: a directory of images, each a bitmap (colour rows
// followed by a one-bit transparency mask, both bottom-up) or a PNG.

#include "detached/linux/cursor_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace detached {

namespace {

constexpr size_t kDirectoryHeader = 6;
constexpr size_t kEntrySize = 16;
constexpr size_t kBitmapHeader = 40;
// Larger images are no pointer anyone wants, and keep the pixel buffer small.
constexpr int kMaxSide = 256;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// Bytes in one stored row of `bits` per pixel: rows are padded to 32 bits.
size_t rowBytes(int width, int bits) { return ((size_t(width) * size_t(bits) + 31) / 32) * 4; }

uint32_t premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
}

bool decodeBitmap(const uint8_t* data, size_t size, CursorImage& image) {
    if (size < kBitmapHeader || u32(data) < kBitmapHeader)
        return false;
    const size_t headerSize = u32(data);
    const int32_t width = int32_t(u32(data + 4));
    // The stored height covers the colour rows and the mask rows.
    const int32_t height = int32_t(u32(data + 8)) / 2;
    const int bits = u16(data + 14);
    const uint32_t compression = u32(data + 16);
    uint32_t colours = u32(data + 32);
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || compression != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    if (bits <= 8 && (colours == 0 || colours > (1u << bits)))
        colours = 1u << bits;
    if (bits > 8)
        colours = 0;
    if (headerSize > size || size - headerSize < size_t(colours) * 4)
        return false;
    const uint8_t* palette = data + headerSize;
    const uint8_t* colourRows = palette + size_t(colours) * 4;
    const size_t colourStride = rowBytes(width, bits);
    const size_t maskStride = rowBytes(width, 1);
    const size_t remaining = size - headerSize - size_t(colours) * 4;
    if (remaining < colourStride * size_t(height))
        return false;
    const uint8_t* maskRows = colourRows + colourStride * size_t(height);
    // Some 32-bit cursors leave out the mask and rely on their alpha.
    const bool hasMask = remaining >= (colourStride + maskStride) * size_t(height);

    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * size_t(height), 0);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = colourRows + colourStride * size_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t argb = 0xFF000000u;
            if (bits >= 24) {
                const uint8_t* p = row + size_t(x) * size_t(bits / 8);
                argb = (bits == 32 ? uint32_t(p[3]) << 24 : 0xFF000000u) | (uint32_t(p[2]) << 16) |
                       (uint32_t(p[1]) << 8) | p[0];
                anyAlpha |= bits == 32 && p[3] != 0;
            } else {
                const size_t bit = size_t(x) * size_t(bits);
                const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // An index past a short palette stays black.
                if (index < colours) {
                    const uint8_t* c = palette + size_t(index) * 4;
                    argb |= (uint32_t(c[2]) << 16) | (uint32_t(c[1]) << 8) | c[0];
                }
            }
            image.pixels[size_t(y) * size_t(width) + size_t(x)] = argb;
        }
    }
    // A 32-bit image with alpha ignores the mask; all others take their
    // transparency from it, and are opaque without one.
    const bool useMask = hasMask && !anyAlpha;
    for (int y = 0; y < height; ++y) {
        const uint8_t* maskRow = useMask ? maskRows + maskStride * size_t(height - 1 - y) : nullptr;
        for (int x = 0; x < width; ++x) {
            uint32_t& pixel = image.pixels[size_t(y) * size_t(width) + size_t(x)];
            uint32_t a = pixel >> 24;
            if (!anyAlpha)
                a = maskRow && ((maskRow[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
            pixel = premultiplied(a, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
        }
    }
    return true;
}

} // namespace

bool decodeCursorFile(const uint8_t* data, size_t size, CursorImage& image) {
    image = CursorImage{};
    if (!data || size <= 5 || u16(data) != 0)
        return false;
    const uint16_t type = u16(data + 2);
    const size_t count = u16(data + 4);
    if ((type != 1 && type != 2) || count == 0 || size < kDirectoryHeader + kEntrySize * count)
        return false;
    const uint8_t* chosen = nullptr;
    int chosenWidth = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + kDirectoryHeader + kEntrySize * i;
        const int width = entry[0] == 0 ? 256 : entry[0];
        if (!chosen || width < chosenWidth) {
            chosen = entry;
            chosenWidth = width;
        }
    }
    const size_t length = u32(chosen + 8);
    const size_t offset = u32(chosen + 12);
    if (offset > size || size - offset < length)
        return false;
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
    if (length >= sizeof(kPng) && std::memcmp(data + offset, kPng, sizeof(kPng)) == 0)
        return false;
    if (!decodeBitmap(data + offset, length, image)) {
        image = CursorImage{};
        return false;
    }
    if (type == 2) {
        image.hotX = std::min<int>(u16(chosen + 4), image.width - 1);
        image.hotY = std::min<int>(u16(chosen + 6), image.height - 1);
    }
    return true;
}

bool readCursorFile(const char* path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (!path)
        return false;
    // Not blocking, so that opening a FIFO without a writer returns at once.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && size_t(info.st_size) <= kMaxCursorFileBytes;
    if (ok) {
        // One byte more than allowed tells a file that grew since fstat.
        bytes.resize(size_t(info.st_size) + 1);
        size_t filled = 0;
        while (filled < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            filled += size_t(n);
            if (filled > kMaxCursorFileBytes) {
                ok = false;
                break;
            }
            if (filled == bytes.size())
                bytes.resize(std::min(bytes.size() * 2, kMaxCursorFileBytes + 1));
        }
        bytes.resize(ok ? filled : 0);
    }
    ::close(fd);
    return ok;
}

} // namespace detached
