/*
 * Draws positioned text with real fonts and checks the quads, colours and atlas texels that come
 * out. A fixture points the process's atlas at a fresh context and opens a frame; tests draw into
 * it, then read the quads back from the context's draw commands and vertex buffers. Quads pile up
 * until the frame is handed to the back end, so tests compare against earlier counts or expect a
 * fresh start after a hand-over. The later tests make the atlas repack or run full, in plain
 * drawing and inside recorded layers.
 */
#include "../../zr/graphics/font/platform_fonts.h"
#include "vg/atlas_image.h"
#include "vg/command_list.h"
#include "vg/command_list_replay.h"
#include "vg/util/fons_atlas.h"
#include "vg/vg_buffers.h"
#include "vg/vg_context.h"
#include "vg/vg_pos_text.h"
#include "vg_test_support.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_glyph_baker.h"
#include "zr/graphics/font/positioned_glyph.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using zr::FontGlyph;
using zr::FontPtr;
using zr::PositionedGlyph;

// Alpha sits in the top byte and red in the lowest, so this is opaque red.
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// One drawn quad read back from the context's vertex buffers.
struct DrawnQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    uint32_t color;
    uint16_t image;
    uint32_t command;
};

// Walks the draw commands in order, so quads come back in the order they were drawn. It sees only
// what the context still holds: after a hand-over to the back end the list starts again from
// empty.
std::vector<DrawnQuad> drawnQuads(vg::Context* ctx) {
    std::vector<DrawnQuad> out;
    for (uint32_t i = 0; i < ctx->numDrawCommands; ++i) {
        const vg::DrawCommand& cmd = ctx->drawCommands[i];
        const vg::VertexBuffer* vb = vg::commandVertexBuffer(ctx, &cmd);
        // Four vertices make a quad, and v + 3 must still lie inside the command. With firstVertex
        // 8 and numVertices 8, v takes 8 and 12 and stops at 16.
        for (uint32_t v = cmd.firstVertex; v + 3 < cmd.firstVertex + cmd.numVertices; v += 4) {
            const float* p = vb->positions + size_t(v) * 2;
            const float* t = vb->uvs + size_t(v) * 2;
            // Vertices 0 and 2 are the opposite corners, hence floats 0, 1 and 4, 5 of the
            // two-float entries. The colour is read from the first vertex alone.
            out.push_back({p[0], p[1], p[4], p[5], t[0], t[1], t[4], t[5], vb->colors[v], cmd.handle, i});
        }
    }
    return out;
}

// An independent FreeType face for reference bitmaps.
struct ReferenceFace {
    ReferenceFace(const std::string& path, float size) {
        FT_Init_FreeType(&library);
        // At 72 dpi a point is a pixel, and sizes are in 64ths: 20 becomes 1280, which is 20
        // pixels. The face must be released before the library it came from, as the destructor
        // does.
        FT_New_Face(library, path.c_str(), 0, &face);
        FT_Set_Char_Size(face, 0, FT_F26Dot6(size * 64.0f), 72, 72);
    }
    ~ReferenceFace() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Real fonts drawn into a context whose atlas is the process's atlas, as in
// the running framework, with a back end that keeps what it is handed.
class PosText : public zr::test::PlatformFontFixture {
protected:
    void SetUp() override {
        PlatformFontFixture::SetUp();
        zr::installFontGlyphBaker();
        useContext(nullptr);
    }
    void TearDown() override {
        // The base fixture is torn down first, while the context and the atlas that the process
        // points at still exist.
        PlatformFontFixture::TearDown();
        context.reset();
    }
    void useContext(const vg::ContextConfig* config) {
        // The new context is built before the old one is destroyed by the assignment. The
        // process's atlas pointer must follow at once, or fonts would go on using the atlas of the
        // context that is gone. A frame is begun here too, so tests can draw straight away. Call
        // this before fetching fonts or allocating rects for the test, since those belong to the
        // atlas in use.
        context = std::make_unique<vgtest::ContextFixture>(config);
        zr::ProcessEnv::ms_processEnv.textureAtlas = context->ctx->atlas;
        context->begin();
    }
    vg::Context* ctx() const { return context->ctx; }
    FonsAtlas& atlasOf() const { return *context->ctx->atlas; }

