#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace detached {

// A pointer image ready for the X server: premultiplied ARGB pixels, row
// by row from the top, and the hot spot.
struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels;
};

// Reads a Windows cursor (.cur) or icon (.ico) file: the narrowest image of
// its directory (the first of equal widths) with that entry's hot spot
// (0, 0 for an icon). Images stored as bitmaps of 1, 4, 8, 24 or 32 bits
// are read with their transparency mask; PNG-compressed images are not.
// False for anything else or for data that ends early.
bool decodeCursorFile(const uint8_t* data, size_t size, CursorImage& image);

// Far above any real pointer file (a full directory and dozens of the
// largest images); more is refused unread.
inline constexpr size_t kMaxCursorFileBytes = size_t(16) << 20;

// The bytes of a pointer file named by path. False, with nothing read, for
// anything but a regular file (a FIFO or device would block or never end)
// and for files above kMaxCursorFileBytes.
bool readCursorFile(const char* path, std::vector<uint8_t>& bytes);

} // namespace detached
