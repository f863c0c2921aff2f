/*
 * Rasterises a fixed list of stroke glyphs into cursor files held in memory. files() builds a
 * static Table on its first call; Table turns each glyph into bytes through cursorFile, which
 * calls bitmap once for 32 and once for 64 pixels. A pixel's colour depends only on its distance
 * to the nearest stroke, so core and rim need no separate shapes. The returned entries point into
 * that Table, which lives until the program exits.
 */
#include "zraudio/widgets/notes/piano_roll_cursors.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The tool cursors' pictures: each glyph is a few thick strokes on a 32-pixel
// design grid, white with a black rim, written as a 32-bit cursor file.

namespace zr::prcursors {

namespace {

using Bytes = std::vector<uint8_t>;

struct Stroke {
    float x0, y0, x1, y1;
};

struct Glyph {
    const char* name;
    int hotX, hotY;
    std::vector<Stroke> strokes;
};

// A closed polygon of n corners around (cx, cy).
std::vector<Stroke> ring(float cx, float cy, float r, int n) {
    std::vector<Stroke> out;
    for (int i = 0; i < n; ++i) {
        const float a0 = 6.2831853f * float(i) / float(n), a1 = 6.2831853f * float(i + 1) / float(n);
        out.push_back(
            {cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1)});
    }
    return out;
}

std::vector<Stroke> joined(std::vector<Stroke> a, const std::vector<Stroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The tip at (3, 2) is also the hot spot of the glyphs built on this arrow, so moving one means
// moving the other.
const std::vector<Stroke> kArrow = {{3, 2, 3, 20}, {3, 2, 15, 14}, {3, 20, 15, 14}};

std::vector<Glyph> glyphs() {
    return {
        {"draw", 2, 30, {{2, 30, 26, 6}, {26, 6, 29, 9}, {29, 9, 5, 29}}},
        {"paint", 2, 30, {{2, 30, 24, 8}, {22, 6, 28, 12}, {20, 10, 26, 4}}},
        {"paintdrum", 3, 2,
         joined(kArrow, {{18, 20, 28, 20}, {28, 20, 28, 30}, {28, 30, 18, 30}, {18, 30, 18, 20}})},
        {"delete", 3, 2, joined(kArrow, {{18, 18, 29, 29}, {29, 18, 18, 29}})},
        {"mute", 3, 2,
         joined(kArrow, {{17, 21, 21, 21}, {21, 21, 25, 17}, {25, 17, 25, 30}, {25, 30, 21, 26}})},
        {"slice", 10, 30, {{10, 30, 27, 3}, {27, 3, 22, 20}}},
        {"select", 3, 2,
         joined(kArrow, {{17, 17, 29, 17}, {29, 17, 29, 29}, {29, 29, 17, 29}, {17, 29, 17, 17}})},
        {"zoom", 12, 12, joined(ring(12, 12, 8, 16), {{18, 18, 28, 28}, {8, 12, 16, 12}, {12, 8, 12, 16}})},
        {"play", 4, 16, {{4, 16, 4, 4}, {4, 4, 26, 16}, {26, 16, 4, 28}, {4, 28, 4, 16}}},
        {"copy", 3, 2, joined(kArrow, {{18, 24, 30, 24}, {24, 18, 24, 30}})},
    };
}

float distance(const Stroke& s, float x, float y) {
    // len is the squared length, so t is the projection as a fraction of the stroke, and clamping
    // makes points past an end measure to that end. For the stroke (0, 0) to (10, 0), the point
    // (15, 0) gives t 1.5, clamped to 1, and distance 5.
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0, len = dx * dx + dy * dy;
    const float t = len > 0 ? std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / len, 0.0f, 1.0f) : 0.0f;
    return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
}

// Writes the low count bytes, lowest first, over bytes that must already exist: 0x0102 with count
// 2 becomes 02 01.
void put(Bytes& b, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        b[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// The bitmap of one image: header, BGRA rows bottom-up, an empty AND mask.
Bytes bitmap(const Glyph& g, int size) {
    const float scale = float(size) / 32, core = 1.2f * scale, rim = core + scale;
    Bytes b(40, 0);
    put(b, 0, 40, 4);
    put(b, 4, uint32_t(size), 4);
    // The height counts the colour rows and the mask rows together, as the cursor format expects,
    // hence twice the size.
    put(b, 8, uint32_t(size * 2), 4);
    put(b, 12, 1, 2);
    put(b, 14, 32, 2);
    for (int row = size - 1; row >= 0; --row)
        for (int x = 0; x < size; ++x) {
            float d = 1e9f;
            for (const Stroke& s : g.strokes)
                d = std::min(d, distance({s.x0 * scale, s.y0 * scale, s.x1 * scale, s.y1 * scale},
                                         float(x) + 0.5f, float(row) + 0.5f));
            const uint8_t shade = d <= core ? 0xFF : 0x00, alpha = d <= rim ? 0xFF : 0x00;
            b.insert(b.end(), {alpha != 0 ? shade : uint8_t(0), alpha != 0 ? shade : uint8_t(0),
                               alpha != 0 ? shade : uint8_t(0), alpha});
        }
    // Mask rows are padded to 4 bytes: 4 per row at 32 pixels and 8 at 64, so 128 and 512 zero
    // bytes.
    b.resize(b.size() + size_t(size) * size_t((size + 31) / 32 * 4), 0);
    return b;
}

Bytes cursorFile(const Glyph& g) {
    Bytes file(6 + 2 * 16, 0);
    put(file, 2, 2, 2);
    put(file, 4, 2, 2);
    for (int i = 0; i < 2; ++i) {
        const int size = 32 << i;
        const Bytes data = bitmap(g, size);
        const size_t entry = 6 + 16 * size_t(i);
        file[entry] = file[entry + 1] = uint8_t(size);
        put(file, entry + 4, uint32_t(g.hotX << i), 2);
        put(file, entry + 6, uint32_t(g.hotY << i), 2);
        put(file, entry + 8, uint32_t(data.size()), 4);
        // The offset must be taken before the append: 38 for the first image, then 38 + 4264 =
        // 4302 for the second.
        put(file, entry + 12, uint32_t(file.size()), 4);
        file.insert(file.end(), data.begin(), data.end());
    }
    return file;
}

struct Table {
    std::vector<Bytes> bytes;
    std::vector<File> kFiles;

    Table() {
        const std::vector<Glyph> all = glyphs();
        for (const Glyph& g : all)
            bytes.push_back(cursorFile(g));
        // The names are string literals and outlive all; the data pointers refer into bytes, which
        // must not change afterwards.
        for (size_t i = 0; i < all.size(); ++i)
            kFiles.push_back({all[i].name, bytes[i].data(), uint32_t(bytes[i].size())});
    }
};

} // namespace

std::span<const File> files() {
    static const Table table;
    return table.kFiles;
}

} // namespace zr::prcursors
