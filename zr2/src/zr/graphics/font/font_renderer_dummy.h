#pragma once

#include "qk/memory/temp_buffer.h"
#include "zr/graphics/font/face.h"
#include "zr/graphics/font/font_renderer.h"

namespace zr {

// The renderer that needs no platform: one face of the unknown family in
// which every visible character is a hollow box of one fixed advance.
class FontRendererDummy final : public FontRendererI {
public:
    static constexpr uint32_t kAdvance = 1300; // font units of a 2048-unit em

    FontRendererDummy();
    ~FontRendererDummy() override;

    Face* loadFaceFromFile(std::string_view, int, const FaceSpec&) override { return nullptr; }
    Face* loadFaceFromFamily(std::string_view, const FaceSpec&) override { return nullptr; }
    Font* createFont(Face* face, float size) override;
    bool renderGlyph(Font* font, GlyphRasterBuffer& buffer, FontGlyph& fontGlyph,
                     const FaceGlyph& faceGlyph) override;
    GlyphIndex getGlyphIndex(Face* face, uint32_t codepoint) override;
    bool getGlyphMetrics(Face* face, FaceGlyph* glyph) override;
    int getGlyphKernAdvance(Face*, FaceGlyph*, FaceGlyph*) override { return 0; }
    TextLayout* createTextLayout(Font*, std::string_view, qk::Vec2T<int>) override { return nullptr; }

    // Deletes every sized font of the dummy face.
    void clear();
    static bool isWhitespace(uint32_t cp) { return isWhitespaceCodepoint(cp); }

    Face dummyFace;
    qk::TempBuffer boxBuffer;
};

} // namespace zr
