#pragma once

#include <cstdint>

namespace zr {
class BitmapFragment;
class DrawList;
} // namespace zr

namespace kvui {

// One packed image: how the parts of its untrimmed picture were trimmed
// and where they landed. A sheet has either one rectangle per cell or a
// grid of equal cells.
struct SpriteSheet {
    struct Rect {
        int32_t x, y, w, h;
    };
    struct Cell {
        // Packed position and size (width 0: empty), and where the kept
        // part sat inside its untrimmed cell.
        uint16_t px, py, w, h, ox, oy;
    };
    uint32_t key; // the image id
    uint16_t fullW, fullH;
    uint16_t packedW, packedH;
    uint16_t cellCount;
    uint16_t columns, rows;
    uint8_t rowMajor;
    const Rect* rects; // null for a grid sheet
    const Cell* cells;
};

// Sheets sorted by key.
struct SpriteTable {
    const SpriteSheet* sheets = nullptr;
    uint32_t count = 0;

    const SpriteSheet* find(uint32_t key) const;
};

// Draws the region (srcX, srcY, srcW, srcH) of the untrimmed picture of
// fragment into (x, y, w, h), tinted by color (white: as is). Without a
// sheet for the fragment's image the fragment is the picture itself.
void drawPart(zr::DrawList* list, const SpriteTable* table, const zr::BitmapFragment* fragment, float x, float y,
              float w, float h, float srcX, float srcY, float srcW, float srcH, uint32_t color);

} // namespace kvui
