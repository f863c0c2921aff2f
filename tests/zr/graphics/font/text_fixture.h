#pragma once

#include "fake_font_renderer.h"
#include "font_test_support.h"
#include "zr/graphics/font/font_stash.h"

namespace zr::test {

// A fake face of the family "Fake" at 10 px (0.01 px per font unit) whose
// glyphs all advance 1000 units (10 px) unless a test says otherwise.
class TextFixture : public FontFixture {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        renderer = new FakeFontRenderer;
        renderer->families = {"Fake"};
        renderer->uniformAdvance = 1000;
        manager().addRenderer(renderer);
    }
    void TearDown() override {
        config = TextPaintConfig();
        FontFixture::TearDown();
    }
    // Call after changing the renderer's advances.
    TextPaintConfig& makeConfig(float size = 10.0f, uint32_t flags = AlignLeft | AlignBaseline) {
        FaceSpec spec;
        spec.setFontFamily("Fake");
        config =
            TextPaintConfig(manager().getFont(spec, size, FontMissCreate), qk::Color(0xFF000000u), flags);
        config.pixelSnap = PixelSnapOff;
        return config;
    }
    std::vector<float> rowX(std::string_view text, float x = 0.0f, float* endX = nullptr) {
        GlyphRow row;
        FontStash::makeGlyphRow(row, config, x, text);
        std::vector<float> xs;
        for (const PositionedGlyph& g : row.glyphs)
            xs.push_back(g.x);
        if (endX != nullptr) *endX = row.endX;
        return xs;
    }

    FakeFontRenderer* renderer = nullptr;
    TextPaintConfig config;
};

} // namespace zr::test
