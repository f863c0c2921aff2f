#pragma once

#include <cstdint>

// The glyph records the renderer draws from. The font library fills them and
// names them in its own namespace; they live here because the renderer sits
// below the fonts.

namespace vg {

// One glyph of a sized font: where its bitmap sits in the shared atlas.
struct FontGlyph {
    enum State : uint8_t { NoBitmap = 1, Pending = 2 };

    uint16_t atlasRect = 0xFFFF;
    int16_t offsetX = 0; // pen to the bitmap's left edge
    int16_t offsetY = 0; // baseline to the bitmap's top edge, negative above
    uint16_t atlasGeneration = 0;
    uint32_t width : 14 = 0;
    uint32_t : 2;
    uint32_t height : 14 = 0;
    uint32_t isColor : 1 = 0;
    uint32_t resolved : 1 = 0;
    uint8_t state = 0;

    bool noBitmap() const { return (state & NoBitmap) != 0; }
    bool pending() const { return (state & Pending) != 0; }
};

enum class GlyphRasterBufferFormat : uint32_t { Alpha8 = 0, RGBA8 = 2 };

// A rasterised glyph, owned by the renderer until its next renderGlyph.
struct GlyphRasterBuffer {
    const uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    GlyphRasterBufferFormat format = GlyphRasterBufferFormat::Alpha8;
    bool isColor = false;
};

// One glyph of a laid-out row: x in pixels and the face's glyph handle;
// 0xFFFF marks white space and tab stops, which only advance. y moves the
// glyph down from the baseline (negative: up), as marks stacked by a shaper.
struct PositionedGlyph {
    float x = 0.0f;
    uint16_t glyph = 0xFFFF;
    int16_t y = 0;
};

} // namespace vg