    // Glyphs of text at the given pen positions.
    static std::vector<PositionedGlyph> glyphsOf(zr::Font* f, std::u32string_view text,
                                                 std::vector<float> xs) {
        std::vector<PositionedGlyph> out;
        for (size_t i = 0; i < text.size(); ++i)
            out.push_back({xs[i], f->getGlyphFromCodepoint(text[i])});
        return out;
    }
    void draw(zr::Font* f, const std::vector<PositionedGlyph>& glyphs, float x, float y, uint32_t color) {
        vg::ctxPosText(ctx(), f, glyphs.data(), uint32_t(glyphs.size()), x, y, color);
    }
    // Coverage of the atlas texel (x, y): the alpha of an RGBA8 atlas.
    uint8_t coverage(int x, int y) const {
        const FonsAtlas& a = atlasOf();
        const uint8_t* texel =
            a.data + (size_t(y) * size_t(a.width()) + size_t(x)) * size_t(a.bytesPerPixel());
        return a.bytesPerPixel() == 4 ? texel[3] : texel[0];
    }
    // Texture coordinates are fractions of the current atlas size, so a quad must be converted
    // before the atlas changes size. Rounding rather than truncating matters: 7 / 64 scaled back
    // may land a hair below 7.
    int texelX(float u) const { return int(std::lround(u * float(atlasOf().width()))); }
    int texelY(float v) const { return int(std::lround(v * float(atlasOf().height()))); }
    // Coverage of the texels a quad is drawn from, row by row.
    std::vector<uint8_t> coverageUnder(const DrawnQuad& q) const {
        std::vector<uint8_t> out;
        for (int ty = texelY(q.v0); ty < texelY(q.v1); ++ty)
            for (int tx = texelX(q.u0); tx < texelX(q.u1); ++tx)
                out.push_back(coverage(tx, ty));
        return out;
    }

    std::unique_ptr<vgtest::ContextFixture> context;
};

// Compares a run with bitmaps that a separate FreeType face renders, texel by texel, then draws it
// again to see that nothing is baked twice.
TEST_F(PosText, FreeTypeRunLandsAtItsPositionsWithFreeTypesCoverage) {
    FontPtr f = font("DejaVu Sans", 20.0f);
    ASSERT_TRUE(f);
    const std::u32string text = U"gW\u00e9";
    const std::vector<float> xs = {0.0f, 14.5f, 33.0f};
    const auto glyphs = glyphsOf(f.get(), text, xs);
    draw(f.get(), glyphs, 10.0f, 50.0f, kRed);
    // Nothing may be left waiting in the text batch, since drawnQuads() reads only the vertex
    // buffers.
    EXPECT_TRUE(ctx()->textQuads.quads.empty());

    const auto quads = drawnQuads(ctx());
    ASSERT_EQ(quads.size(), 3u);
    ReferenceFace ref(zr::test::kDejaVuSans, 20.0f);
    for (size_t i = 0; i < quads.size(); ++i) {
        SCOPED_TRACE(i);
        const DrawnQuad& q = quads[i];
        EXPECT_EQ(q.command, 0u); // one draw for the whole run
        EXPECT_EQ(q.color, kRed);
        EXPECT_EQ(q.image, vg::getAtlasImage(ctx()));
        const FontGlyph& g = f->glyphs[glyphs[i].glyph];
        EXPECT_EQ(g.atlasGeneration, atlasOf().resetId);

        // The bitmap is FreeType's with a one-pixel empty ring.
        FT_Load_Char(ref.face, text[i], FT_LOAD_RENDER);
        const FT_Bitmap& b = ref.face->glyph->bitmap;
        // The empty ring moves the left edge out by one pixel and the top edge up by one. With a
        // bitmap_top of 14 the quad starts at 50 - 15 = 35, as y runs downwards while bitmap_top
        // counts upwards from the baseline.
        EXPECT_FLOAT_EQ(q.x0, 10.0f + xs[i] + float(ref.face->glyph->bitmap_left - 1));
        EXPECT_FLOAT_EQ(q.y0, 50.0f - float(ref.face->glyph->bitmap_top + 1));
        ASSERT_FLOAT_EQ(q.x1 - q.x0, float(b.width + 2));
        ASSERT_FLOAT_EQ(q.y1 - q.y0, float(b.rows + 2));
        // The quad's texture corners span exactly the glyph's texels.
        const int tx = texelX(q.u0);
        const int ty = texelY(q.v0);
        EXPECT_EQ(texelX(q.u1) - tx, int(b.width + 2));
        EXPECT_EQ(texelY(q.v1) - ty, int(b.rows + 2));
        for (unsigned y = 0; y < b.rows + 2; ++y)
            for (unsigned x = 0; x < b.width + 2; ++x) {
                // The ring is texel 0 and texel width + 1 on each axis. For a bitmap 10 wide, x =
                // 1 to 10 reads bitmap columns 0 to 9, while x = 0 and x = 11 must be empty.
                const bool inside = x >= 1 && y >= 1 && x <= b.width && y <= b.rows;
                const int want = inside ? b.buffer[(y - 1) * unsigned(b.pitch) + x - 1] : 0;
                ASSERT_EQ(coverage(tx + int(x), ty + int(y)), want) << x << "," << y;
            }
    }

    // Drawn again, the glyphs come from where they were baked.
    const uint16_t live = atlasOf().liveCount;
    // Same run, 30 pixels lower: the frame now holds 3 + 3 quads, the new ones reuse the old
    // texture coordinates, and the atlas has no more live rects than before.
    draw(f.get(), glyphs, 10.0f, 80.0f, kRed);
    const auto again = drawnQuads(ctx());
    ASSERT_EQ(again.size(), 6u);
    EXPECT_EQ(atlasOf().liveCount, live);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again[3 + i].u0, quads[i].u0);
        EXPECT_FLOAT_EQ(again[3 + i].y0 - quads[i].y0, 30.0f);
    }
    EXPECT_EQ(ctx()->numDrawCommands, 1u);
}

