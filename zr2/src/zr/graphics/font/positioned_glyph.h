#pragma once

#include <cstdint>

namespace zr {

// One glyph of a laid-out row: x in pixels and the face's glyph handle;
// 0xFFFF marks white space and tab stops, which only advance.
struct PositionedGlyph {
    float x = 0.0f;
    uint16_t glyph = 0xFFFF;
};

} // namespace zr
