#pragma once

#include "zr/graphics/font/face.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr {

// A face at one pixel size: pixel metrics and, per glyph handle of the face,
// where the glyph's bitmap lies in the shared atlas. UI thread only.
class Font {
public:
    Font(Face* face, float size);
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    GlyphHandle getGlyphFromCodepoint(uint32_t cp);
    GlyphHandle getGlyphFromGlyphIndex(GlyphIndex gi);
    // Grows the per-glyph table to the face's glyph count.
    void syncGlyphs();

    bool bakeGlyph(GlyphHandle h, uint16_t generation);
    bool bakeGlyphAsync(GlyphHandle h, uint16_t generation);
    bool bakeStringGlyphs(std::string_view utf8);
    bool renderGlyph(GlyphRasterBuffer& buffer, FontGlyph& fontGlyph, const FaceGlyph& faceGlyph);

    static bool createGlyphFragment(FontGlyph* glyph, qk::Vec2T<int> size, int pitch, const uint8_t* data,
                                    GlyphRasterBufferFormat format);
    static void applyAsyncGlyphResult(Font* font, GlyphHandle h, uint32_t codepoint,
                                      const AsyncGlyphResult& result);
    void clearFragmentCache();
    TextLayout* createTextLayout(std::string_view text, qk::Vec2T<int> maxSize);

    void addUse() { ++useCount; }
    void releaseUse() { --useCount; }

    uint32_t useCount = 0;
    Face* face = nullptr;
    std::vector<FontGlyph> glyphs;
    FontSpec spec;
    float ascender = 0.0f;
    float descender = 0.0f;
    float lineHeight = 0.0f;
    float scale = 1.0f;
    bool hasKerning = false;
};

using FontPtr = UsePtr<Font>;

} // namespace zr