// The dummy face supplies a box for characters it is asked for. Four entries go in, but the space
// has no bitmap and 0xFFFF names no glyph, so two quads come out.
TEST_F(PosText, FallbackBoxesBakeOnDemandAndWhitespaceIsSkipped) {
    FontPtr f = manager().getFont(manager().dummyFace(), 16.0f, zr::FontMissAll);
    ASSERT_TRUE(f);
    auto glyphs = glyphsOf(f.get(), U"a b", {0.0f, 10.0f, 20.0f});
    glyphs.push_back({30.0f, 0xFFFF}); // no glyph
    const uint16_t box = glyphs[0].glyph;
    const uint16_t space = glyphs[1].glyph;
    ASSERT_LT(box, f->glyphs.size());
    // 0xFFFF in atlasRect means that the glyph has no place in the atlas yet, so the draw below
    // has to bake it.
    EXPECT_EQ(f->glyphs[box].atlasRect, 0xFFFF);
    draw(f.get(), glyphs, 5.0f, 30.0f, kRed);

    const auto quads = drawnQuads(ctx());
    ASSERT_EQ(quads.size(), 2u); // a and b share the box glyph
    EXPECT_TRUE(f->glyphs[space].noBitmap());
    for (size_t i = 0; i < 2; ++i) {
        const DrawnQuad& q = quads[i];
        const float pen = i == 0 ? 0.0f : 20.0f;
        // A 6 x 12 box standing on the baseline.
        EXPECT_FLOAT_EQ(q.x0, 5.0f + pen);
        EXPECT_FLOAT_EQ(q.y0, 30.0f - 12.0f);
        EXPECT_FLOAT_EQ(q.x1, 5.0f + pen + 6.0f);
        EXPECT_FLOAT_EQ(q.y1, 30.0f);
        // Equal texture coordinates show that both letters use the one baked box.
        EXPECT_EQ(q.u0, quads[0].u0);
    }
    const int tx = texelX(quads[0].u0);
    const int ty = texelY(quads[0].v0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 6; ++x) {
            // The box is a one-texel outline: columns 0 and 5 and rows 0 and 11 are full, the
            // inside is empty. Unlike the FreeType glyphs above, it has no empty ring, so the
            // quad's corner is the box's own corner.
            const bool edge = x == 0 || x == 5 || y == 0 || y == 11;
            ASSERT_EQ(coverage(tx + x, ty + y), edge ? 255 : 0) << x << "," << y;
        }
}

