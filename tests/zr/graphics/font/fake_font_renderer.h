#pragma once

#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_renderer.h"

#include <map>
#include <set>
#include <string>

namespace zr::test {

// Loads a face for every family name in `families`. Glyph ids equal the
// codepoint for 'A'..'z' and space; U+00A0 shares the space's glyph; every
// other codepoint has none. Advances are 100 units per glyph id step, a kern
// of -50 sits between 'A' and 'V', and every call is counted.
class FakeFontRenderer : public FontRendererI {
public:
    std::set<std::string> families;
    int metricCalls = 0;
    int familyLoads = 0;
    bool kerning = true;
    int uniformAdvance = 0;           // when set, every glyph advances this many units
    std::map<uint32_t, int> advances; // per glyph id, overriding the rest

    Face* loadFaceFromFile(std::string_view, int, const FaceSpec&) override { return nullptr; }
    Face* loadFaceFromFamily(std::string_view name, const FaceSpec& spec) override {
        ++familyLoads;
        if (families.count(std::string(name)) == 0) return nullptr;
        auto* face = new Face(this, spec);
        face->ascender = 0.8f;
        face->descender = -0.2f;
        face->lineHeight = 1.2f;
        face->hasKerning = kerning;
        return face;
    }
    Font* createFont(Face* face, float size) override {
        auto* font = new Font(face, size);
        font->ascender = roundHalfAway(face->ascender * size);
        font->descender = roundHalfAway(face->descender * size);
        font->lineHeight = roundHalfAway(face->lineHeight * size);
        font->scale = size / 1000.0f;
        font->hasKerning = face->hasKerning;
        face->addFont(font);
        return font;
    }
    bool renderGlyph(Font*, GlyphRasterBuffer& buffer, FontGlyph& g, const FaceGlyph&) override {
        static const uint8_t pixels[4] = {10, 20, 30, 40};
        buffer.data = pixels;
        buffer.width = 2;
        buffer.height = 2;
        buffer.pitch = 2;
        g.offsetX = 0;
        g.offsetY = -2;
        return true;
    }
    GlyphIndex getGlyphIndex(Face*, uint32_t cp) override {
        if (cp == 0xA0) return ' ';
        if (cp >= 0x4E00 && cp < 0x4F00) return cp;
        return (cp >= 'A' && cp <= 'z') || cp == ' ' || (cp >= 9 && cp <= 13) ? cp : 0;
    }
    bool getGlyphMetrics(Face*, FaceGlyph* glyph) override {
        ++metricCalls;
        const auto it = advances.find(glyph->glyphIndex);
        if (it != advances.end())
            glyph->advance = uint32_t(it->second);
        else if (uniformAdvance != 0)
            glyph->advance = uint32_t(uniformAdvance);
        else
            glyph->advance = glyph->glyphIndex == 0 ? 500 : 100 * (glyph->glyphIndex & 0xFF) / 10;
        return true;
    }
    int getGlyphKernAdvance(Face*, FaceGlyph* l, FaceGlyph* r) override {
        return l->glyphIndex == 'A' && r->glyphIndex == 'V' ? -50 : 0;
    }
    TextLayout* createTextLayout(Font*, std::string_view, qk::Vec2T<int>) override { return nullptr; }
};

} // namespace zr::test
