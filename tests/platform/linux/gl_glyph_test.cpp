#include "gl_fixture.h"
#include "platform_fonts.h"
#include "zr/graphics/font/font_stash.h"

#include <cmath>

// The glyph grid: cells of glyphs laid out and baked by the font library
// into its atlas, drawn as instanced quads that sample atlas pages.

namespace gltest {
namespace {

constexpr int kCellFloats = 6;

// The platform fonts of the font tests, run next to the GL fixture.
struct PlatformFonts : zr::test::PlatformFontFixture {
    using PlatformFontFixture::font;
    using PlatformFontFixture::SetUp;
    using PlatformFontFixture::TearDown;
    FonsAtlas& fontAtlas() { return *atlas; }
    void TestBody() override {}
};

class GLGlyphGrid : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        if (renderer == nullptr) return;
        fonts.SetUp();
        fontsUp = true;
    }
    void TearDown() override {
        if (fontsUp) fonts.TearDown();
        GLFixture::TearDown();
    }

    // Draws the cells into the cleared target and reads it back.
    Picture drawCells(const std::vector<float>& cells, const std::vector<float>& infos, void* pages,
                      const float layout[6], const float pageSize[2], const float scroll[2]) {
        EXPECT_TRUE(renderer->beginTargetPass(target, 0, true));
        EXPECT_TRUE(renderer->renderGlyphs(cells.data(), uint32_t(cells.size() / kCellFloats), infos.data(),
                                           uint32_t(infos.size()), pages, layout, pageSize, scroll));
        renderer->endTargetPass();
        return read(target);
    }

    PlatformFonts fonts;
    bool fontsUp = false;
};

// A shaped run's glyphs sit at their cells, moved by the viewport offset
// and the scroll, each glyph's bitmap at its origin below or above the
// baseline; an empty cell between them draws nothing.
TEST_F(GLGlyphGrid, RunFromTheFontLibraryLandsAtItsCells) {
    zr::FontPtr font = fonts.font("DejaVu Sans", 24.0f);
    ASSERT_TRUE(font);
    const zr::TextPaintConfig config =
        zr::FontStash::makeTextConfig(font, qk::Color(0xFFFFFFFFu), zr::AlignLeft | zr::AlignBaseline);
    zr::GlyphRow row;
    zr::FontStash::makeGlyphRow(row, config, 4.0f, "Hgj");
    ASSERT_EQ(row.glyphs.size(), 3u);
    FonsAtlas& atlas = fonts.fontAtlas();
    std::vector<float> cells, infos;
    struct Placed {
        FONSatlasRect rect;
        int left, top;
    };
    std::vector<Placed> placed;
    const float offset[2] = {3, 2}, scroll[2] = {1, 4};
    const float baseline = 34;
    for (size_t i = 0; i < row.glyphs.size(); ++i) {
        const uint16_t h = row.glyphs[i].glyph;
        ASSERT_TRUE(font->bakeGlyph(h, atlas.resetId));
        const zr::FontGlyph& g = font->glyphs[h];
        const FONSatlasRect rect = atlas.rects[g.atlasRect];
        infos.insert(infos.end(), {float(rect.x), float(rect.y), float(rect.w), float(rect.h), float(g.offsetX),
                                   float(g.offsetY)});
        const float x = std::round(row.glyphs[i].x);
        cells.insert(cells.end(), {x, baseline, 0, 0, float(i), 0});
        if (i == 0) cells.insert(cells.end(), {0, 0, 0, 0, 0, 0}); // empty
        placed.push_back({rect, int(x) + g.offsetX + int(offset[0] - scroll[0]),
                          int(baseline) + g.offsetY + int(offset[1] - scroll[1])});
    }
    void* pages = renderer->createTextureArray(atlas.width(), atlas.height(), 1, 0, atlas.data);
    ASSERT_NE(pages, nullptr);
    const float layout[6] = {kSize, kSize, offset[0], offset[1], kSize, kSize};
    const float pageSize[2] = {float(atlas.width()), float(atlas.height())};
    const Picture picture = drawCells(cells, infos, pages, layout, pageSize, scroll);
    renderer->destroyTexture(pages);

    // One-channel pages sample as (coverage, 0, 0, 1), later cells on top.
    Picture expected{kSize, kSize, std::vector<uint8_t>(size_t(kSize) * kSize * 4, 0)};
    for (const Placed& p : placed) {
        for (int v = 0; v < p.rect.h; ++v)
            for (int u = 0; u < p.rect.w; ++u) {
                const int x = p.left + u, y = p.top + v;
                if (x < 0 || y < 0 || x >= kSize || y >= kSize) continue;
                uint8_t* out = &expected.rgba[(size_t(y) * kSize + x) * 4];
                out[0] = atlas.data[size_t(p.rect.y + v) * atlas.width() + p.rect.x + u];
                out[3] = 255;
            }
    }
    int lit = 0;
    for (size_t i = 0; i < expected.rgba.size(); i += 4)
        lit += expected.rgba[i] > 128 ? 1 : 0;
    EXPECT_GT(lit, 100);
    const int difference = maxDifference(picture, expected);
    EXPECT_LE(difference, 1);
    if (difference > 1) ADD_FAILURE() << "saved " << savePicture(picture) << " " << savePicture(expected, "-expected");
}