// Global alpha scales the colour's top byte and the result is truncated: 0xFF x 0.5 is 127.5,
// drawn as 0x7F, with the other bytes unchanged. A run whose alpha ends up at 0 must add no quads
// at all.
TEST_F(PosText, ColourAndGlobalAlphaDecideTheVertexColour) {
    FontPtr f = manager().getFont(manager().dummyFace(), 16.0f, zr::FontMissAll);
    const auto glyphs = glyphsOf(f.get(), U"ab", {0.0f, 10.0f});
    const struct {
        float globalAlpha;
        uint32_t color;
        uint32_t drawn; // 0: nothing drawn
    } cases[] = {
        {1.0f, kRed, kRed},
        {0.5f, 0x01FFFFFFu, 0}, // 0.5 x 1 truncates to 0
        {0.5f, 0xFF00FF00u, 0x7F00FF00u},
        {0.0f, kRed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        // The cases share one frame, so each is judged by the quads added after this count.
        const size_t before = drawnQuads(ctx()).size();
        ctx()->state().globalAlpha = c.globalAlpha;
        draw(f.get(), glyphs, 0.0f, 20.0f, c.color);
        EXPECT_TRUE(ctx()->textQuads.quads.empty());
        const auto quads = drawnQuads(ctx());
        if (c.drawn == 0) {
            EXPECT_EQ(quads.size(), before);
            continue;
        }
        ASSERT_EQ(quads.size(), before + 2);
        EXPECT_EQ(quads[before].color, c.drawn);
        EXPECT_EQ(quads[before + 1].color, c.drawn);
    }
}

TEST_F(PosText, ColourGlyphsDrawWhiteBetweenBatchesOfTheTextColour) {
    FontPtr f = font("DejaVu Sans", 20.0f);
    const auto glyphs = glyphsOf(f.get(), U"aXb", {0.0f, 12.0f, 26.0f});
    // This first draw bakes the three glyphs, so the flag set below goes onto records that are
    // already filled in.
    draw(f.get(), glyphs, 0.0f, 40.0f, kRed);
    // The middle glyph now counts as a colour glyph (as an emoji would).
    f->glyphs[glyphs[1].glyph].isColor = 1;
    const size_t before = drawnQuads(ctx()).size();
    draw(f.get(), glyphs, 0.0f, 80.0f, kRed);
    const auto quads = drawnQuads(ctx());
    // The colours are checked in run order because the switch to white must end with the colour
    // glyph; the letter after it has to return to the run's red.
    ASSERT_EQ(quads.size(), before + 3);
    EXPECT_EQ(quads[before].color, kRed);
    EXPECT_EQ(quads[before + 1].color, kWhite);
    EXPECT_EQ(quads[before + 2].color, kRed); // not the colour glyph's white
}

// Two fonts at different sizes and an atlas image between them still make a single command, as all
// of them sample the atlas in the same colour. The count is 5 letters + 1 image + 4 letters = 10
// quads. The rect's texels are never written, since only the batching is checked.
TEST_F(PosText, RunsAndAtlasImagesOfOneColourShareOneDrawCommand) {
    FontPtr a = font("DejaVu Sans", 20.0f);
    FontPtr b = font("DejaVu Sans Mono", 14.0f);
    int x = 0;
    int y = 0;
    const uint16_t rect = atlasOf().allocRect(8, 8, 1, FONS_RECT_PERSISTENT, &x, &y, FonsAtlas::None);
    draw(a.get(), glyphsOf(a.get(), U"Hello", {0, 10, 20, 30, 40}), 0.0f, 30.0f, kRed);
    vg::ctxAtlasImage(ctx(), ctx()->textQuads, rect, 100.0f, 10.0f, kRed, 0, true);
    draw(b.get(), glyphsOf(b.get(), U"mono", {0, 9, 18, 27}), 0.0f, 60.0f, kRed);
    EXPECT_EQ(drawnQuads(ctx()).size(), 10u);
    EXPECT_EQ(ctx()->numDrawCommands, 1u);
}

// While a glyph is pending, its quad is borrowed from another size of the same face and scaled.
// Sizes 12 and 20 are both baked; 20 is closer to 24, so the scale is 24 / 20 = 1.2, where 12
// would have given 2.
TEST_F(PosText, AGlyphBakingOnAWorkerIsStoodInForByTheClosestBakedSize) {
    FontPtr small = font("DejaVu Sans", 12.0f);
    FontPtr medium = font("DejaVu Sans", 20.0f);
    FontPtr large = font("DejaVu Sans", 24.0f);
    // One glyph index, looked up in the large font, is used with all three below, which holds only
    // if they share a face.
    ASSERT_EQ(small->face, large->face);
    ASSERT_EQ(medium->face, large->face);
    const auto glyphs = glyphsOf(large.get(), U"W", {0.0f});
    const uint16_t w = glyphs[0].glyph;
    // The large size is still on its way: nothing of the face stands in yet.
    large->syncGlyphs();
    // Set by hand, so the glyph stays pending for the whole test and no worker thread or timing is
    // involved.
    large->glyphs[w].state |= FontGlyph::Pending;
    draw(large.get(), glyphs, 10.0f, 50.0f, kRed);
    EXPECT_TRUE(drawnQuads(ctx()).empty());

    draw(small.get(), glyphs, 0.0f, 0.0f, kRed);
    draw(medium.get(), glyphs, 0.0f, 0.0f, kRed);
    const auto baked = drawnQuads(ctx());
    ASSERT_EQ(baked.size(), 2u);
    draw(large.get(), glyphs, 10.0f, 50.0f, kRed);
    const auto quads = drawnQuads(ctx());
    ASSERT_EQ(quads.size(), 3u);
    const DrawnQuad& stand = quads[2];
    // The medium size was drawn second, so its quad is the second of the two; the small one comes
    // first.
    const DrawnQuad& twenty = baked[1];
    EXPECT_EQ(stand.u0, twenty.u0);
    EXPECT_EQ(stand.v1, twenty.v1);
    const FontGlyph& g = medium->glyphs[w];
    // The pen position stays where it is and only the bearing and the size are scaled. An offsetX
    // of -1 would put the left edge at 10 - 1.2 = 8.8.
    EXPECT_FLOAT_EQ(stand.x0, 10.0f + 1.2f * float(g.offsetX));
    EXPECT_FLOAT_EQ(stand.y0, 50.0f + 1.2f * float(g.offsetY));
    EXPECT_FLOAT_EQ(stand.x1 - stand.x0, 1.2f * (twenty.x1 - twenty.x0));
    EXPECT_FLOAT_EQ(stand.y1 - stand.y0, 1.2f * (twenty.y1 - twenty.y0));
    EXPECT_EQ(large->glyphs[w].atlasRect, 0xFFFF); // still waiting for its own bitmap
}

// After a repack a glyph's record is out of date, and the next draw must recover its texels from
// the old atlas instead of rasterising it again. Coverage, rect and bearing together tell the two
// apart.
TEST_F(PosText, GlyphsDroppedByARepackAreCopiedBackFromTheOldAtlas) {
    FontPtr f = font("DejaVu Sans", 20.0f);
    const auto glyphs = glyphsOf(f.get(), U"gW", {0.0f, 14.0f});
    // Something freed before the glyphs makes the repack move them.
    int x = 0;
    int y = 0;
    const uint16_t gap = atlasOf().allocRect(40, 40, 1, FONS_RECT_PERSISTENT, &x, &y, FonsAtlas::None);
    draw(f.get(), glyphs, 0.0f, 30.0f, kRed);
    const auto first = drawnQuads(ctx());
    ASSERT_EQ(first.size(), 2u);
    // The texels are saved now, because after the repack the first quads' texture coordinates
    // refer to the old layout.
    std::vector<std::vector<uint8_t>> pixels;
    for (const DrawnQuad& q : first)
        pixels.push_back(coverageUnder(q));
    const uint16_t rects[2] = {f->glyphs[glyphs[0].glyph].atlasRect, f->glyphs[glyphs[1].glyph].atlasRect};
    // Marks the records: a glyph rasterised again would get its bearing back.
    for (const PositionedGlyph& pg : glyphs)
        f->glyphs[pg.glyph].offsetX = int16_t(f->glyphs[pg.glyph].offsetX + 100);
    atlasOf().freeRect(gap);
    // The generation is what marks a glyph's placement as stale: records hold the resetId they
    // were placed under, and a repack changes it.
    const uint16_t oldGeneration = atlasOf().resetId;
    ASSERT_TRUE(atlasOf().repack());
    ASSERT_NE(atlasOf().resetId, oldGeneration);

    draw(f.get(), glyphs, 0.0f, 30.0f, kRed);
    const auto quads = drawnQuads(ctx());
    ASSERT_EQ(quads.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const FontGlyph& g = f->glyphs[glyphs[i].glyph];
        EXPECT_EQ(g.atlasRect, rects[i]); // the same rect, placed again
        EXPECT_EQ(g.atlasGeneration, atlasOf().resetId);
        // The first draw's two quads are still in the frame, so the redrawn ones start at index 2.
        const DrawnQuad& q = quads[2 + i];
        EXPECT_FLOAT_EQ(q.x0, first[i].x0 + 100.0f); // copied, not rasterised again
        EXPECT_EQ(coverageUnder(q), pixels[i]);
    }
}

// Steps a 32 x 32 atlas through a refused growth, a growth to 32 x 64 and one to 64 x 64, with a W
// too wide for 32 texels and a dot that fits early on. Each later step depends on the atlas size
// and the baked dot left by the one before.
TEST_F(PosText, AFullAtlasGrowsAtMostThreeTimesAFrame) {
    vg::ContextConfig config;
    config.fontAtlasSize = 32;
    useContext(&config);
    FontPtr f = font("DejaVu Sans", 40.0f);
    const auto big = glyphsOf(f.get(), U"W.", {0.0f, 40.0f});
    ASSERT_EQ(atlasOf().width(), 32);

    // A fourth recovery in one frame is refused: the run gives up on glyphs
    // it has not baked, even the small one that would fit.
    ctx()->atlasRetries = 3;
    draw(f.get(), big, 0.0f, 50.0f, kRed);
    EXPECT_TRUE(drawnQuads(ctx()).empty());
    EXPECT_EQ(atlasOf().width(), 32);
    // The dot comes after the W in the run, so its being unresolved shows that the run stopped at
    // the W.
    EXPECT_FALSE(f->glyphs[big[1].glyph].resolved);

    ctx()->atlasRetries = 0;
    const auto dot = glyphsOf(f.get(), U".", {0.0f});
    draw(f.get(), dot, 0.0f, 50.0f, kRed);
    ASSERT_EQ(drawnQuads(ctx()).size(), 1u);
    // The dot drawn just above is pending in the frame. Its texture coordinates were worked out
    // for the 32 x 32 atlas, so it has to be handed over before the size changes.
    const size_t handedOver = context->backend.frames.size();
    draw(f.get(), big, 0.0f, 100.0f, kRed);
    // What was drawn before the atlas grew went to the back end first.
    EXPECT_EQ(context->backend.frames.size(), handedOver + 1);
    EXPECT_EQ(ctx()->atlasRetries, 1u);
    EXPECT_EQ(atlasOf().width() * atlasOf().height(), 32 * 64);
    uint16_t w = 0;
    uint16_t h = 0;
    // The context's image must report the atlas's new size, as quads drawn after the growth are
    // expressed in fractions of it.
    ASSERT_TRUE(vg::getImageSize(ctx(), vg::getAtlasImage(ctx()), &w, &h));
    EXPECT_EQ(w, atlasOf().width());
    EXPECT_EQ(h, atlasOf().height());
    // One growth a glyph: still too narrow for the W, which is skipped
    // without giving up on the rest of the run.
    auto quads = drawnQuads(ctx());
    // The hand-over emptied the buffers, so the one quad is the dot of this run. Taking its
    // bearing off the left edge gives its pen position, 40, not the W's 0.
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].x0 - float(f->glyphs[big[1].glyph].offsetX), 40.0f);

    // The same run again starts from the 32 x 64 atlas, and one more growth makes it wide enough
    // for the W. The dot left by the previous draw is handed over first, which is why two quads
    // remain and not three.
    draw(f.get(), big, 0.0f, 150.0f, kRed);
    EXPECT_EQ(ctx()->atlasRetries, 2u);
    EXPECT_EQ(atlasOf().width(), 64);
    EXPECT_EQ(atlasOf().height(), 64);
    ASSERT_TRUE(vg::getImageSize(ctx(), vg::getAtlasImage(ctx()), &w, &h));
    EXPECT_EQ(w, 64);
    quads = drawnQuads(ctx());
    ASSERT_EQ(quads.size(), 2u);
    const FONSatlasRect& r = atlasOf().rects[f->glyphs[big[0].glyph].atlasRect];
    // The coordinates must be fractions of the new size. A rect at x = 8 gives 8 / 64 = 0.125;
    // dividing by the old width of 32 would give 0.25 and point at texel 16.
    EXPECT_FLOAT_EQ(quads[0].u0 * 64.0f, float(r.x));
    EXPECT_FLOAT_EQ(quads[0].v1 * 64.0f, float(r.y + r.h));
}

