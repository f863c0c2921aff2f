#pragma once

#include <cstdint>
#include <vector>

namespace detached::test {

// One image of a cursor file: a bitmap of `bits` per pixel whose colour
// rows (top row first here, stored bottom-up) and mask rows are given as
// whole stored rows.
struct CursorFileImage {
    int width = 0, height = 0, bits = 32;
    int hotX = 0, hotY = 0;
    std::vector<uint8_t> palette;                // 4 bytes a colour
    std::vector<std::vector<uint8_t>> rows;      // colour rows, top first
    std::vector<std::vector<uint8_t>> maskRows;  // mask rows, top first; may be empty
};

// A Windows cursor (type 2) or icon (type 1) file of the images, in order.
std::vector<uint8_t> cursorFile(const std::vector<CursorFileImage>& images, uint16_t type = 2);

// A size x size image of 32-bit pixels, all `bgra`, without a mask.
CursorFileImage solidCursorImage(int size, uint32_t bgra, int hotX, int hotY);

// A cursor file of one solid image with its hot spot and an all-opaque mask.
std::vector<uint8_t> solidCursorFile(int size, uint32_t bgra, int hotX, int hotY);

} // namespace detached::test
