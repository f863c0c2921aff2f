#pragma once

#include "zr/graphics/font/face.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_renderer.h"
#include "zr/graphics/font/fontconfig_matcher.h"
#include "zr/graphics/font/kern_table.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_SizeRec_* FT_Size;
typedef struct hb_font_t hb_font_t;

namespace zr {

// A font file opened for the worker threads that rasterise colour glyphs;
// its own FreeType library and face, used under its lock.
struct ColorGlyphSource {
    ColorGlyphSource(std::string path, int index);
    ~ColorGlyphSource();
    std::mutex lock;
    std::string path;
    int index = 0;
    FT_Library library = nullptr;
    FT_Face face = nullptr; // opened on first use
};

// One FreeType face of a Face: the primary file or a fallback that
// fontconfig picked for codepoints the primary lacks.
struct FreeTypeSlot {
    FT_Face face = nullptr;
    FontFileRef file;
    double scale = 1.0; // this face's advances to font units of the primary
    bool color = false; // has colour (BGRA) strikes
    std::shared_ptr<ColorGlyphSource> colorSource;
    hb_font_t* shaper = nullptr; // HarfBuzz's view of the same file, made on first use
    double shaperScale = 1.0;    // its units to font units of the primary
};

class FaceFreeType final : public Face {
public:
    static constexpr int kMaxFallbacks = 32;

    FaceFreeType(FontRendererI* renderer, const FaceSpec& spec);
    ~FaceFreeType() override;

    // The slot of a fallback file, opening it when new; -1 when all slots are taken.
    int getFallbackFaceIndex(const FontFileRef& file);
    FT_Face slotFace(uint32_t slot) const;
    // HarfBuzz font of a slot, scaled in that file's units; null when it cannot be made.
    hb_font_t* shaperFont(uint32_t slot);
    const FreeTypeSlot* slot(uint32_t index) const;

    std::array<FreeTypeSlot, kMaxFallbacks + 1> slots; // 0 is the primary
    int fallbackCount = 0;
    uint32_t unitsPerEm = 1000;
    KernTable kern;
    std::string familyName; // fontconfig's name for the primary's family
};

class FontFreeType final : public Font {
public:
    FontFreeType(Face* face, float size) : Font(face, size) {}
    ~FontFreeType() override;
    // The slot's face set to this font's pixel size; null for an unused slot.
    FT_Face activate(uint32_t slot);

    std::array<FT_Size, FaceFreeType::kMaxFallbacks + 1> sizes{};
};

// Faces, glyphs and bitmaps through FreeType, with fontconfig finding
// faces by family and fallbacks by codepoint; a character no face has is a
// hex box glyph. Colour emoji come from the
// BGRA strikes of colour fonts, scaled to the font size and unpremultiplied
// here. UI thread only, except the colour glyph jobs it hands out.
class FontRendererFreeType final : public FontRendererI {
public:
    FontRendererFreeType();
    ~FontRendererFreeType() override;

    Face* loadFaceFromFile(std::string_view path, int faceIndex, const FaceSpec& spec) override;
    Face* loadFaceFromFamily(std::string_view familyName, const FaceSpec& spec) override;
    Font* createFont(Face* face, float size) override;
    bool renderGlyph(Font* font, GlyphRasterBuffer& buffer, FontGlyph& fontGlyph,
                     const FaceGlyph& faceGlyph) override;
    bool createAsyncGlyphJob(AsyncGlyphJob& job, Font* font, const FaceGlyph& faceGlyph) override;
    GlyphIndex getGlyphIndex(Face* face, uint32_t codepoint) override;
    bool getGlyphOutline(Font* font, const GlyphIndex& glyph, GlyphOutlineSink& sink) override;
    bool copyFontTable(Face* face, uint32_t tag, std::vector<uint8_t>& out) override;
    bool getGlyphMetrics(Face* face, FaceGlyph* glyph) override;
    int getGlyphKernAdvance(Face* face, FaceGlyph* left, FaceGlyph* right) override;
    TextLayout* createTextLayout(Font*, std::string_view, qk::Vec2T<int>) override { return nullptr; }

    FT_Library library() const { return library_; }
    FT_Face openFace(const std::string& path, int index);

private:
    bool renderBox(Font* font, GlyphRasterBuffer& buffer, FontGlyph& fontGlyph, const FaceGlyph& faceGlyph);

    FT_Library library_ = nullptr;
    std::vector<uint8_t> grayBuffer;
    std::vector<uint8_t> colorBuffer;
};

// Rasterises a glyph of a colour face at a pixel size: the nearest strike,
// scaled with a box filter and unpremultiplied, into malloc'd RGBA. False
// when the glyph has no bitmap.
bool rasterizeColorGlyph(FT_Face face, uint16_t glyphId, float size, AsyncGlyphResult& out);

} // namespace zr