namespace {

// Targets for layers, each drawn afresh.
struct LayerTargets {
    // Static because acquire() ignores its user pointer, and because the callback goes into the
    // config before the context exists, while the image can only be created after it.
    static inline vg::ImageHandle image = vg::kInvalidImage;
    // Every request gets the same target and image. Reporting them as not reused means a layer's
    // content has to be drawn each time, so layerPasses counts the layers really drawn.
    static bool acquire(void*, uint16_t, uint16_t, uint32_t, uint64_t, uint16_t* target, uint16_t* img,
                        bool* reused) {
        *target = 3;
        *img = image;
        *reused = false;
        return true;
    }
};

} // namespace

// A 32 x 32 atlas nearly filled, so that a glyph of 16 needs it to grow;
// layers get targets.
class PosTextFullAtlas : public PosText {
protected:
    void SetUp() override {
        // The base set-up makes a default context first; useContext() below replaces it, so the
        // image, the rect, the font and the list all have to be made after that call.
        PosText::SetUp();
        vg::ContextConfig config;
        config.fontAtlasSize = 32;
        config.layerAcquire = &LayerTargets::acquire;
        useContext(&config);
        LayerTargets::image = vg::createImage(ctx(), 64, 64, 0, vg::ImageFormat::RGBA8, nullptr);
        int x = 0, y = 0;
        // A 24 x 24 rect leaves strips only 8 texels wide (32 - 24), too narrow for the W at 16
        // pixels.
        ASSERT_NE(atlasOf().allocRect(24, 24, 1, FONS_RECT_PERSISTENT, &x, &y, FonsAtlas::None), kInvalidAtlasRect);
        f = font("DejaVu Sans", 16.0f);
        w = glyphsOf(f.get(), U"W", {0.0f});
        list = vg::createCommandList(ctx(), 0);
    }
    void TearDown() override {
        // The list and the font are given up before the base tear-down, as the list needs its
        // context to be destroyed and the context goes away there.
        vg::destroyCommandList(ctx(), list);
        f = FontPtr();
        PosText::TearDown();
    }
    // Records content into the list between the begin and end of one layer. Nothing is drawn until
    // the test submits the list.
    void layer(void (*content)(vg::Context*, vg::CommandListHandle, PosTextFullAtlas&)) {
        vg::LayerDesc desc;
        desc.rect[2] = desc.rect[3] = 100;
        desc.opacity = 0.5f;
        vg::clBeginLayer(ctx(), list, desc);
        content(ctx(), list, *this);
        vg::clEndLayer(ctx(), list);
    }
    static void text(vg::Context* c, vg::CommandListHandle l, PosTextFullAtlas& self) {
        vg::clPosText(c, l, self.f.get(), self.w.data(), uint32_t(self.w.size()), 0.0f, 50.0f, kRed);
    }
    // Content that needs no glyph, so a layer holding it can be drawn without making the atlas
    // grow.
    static void square(vg::Context* c, vg::CommandListHandle l, PosTextFullAtlas&) {
        vg::clBeginPath(c, l);
        vg::clRect(c, l, 10, 10, 20, 20);
        vg::clFillPath(c, l, kRed, 0);
    }
    bool placed() const { return f->glyphs[w[0].glyph].atlasRect != 0xFFFF; }

