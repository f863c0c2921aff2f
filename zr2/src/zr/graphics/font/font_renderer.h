#pragma once

#include "qk/container/link_list.h"
#include "qk/math/color.h"
#include "qk/math/vec2.h"
#include "vg/glyph_types.h"
#include "zr/async/move_only_function.h"
#include "zr/graphics/font/font_spec.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr {

class DrawList;
class Face;
class Font;

// A renderer's name for a glyph: glyph id in bits 0-15, font slot in bits
// 16-31 (0 the face's own font, 1..32 a fallback font). 0 means no glyph.
using GlyphIndex = uint32_t;
inline constexpr uint32_t kGlyphIndexUnresolved = 0xFFFF;

inline uint16_t glyphIdOf(GlyphIndex gi) {
    return uint16_t(gi & 0xFFFF);
}
inline uint32_t glyphSlotOf(GlyphIndex gi) {
    return gi >> 16;
}

// One glyph of a face: what it is and how far it advances, in font units.
struct FaceGlyph {
    GlyphIndex glyphIndex = kGlyphIndexUnresolved;
    uint32_t codepoint = 0;
    uint32_t advance : 31 = 0;
    uint32_t isWhitespace : 1 = 0;
};

using FontGlyph = vg::FontGlyph;
using GlyphRasterBufferFormat = vg::GlyphRasterBufferFormat;
using GlyphRasterBuffer = vg::GlyphRasterBuffer;

// A glyph rasterised on a worker: data comes from malloc and the receiver
// frees it.
struct AsyncGlyphResult {
    uint8_t* data = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t pitch = 0;
    uint32_t format = 0;
    uint8_t isColor = 0;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
};

// Receives a glyph outline in pixels of the sized font, y up.
class GlyphOutlineSink {
public:
    virtual ~GlyphOutlineSink() = default;
    virtual void moveTo(float x, float y) = 0;
    virtual void lineTo(float x, float y) = 0;
    virtual void quadTo(float cx, float cy, float x, float y) = 0;
    virtual void cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) = 0;
    virtual void close() = 0;
};

// A renderer-made layout of a whole string; holds one use of its font.
class TextLayout {
public:
    explicit TextLayout(Font* font);
    virtual ~TextLayout();
    virtual void drawString(DrawList* drawList, qk::Vec2T<int> position, qk::Color color);

    uint32_t useCount = 0;
    Font* font = nullptr;
};

// The back end behind faces and fonts: loads faces, sizes fonts, maps
// codepoints to glyphs, measures and rasterises them.
class FontRendererI : public qk::Link {
public:
    using AsyncGlyphJob = async::MoveOnlyFunction<AsyncGlyphResult()>;

    virtual ~FontRendererI() = default;
    virtual Face* loadFaceFromFile(std::string_view path, int faceIndex, const FaceSpec& spec) = 0;
    virtual Face* loadFaceFromFamily(std::string_view familyName, const FaceSpec& spec) = 0;
    virtual Font* createFont(Face* face, float size) = 0;
    virtual bool renderGlyph(Font* font, GlyphRasterBuffer& buffer, FontGlyph& fontGlyph,
                             const FaceGlyph& faceGlyph) = 0;
    virtual bool createAsyncGlyphJob(AsyncGlyphJob& job, Font* font, const FaceGlyph& faceGlyph);
    virtual GlyphIndex getGlyphIndex(Face* face, uint32_t codepoint) = 0;
    virtual bool getGlyphOutline(Font* font, const GlyphIndex& glyph, GlyphOutlineSink& sink);
    virtual bool copyFontTable(Face* face, uint32_t tag, std::vector<uint8_t>& out);
    virtual bool getGlyphMetrics(Face* face, FaceGlyph* glyph) = 0;
    virtual int getGlyphKernAdvance(Face* face, FaceGlyph* left, FaceGlyph* right) = 0;
    virtual TextLayout* createTextLayout(Font* font, std::string_view text, qk::Vec2T<int> maxSize) = 0;
};

// Half away from zero, as all rounding of the text code.
inline float roundHalfAway(float v) {
    return v < 0.0f ? -float(int64_t(0.5f - v)) : float(int64_t(v + 0.5f));
}
inline bool isWhitespaceCodepoint(uint32_t cp) {
    return (cp >= 9 && cp <= 13) || cp == 32;
}

} // namespace zr
