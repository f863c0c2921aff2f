#include "zr/graphics/font/hex_box.h"

#include <algorithm>
#include <cmath>

namespace zr::font::hex_box {

namespace {

// Font slots use bits 16-31 up to 32: the top bit is no slot's. The low
// bit keeps the glyph id part from ever reading as "no glyph".
constexpr GlyphIndex kBoxBit = 0x80000000u;

// Proportions in ems, near those of the boxes other toolkits draw.
constexpr float kDigitWidth = 0.25f;
constexpr float kLine = 0.06f;
constexpr float kPad = 0.07f;
constexpr float kGap = 0.06f;    // on either side of the box
constexpr float kTop = 0.75f;    // above the baseline
constexpr float kHeight = 0.80f; // so the box ends a little below it
constexpr float kStroke = 0.035f;

int columnsOf(uint32_t codePoint) {
    return codePoint > 0xFFFF ? 3 : 2;
}

float boxWidthEm(uint32_t codePoint) {
    const int columns = columnsOf(codePoint);
    return float(columns) * kDigitWidth + float(columns + 1) * kPad + 2.0f * kLine;
}

// Hex digits as strokes on a grid 4 wide and 6 high, y down: points joined
// in turn, kLift lifting the pen, kEnd ending the digit.
constexpr int8_t kLift = -1, kEnd = -2;
constexpr int8_t kDigits[16][28] = {
    {0, 0, 4, 0, 4, 6, 0, 6, 0, 0, kEnd},
    {1, 1, 2, 0, 2, 6, kLift, 1, 6, 3, 6, kEnd},
    {0, 0, 4, 0, 4, 3, 0, 3, 0, 6, 4, 6, kEnd},
    {0, 0, 4, 0, 4, 6, 0, 6, kLift, 1, 3, 4, 3, kEnd},
    {0, 0, 0, 3, 4, 3, kLift, 4, 0, 4, 6, kEnd},
    {4, 0, 0, 0, 0, 3, 4, 3, 4, 6, 0, 6, kEnd},
    {4, 0, 0, 0, 0, 6, 4, 6, 4, 3, 0, 3, kEnd},
    {0, 0, 4, 0, 4, 6, kEnd},
    {0, 0, 4, 0, 4, 6, 0, 6, 0, 0, kLift, 0, 3, 4, 3, kEnd},
    {4, 3, 0, 3, 0, 0, 4, 0, 4, 6, 0, 6, kEnd},
    {0, 6, 0, 0, 4, 0, 4, 6, kLift, 0, 3, 4, 3, kEnd},
    {0, 0, 3, 0, 4, 1, 4, 2, 3, 3, 4, 4, 4, 5, 3, 6, 0, 6, 0, 0, kLift, 0, 3, 3, 3, kEnd},
    {4, 0, 0, 0, 0, 6, 4, 6, kEnd},
    {0, 0, 3, 0, 4, 1, 4, 5, 3, 6, 0, 6, 0, 0, kEnd},
    {4, 0, 0, 0, 0, 6, 4, 6, kLift, 0, 3, 3, 3, kEnd},
    {4, 0, 0, 0, 0, 6, kLift, 0, 3, 3, 3, kEnd},
};

float distanceToSegment(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = ax + t * dx - px, ey = ay + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

struct Cell {
    float x, y, width, height;
};

struct Segment {
    float ax, ay, bx, by;
};

// One digit's strokes, anti-aliased, into the mask's pixels of the cell.
void drawDigit(int digit, const Cell& cell, float stroke, Mask& mask) {
    const float half = stroke * 0.5f;
    Segment segments[12];
    int count = 0;
    bool penDown = false;
    float ax = 0.0f, ay = 0.0f;
    for (const int8_t* p = kDigits[digit]; *p != kEnd;) {
        if (*p == kLift) {
            penDown = false;
            ++p;
            continue;
        }
        const float bx = cell.x + half + float(p[0]) / 4.0f * (cell.width - stroke);
        const float by = cell.y + half + float(p[1]) / 6.0f * (cell.height - stroke);
        p += 2;
        if (penDown && count < 12) segments[count++] = {ax, ay, bx, by};
        ax = bx;
        ay = by;
        penDown = true;
    }
    const int x0 = std::max(0, int(cell.x)), x1 = std::min(mask.width, int(std::ceil(cell.x + cell.width)));
    const int y0 = std::max(0, int(cell.y)), y1 = std::min(mask.height, int(std::ceil(cell.y + cell.height)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float nearest = 1e9f;
            for (int i = 0; i < count; ++i) {
                const Segment& s = segments[i];
                nearest = std::min(nearest, distanceToSegment(px, py, s.ax, s.ay, s.bx, s.by));
            }
            const float coverage = std::clamp(half + 0.5f - nearest, 0.0f, 1.0f);
            uint8_t& a = mask.alpha[size_t(y) * size_t(mask.width) + size_t(x)];
            a = std::max(a, uint8_t(std::lround(coverage * 255.0f)));
        }
}

} // namespace

GlyphIndex glyphIndexOf(uint32_t codePoint) {
    return kBoxBit | ((codePoint & 0x1FFFFFu) << 1) | 1u;
}

bool isBox(GlyphIndex gi) {
    return (gi & kBoxBit) != 0 && gi != 0xFFFFFFFFu;
}

uint32_t codePointOf(GlyphIndex gi) {
    return (gi & ~kBoxBit) >> 1;
}

float advanceEm(uint32_t codePoint) {
    return boxWidthEm(codePoint) + 2.0f * kGap;
}

void render(uint32_t codePoint, float size, Mask& out) {
    const int line = std::max(1, int(std::lround(kLine * size)));
    const int pad = std::max(1, int(std::lround(kPad * size)));
    // At small sizes the box keeps a pixel of its own on either side, so
    // that boxes side by side stay apart.
    const int gap = std::max(1, int(std::lround(kGap * size)));
    const int room = int(std::floor(advanceEm(codePoint) * size)) - gap - 1;
    const int width = std::max(std::min(int(std::lround(boxWidthEm(codePoint) * size)), room), 2 * line + 2);
    const int height = std::max(int(std::lround(kHeight * size)), 2 * line + 3);
    out.width = width + 2;
    out.height = height + 2;
    out.offsetX = gap - 1;
    out.offsetY = -int(std::lround(kTop * size)) - 1;
    out.alpha.assign(size_t(out.width) * size_t(out.height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < line || x >= width - line || y < line || y >= height - line)
                out.alpha[size_t(y + 1) * size_t(out.width) + size_t(x + 1)] = 255;
    // Two rows of digits inside; none where they would be too small to read.
    const int columns = columnsOf(codePoint);
    const float innerX = float(1 + line + pad), innerY = float(1 + line + pad);
    const float innerWidth = float(width - 2 * (line + pad)), innerHeight = float(height - 2 * (line + pad));
    const float cellWidth = (innerWidth - float((columns - 1) * pad)) / float(columns);
    const float cellHeight = (innerHeight - float(pad)) / 2.0f;
    if (cellWidth < 2.0f || cellHeight < 3.0f) return;
    const float stroke = std::max(1.0f, kStroke * size);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < columns; ++column) {
            const int place = (2 - row) * columns - column - 1; // hex places from the right
            const int digit = int((codePoint >> (4 * place)) & 0xF);
            const Cell cell{innerX + float(column) * (cellWidth + float(pad)),
                            innerY + float(row) * (cellHeight + float(pad)), cellWidth, cellHeight};
            drawDigit(digit, cell, stroke, out);
        }
}

} // namespace zr::font::hex_box