    FontPtr f;
    std::vector<PositionedGlyph> w;
    vg::CommandListHandle list = vg::kInvalidHandle;
};

// Handed over in two parts, a layer open at the cut would lose what it drew
// before it to its parent: the atlas grows before the next viewport instead,
// and the frame without the glyph is told to be incomplete.
TEST_F(PosTextFullAtlas, InsideALayerTheAtlasMakesRoomBeforeTheNextViewportAndTheFrameIsIncomplete) {
    layer(&text);
    // Recording has handed nothing over, so a change in this count can only come from the submit.
    const size_t before = context->backend.frames.size();
    vg::submitCommandList(ctx(), list);
    EXPECT_EQ(context->backend.frames.size(), before) << "nothing handed over inside the layer";
    EXPECT_TRUE(ctx()->frameIncomplete);
    EXPECT_FALSE(placed());
    EXPECT_EQ(atlasOf().width() * atlasOf().height(), 32 * 32);
    context->end();

    context->begin();
    EXPECT_FALSE(ctx()->frameIncomplete);
    EXPECT_GT(atlasOf().width() * atlasOf().height(), 32 * 32) << "room made before anything is drawn";
    uint16_t width = 0, height = 0;
    ASSERT_TRUE(vg::getImageSize(ctx(), vg::getAtlasImage(ctx()), &width, &height));
    EXPECT_EQ(width * height, atlasOf().width() * atlasOf().height());
    // The same list is submitted again unchanged. This time the atlas has room, so the glyph is
    // placed and the frame counts as complete with its one layer.
    vg::submitCommandList(ctx(), list);
    EXPECT_TRUE(placed());
    EXPECT_FALSE(ctx()->frameIncomplete);
    EXPECT_EQ(context->end().layerPasses, 1u);
}

