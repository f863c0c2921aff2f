#pragma once

#include "qk/math/vec2.h"

namespace zr {

class BitmapData;

// Rasterises an SVG document at dpi / 96, or fitted into maxSize when both
// its sides are set. Results: 0 success, 2 not decodable (no document, or a
// side outside 1..8192). Straight alpha, transparent background. Any thread.
class BitmapLoaderNanoSVG {
public:
    static constexpr int kMaxSide = 8192;

    static int loadFromMemory(const unsigned char* data, int size, unsigned short dpi, BitmapData& out,
                              qk::Vec2T<int> maxSize);
};

} // namespace zr