// A grid larger than one small upload, half its cells on each page of an
// RGBA array; the cell at the origin with glyph 0 on page 0 is empty.
TEST_F(GLGlyphGrid, CellsPickTheirPageAndTheEmptyCellDrawsNothing) {
    constexpr int kPage = 4;
    std::vector<uint8_t> texels(size_t(kPage) * kPage * 4 * 2);
    for (size_t i = 0; i < texels.size(); i += 4) {
        const bool second = i >= texels.size() / 2;
        const uint8_t texel[4] = {uint8_t(second ? 0 : 255), uint8_t(second ? 255 : 0), 0, 255};
        std::copy(texel, texel + 4, texels.begin() + std::ptrdiff_t(i));
    }
    void* pages = renderer->createTextureArray(kPage, kPage, 2, 1, texels.data());
    ASSERT_NE(pages, nullptr);
    std::vector<float> cells;
    for (int i = 0; i < 256; ++i)
        cells.insert(cells.end(), {float(kPage * (i % 16)), float(kPage * (i / 16)), 0, 0, 0, float(i % 2)});
    ASSERT_GT(cells.size() * sizeof(float), 4096u);
    const std::vector<float> infos = {0, 0, kPage, kPage, 0, 0};
    const float layout[6] = {kSize, kSize, 0, 0, kSize, kSize};
    const float pageSize[2] = {kPage, kPage}, scroll[2] = {0, 0};
    const Picture picture = drawCells(cells, infos, pages, layout, pageSize, scroll);
    renderer->destroyTexture(pages);
    EXPECT_EQ(picture.at(1, 1)[3], 0);      // cell 0: empty
    EXPECT_EQ(picture.at(6, 1)[1], 255);    // cell 1: page 1
    EXPECT_EQ(picture.at(9, 1)[0], 255);    // cell 2: page 0
    EXPECT_EQ(picture.at(62, 62)[1], 255);  // cell 255: page 1
    EXPECT_EQ(picture.at(58, 62)[0], 255);  // cell 254: page 0
}

TEST_F(GLGlyphGrid, NothingIsDrawnWithoutAPassCellsOrPages) {
    const uint8_t texel[4] = {255, 255, 255, 255};
    void* pages = renderer->createTextureArray(1, 1, 1, 1, texel);
    vg::Image plainImage;
    plainImage.width = plainImage.height = 1;
    plainImage.format = 1;
    void* plain = renderer->createTexture(plainImage, texel);
    const float cell[kCellFloats] = {1, 1, 0, 0, 0, 0};
    const float info[6] = {0, 0, 1, 1, 0, 0};
    const float layout[6] = {kSize, kSize, 0, 0, kSize, kSize};
    const float pageSize[2] = {1, 1}, scroll[2] = {0, 0};
    EXPECT_FALSE(renderer->renderGlyphs(cell, 1, info, 6, pages, layout, pageSize, scroll)); // no pass
    ASSERT_TRUE(renderer->beginTargetPass(target, 0, true));
    EXPECT_FALSE(renderer->renderGlyphs(cell, 0, info, 6, pages, layout, pageSize, scroll));
    EXPECT_FALSE(renderer->renderGlyphs(cell, 1, info, 6, plain, layout, pageSize, scroll));
    EXPECT_FALSE(renderer->renderGlyphs(cell, 1, info, 6, nullptr, layout, pageSize, scroll));
    renderer->endTargetPass();
    EXPECT_EQ(read(target).at(1, 1)[3], 0);
    EXPECT_EQ(renderer->createTextureArray(0, 1, 1, 1, texel), nullptr);
    const uint32_t before = renderer->counts().textures;
    renderer->destroyTexture(pages);
    renderer->destroyTexture(plain);
    EXPECT_EQ(renderer->counts().textures, before - 2);
}

} // namespace
} // namespace gltest