// Outside layers the frame is handed over in two parts as before; the layer
// of the first part is not drawn again with the second, whose commands it
// would take for its own.
TEST_F(PosTextFullAtlas, ALayerHandedOverBeforeTheAtlasMadeRoomIsNotDrawnAgainWithTheRest) {
    // The order matters: the layer is complete before the text, outside any layer, finds the atlas
    // full and forces the hand-over.
    layer(&square);
    text(ctx(), list, *this);
    const size_t before = context->backend.frames.size();
    vg::submitCommandList(ctx(), list);
    ASSERT_EQ(context->backend.frames.size(), before + 1) << "the part before the atlas grew";
    EXPECT_EQ(context->backend.frames.back().layerPasses, 1u);
    EXPECT_TRUE(placed());
    EXPECT_FALSE(ctx()->frameIncomplete);
    // The second part holds only the text, so a count of 1 here would mean that the first part's
    // layer was drawn twice.
    EXPECT_EQ(context->end().layerPasses, 0u);
}

// Draws a run directly and then through a command list, 30 pixels lower (70 - 40). Replay must
// give the same x, colour and texture coordinates, as both use the glyphs baked by the first draw.
TEST_F(PosText, RecordedRunReplaysToTheQuadsOfDrawingItDirectly) {
    FontPtr f = font("DejaVu Sans", 18.0f);
    ASSERT_TRUE(f);
    const auto glyphs = glyphsOf(f.get(), U"Ag", {0.0f, 13.0f});
    draw(f.get(), glyphs, 4.0f, 40.0f, kRed);
    const auto direct = drawnQuads(ctx());
    ASSERT_EQ(direct.size(), 2u);

    const vg::CommandListHandle list = vg::createCommandList(ctx(), 0);
    ASSERT_TRUE(vg::isCommandListValid(ctx(), list));
    vg::clPosText(ctx(), list, f.get(), glyphs.data(), uint32_t(glyphs.size()), 4.0f, 70.0f, kRed);
    vg::submitCommandList(ctx(), list);
    const auto all = drawnQuads(ctx());
    ASSERT_EQ(all.size(), 4u);
    // Quads 0 and 1 come from the direct draw and 2 and 3 from the replay, so each pair is two
    // apart.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(all[2 + i].x0, direct[i].x0);
        EXPECT_FLOAT_EQ(all[2 + i].y0 - direct[i].y0, 30.0f);
        EXPECT_EQ(all[2 + i].u0, direct[i].u0);
        EXPECT_EQ(all[2 + i].v1, direct[i].v1);
        EXPECT_EQ(all[2 + i].color, kRed);
    }
    vg::destroyCommandList(ctx(), list);
}

} // namespace
