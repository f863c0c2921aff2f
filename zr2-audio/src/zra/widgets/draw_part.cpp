/*
 * Draws a part of an image whose sprites may be stored trimmed and packed, while callers go on
 * giving source rectangles in the untrimmed layout. drawPart looks the fragment up in the sprite
 * table and, with no entry, stretches the image in one call. Otherwise it goes through the sheet's
 * cells, as a regular grid or as listed rectangles, and drawCell clips each one and maps it from
 * its packed place to the destination.
 */
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/graphics/render/draw_list.h"
#include "zra/widgets/sprite_table.h"

#include <algorithm>
#include <cmath>

namespace kvui {

namespace {

struct Region {
    float x, y, w, h;
};

// src is in untrimmed sheet units and dst in the caller's drawing units. kx and ky turn
// packed-sheet units into the fragment's own pixels.
struct Target {
    zr::DrawList* list;
    const zr::BitmapFragment* fragment;
    Region dst;
    Region src;
    float kx, ky;
    uint32_t color;
};

void blit(const Target& t, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh) {
    // The draw list takes the destination rectangle first and the source second, the reverse of
    // this function's parameters.
    const float part[8] = {dx, dy, dw, dh, sx, sy, sw, sh};
    t.list->atlasImageStretchPart(t.fragment->image, part, qk::Color(t.color), 0);
}

// Clips one cell's kept content (at content x/y in untrimmed coordinates)
// to the region and draws what is left from its packed place.
void drawCell(const Target& t, float contentX, float contentY, const SpriteSheet::Cell& cell) {
    if (cell.w == 0) return;
    const float left = std::max(contentX, t.src.x), top = std::max(contentY, t.src.y);
    const float right = std::min(contentX + cell.w, t.src.x + t.src.w);
    const float bottom = std::min(contentY + cell.h, t.src.y + t.src.h);
    if (right <= left || bottom <= top) return;
    // The scale comes from the whole region, not the clipped piece, so trimmed content keeps its
    // place: with a source 100 wide drawn 50 wide, content starting 20 in lands 10 in.
    const float sx = t.dst.w / t.src.w, sy = t.dst.h / t.src.h;
    const float cw = right - left, ch = bottom - top;
    blit(t, t.kx * (cell.px + left - contentX), t.ky * (cell.py + top - contentY), t.kx * cw, t.ky * ch,
         t.dst.x + (left - t.src.x) * sx, t.dst.y + (top - t.src.y) * sy, sx * cw, sy * ch);
}

void drawGrid(const Target& t, const SpriteSheet& sheet) {
    if (sheet.columns == 0 || sheet.rows == 0) return;
    const float cellW = float(sheet.fullW) / sheet.columns, cellH = float(sheet.fullH) / sheet.rows;
    // Keeps a region that ends exactly on a cell border from pulling in the neighbour: with cells
    // 32 wide, 32 to 64 selects column 1 alone, where a plain floor of 64 / 32 would add column 2.
    constexpr float kInset = 1.0f / 64.0f;
    auto range = [](float lo, float hi, float size, int n, int& first, int& last) {
        first = std::clamp(int(std::floor((lo + kInset) / size)), 0, n - 1);
        last = std::clamp(int(std::floor((hi - kInset) / size)), 0, n - 1);
    };
    int c0, c1, r0, r1;
    range(t.src.x, t.src.x + t.src.w, cellW, sheet.columns, c0, c1);
    range(t.src.y, t.src.y + t.src.h, cellH, sheet.rows, r0, r1);
    for (int j = r0; j <= r1; ++j)
        for (int i = c0; i <= c1; ++i) {
            // With 4 columns and 3 rows, column 1 of row 2 is entry 1 + 2 * 4 = 9 by rows, or 2 +
            // 1 * 3 = 5 by columns. Places past cellCount are skipped, so the grid need not be
            // full.
            const int entry = sheet.rowMajor ? i + j * sheet.columns : j + i * sheet.rows;
            if (entry >= sheet.cellCount) continue;
            const SpriteSheet::Cell& cell = sheet.cells[entry];
            drawCell(t, i * cellW + cell.ox, j * cellH + cell.oy, cell);
        }
}

} // namespace

// Binary search for the first key not below the wanted one, so the sheets must be sorted by
// ascending key.
const SpriteSheet* SpriteTable::find(uint32_t key) const {
    if (sheets == nullptr || count == 0) return nullptr;
    uint32_t lo = 0, hi = count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (sheets[mid].key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < count && sheets[lo].key == key ? &sheets[lo] : nullptr;
}

void drawPart(zr::DrawList* list, const SpriteTable* table, const zr::BitmapFragment* fragment, float x, float y,
              float w, float h, float srcX, float srcY, float srcW, float srcH, uint32_t color) {
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes; drawCell
    // divides by both.
    if (list == nullptr || fragment == nullptr || !(srcW > 0) || !(srcH > 0)) return;
    const SpriteSheet* sheet = table != nullptr ? table->find(fragment->id) : nullptr;
    if (sheet == nullptr) {
        const float part[8] = {x, y, w, h, srcX, srcY, srcW, srcH};
        list->atlasImageStretchPart(fragment->image, part, qk::Color(color), 0);
        return;
    }
    // Allows for an image loaded at another size than the one it was packed at: 1024 pixels for a
    // packed width of 512 gives 2. An unset packed size means no scaling.
    const float kx = sheet->packedW > 0 ? float(fragment->size.x) / sheet->packedW : 1.0f;
    const float ky = sheet->packedH > 0 ? float(fragment->size.y) / sheet->packedH : 1.0f;
    const Target t{list, fragment, {x, y, w, h}, {srcX, srcY, srcW, srcH}, kx, ky, color};
    if (sheet->rects == nullptr) {
        drawGrid(t, *sheet);
        return;
    }
    // Each rectangle is tried, and drawCell drops those outside the region. Where they overlap,
    // later ones are drawn later.
    for (uint32_t i = 0; i < sheet->cellCount; ++i) {
        const SpriteSheet::Rect& r = sheet->rects[i];
        const SpriteSheet::Cell& c = sheet->cells[i];
        drawCell(t, float(r.x + c.ox), float(r.y + c.oy), c);
    }
}

} // namespace kvui
