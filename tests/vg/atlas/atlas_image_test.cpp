/*
 * Checks how rectangles of a texture atlas become textured quads and how those quads reach the
 * draw commands. One fixture calls the quad builders on a bare atlas and compares screen corners
 * and texture coordinates; the builders append to a vector, so tests clear it before reading a
 * second result from the front. The other fixture opens a viewport on a context, where images
 * gather in a pending list until a call asks for a flush, and then reads vertex counts, colours
 * and blend factors from the resulting commands.
 */
#include "vg/atlas_image.h"
#include "vg/layer.h"
#include "vg/util/fons_atlas.h"
#include "vg/vg_buffers.h"
#include "vg/vg_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using vg::TextQuad;

// An atlas whose rect 0 is a 20 x 10 picture with padding 1 at texel
// (x, y); texture coordinates are checked in texels.
class AtlasQuads : public ::testing::Test {
protected:
    // The atlas picks the place and reports it through x and y, so expectations are written
    // relative to rx and ry, not as fixed texels.
    void SetUp() override {
        atlas = std::make_unique<FonsAtlas>(256, 256, 0, FonsAtlas::RGBA8);
        int x = 0;
        int y = 0;
        rect = atlas->allocRect(20, 10, 1, FONS_RECT_PERSISTENT, &x, &y, FonsAtlas::None);
        rx = static_cast<float>(x);
        ry = static_cast<float>(y);
    }
    // Texture coordinates back in texels.
    float u(float value) const { return value * 256.0f; }

    std::unique_ptr<FonsAtlas> atlas;
    uint16_t rect = 0;
    // Corner of the picture itself, inside its ring: a quad that carries the padding runs from rx
    // - 1 to rx + 21.
    float rx = 0;
    float ry = 0;
    std::vector<TextQuad> quads;
};

// Corners are compared in the order the quad stores them, so a mirrored quad is expected with x0
// greater than x1.
void expectQuad(const TextQuad& q, float x0, float y0, float x1, float y1) {
    EXPECT_FLOAT_EQ(q.x0, x0);
    EXPECT_FLOAT_EQ(q.y0, y0);
    EXPECT_FLOAT_EQ(q.x1, x1);
    EXPECT_FLOAT_EQ(q.y1, y1);
}

// At (10, 10) the picture covers 10 to 30 across and 10 to 20 down; the ring of one texel widens
// that to 9 to 31 and 9 to 21.
TEST_F(AtlasQuads, PlainImagesCarryTheirPaddingRing) {
    vg::atlasquads::plain(*atlas, rect, 10, 10, 0, quads);
    ASSERT_EQ(quads.size(), 1u);
    expectQuad(quads[0], 9, 9, 31, 21);
    EXPECT_FLOAT_EQ(u(quads[0].texU0), rx - 1);
    EXPECT_FLOAT_EQ(u(quads[0].texU1), rx + 21);
    quads.clear();
    vg::atlasquads::plain(*atlas, rect, 10, 10, vg::FlipFlags::Horizontal | vg::FlipFlags::Vertical, quads);
    EXPECT_FLOAT_EQ(u(quads[0].texU0), rx + 21); // texture flipped, geometry not
    EXPECT_FLOAT_EQ(u(quads[0].texV1), ry - 1);
    expectQuad(quads[0], 9, 9, 31, 21);
}

TEST_F(AtlasQuads, StretchedImagesPadOnlyWhenNotGrowing) {
    vg::atlasquads::stretch(*atlas, rect, 0, 0, 40, 5, 0, quads);
    // Wider than the rect: no horizontal padding; shorter: one unit on
    // screen, 5 x 1 / 10 texels in the texture.
    expectQuad(quads[0], 0, -1, 40, 6);
    EXPECT_FLOAT_EQ(u(quads[0].texU0), rx);
    EXPECT_FLOAT_EQ(u(quads[0].texU1), rx + 20);
    EXPECT_FLOAT_EQ(u(quads[0].texV0), ry - 0.5f);
    EXPECT_FLOAT_EQ(u(quads[0].texV1), ry + 10.5f);

    quads.clear();
    // The part starts 5 texels in and is 10 wide, so its sides border on more of the picture, not
    // on the ring. It spans the full height of 10, which is why it still gains one unit above and
    // below.
    vg::atlasquads::stretchPart(*atlas, rect, 0, 0, 10, 10, 5, 0, 10, 10, 0, quads);
    // A part narrower than the rect takes no padding.
    expectQuad(quads[0], 0, -1, 10, 11);
    EXPECT_FLOAT_EQ(u(quads[0].texU0), rx + 5);
    EXPECT_FLOAT_EQ(u(quads[0].texU1), rx + 15);
}

TEST_F(AtlasQuads, NineSliceBoxesClampInsetsAndSkipEmptySlices) {
    struct Case {
        const char* name;
        float w, h;
        uint16_t left, top, right, bottom;
        bool border;
        size_t quads;
    };
    // The count is columns times rows that have a size. Insets of 15 + 15 leave a width of 20 no
    // middle column, so 2 x 3 = 6; insets of 3 + 3 use up a height of 6, so 3 x 2 = 6; both
    // together leave the 4 corners.
    const Case cases[] = {
        {"all nine", 40, 30, 4, 3, 4, 3, false, 9},
        {"border leaves out the centre", 40, 30, 4, 3, 4, 3, true, 8},
        {"insets wider than the box", 20, 30, 15, 3, 15, 3, false, 6},
        {"insets as tall as the box", 40, 6, 4, 3, 4, 3, false, 6},
        {"both", 20, 6, 15, 3, 15, 3, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quads.clear();
        vg::atlasquads::box(*atlas, rect, 10, 20, c.w, c.h, c.left, c.top, c.right, c.bottom, c.border, 0, quads);
        ASSERT_EQ(quads.size(), c.quads);
    }
    // Insets of 15 on a box 20 wide clamp to 10: the corners meet.
    quads.clear();
    vg::atlasquads::box(*atlas, rect, 10, 20, 20, 30, 15, 3, 15, 3, false, 0, quads);
    expectQuad(quads[0], 9, 19, 9 + 11, 19 + 4); // top-left corner: inset + padding
    expectQuad(quads[1], 31 - 11, 19, 31, 23);    // top-right
    EXPECT_FLOAT_EQ(u(quads[0].texU1), rx + 10);
    EXPECT_FLOAT_EQ(u(quads[1].texU0), rx + 10);

    // Mirrored across: the first corner starts at the right edge.
    quads.clear();
    vg::atlasquads::box(*atlas, rect, 10, 20, 40, 30, 4, 3, 4, 3, false, vg::FlipFlags::Horizontal, quads);
    // The right edge with padding is 10 + 40 + 1 = 51, and the corner reaches inwards by inset
    // plus padding, 4 + 1 = 5. Here the geometry runs backwards while the texture still starts at
    // rx - 1, the reverse of what plain does with the same flag.
    expectQuad(quads[0], 51, 19, 51 - 5, 23);
    EXPECT_FLOAT_EQ(u(quads[0].texU0), rx - 1);
}

TEST_F(AtlasQuads, ThreeSliceBoxesAlongEitherAxis) {
    vg::atlasquads::boxAxis(*atlas, rect, 0, 0, 50, 10, 6, 4, false, 0, quads);
    ASSERT_EQ(quads.size(), 3u);
    expectQuad(quads[0], -1, -1, 6, 11);  // start cap over the full height
    expectQuad(quads[1], 46, -1, 51, 11); // end cap
    expectQuad(quads[2], 6, -1, 46, 11);  // stretched middle
    // The middle samples what the caps leave of the 20 texels: from 6 to 20 - 4 = 16.
    EXPECT_FLOAT_EQ(u(quads[2].texU0), rx + 6);
    EXPECT_FLOAT_EQ(u(quads[2].texU1), rx + 16);
    EXPECT_FLOAT_EQ(u(quads[0].texV0), ry - 1);
    EXPECT_FLOAT_EQ(u(quads[0].texV1), ry + 11);

    quads.clear();
    vg::atlasquads::boxAxis(*atlas, rect, 0, 0, 10, 8, 6, 4, true, 0, quads);
    ASSERT_EQ(quads.size(), 2u); // 8 is not more than 6 + 4: no middle
    // With the axis flag set the caps stack downwards. Caps of 6 and 4 do not fit a height of 8,
    // so the first one ends at half of it, 4.
    expectQuad(quads[0], -1, -1, 11, 4);
}

// Three ways to be unusable: an index far out of range, one this atlas has not handed out, and one
// that was valid until freeRect.
TEST_F(AtlasQuads, UnusableRectsAreIgnored) {
    EXPECT_TRUE(vg::atlasquads::usable(*atlas, rect));
    EXPECT_FALSE(vg::atlasquads::usable(*atlas, 0x8000));
    EXPECT_FALSE(vg::atlasquads::usable(*atlas, 77));
    atlas->freeRect(rect);
    EXPECT_FALSE(vg::atlasquads::usable(*atlas, rect));
}

// A context with a viewport, counting the vertices of the draw commands.
class AtlasDraw : public ::testing::Test {
protected:
    void SetUp() override {
        vg::ContextConfig config{};
        ctx = vg::createContext(&allocator, &config);
        vg::beginViewport(ctx, 200, 200, 1.0f);
    }
    void TearDown() override {
        vg::endViewport(ctx);
        vg::destroyContext(ctx);
    }
    // A sum over the commands, so it holds however the quads were merged.
    uint32_t vertices() const {
        uint32_t total = 0;
        for (uint32_t i = 0; i < ctx->numDrawCommands; ++i)
            total += ctx->drawCommands[i].numVertices;
        return total;
    }

    vgu::DefaultAllocator allocator;
    vg::Context* ctx = nullptr;
    vg::TextQuadList pending;
};

TEST_F(AtlasDraw, QuadsBatchUntilFlushedAndAlphaTruncates) {
    int x = 0;
    int y = 0;
    const uint16_t rect = ctx->atlas->allocRect(8, 8, 1, FONS_RECT_PERSISTENT, &x, &y, FonsAtlas::None);
    vg::ctxAtlasImage(ctx, pending, rect, 0, 0, 0xFF0000FF, 0, false);
    vg::ctxAtlasImage(ctx, pending, rect, 20, 0, 0xFF0000FF, 0, false);
    EXPECT_EQ(pending.quads.size(), 2u);
    EXPECT_EQ(vertices(), 0u);
    // The last argument asks for the flush, which emits this image together with the two waiting
    // ones: 3 x 4 = 12 vertices and 3 x 6 = 18 indices, in one command.
    vg::ctxAtlasImage(ctx, pending, rect, 40, 0, 0xFF0000FF, 0, true);
    EXPECT_TRUE(pending.quads.empty());
    EXPECT_EQ(vertices(), 12u);
    const uint32_t before = ctx->numDrawCommands;
    ASSERT_GE(before, 1u);
    EXPECT_EQ(ctx->drawCommands[before - 1].numIndices, 18u);

    // Global alpha 0.5 with colour alpha 1 truncates to nothing.
    ctx->state().globalAlpha = 0.5f;
    // The alpha is the top byte: 1 x 0.5 = 0.5, cut down to 0. An invisible image must neither add
    // vertices nor stay behind in the pending list.
    vg::ctxAtlasImage(ctx, pending, rect, 0, 40, 0x01FFFFFF, 0, true);
    EXPECT_EQ(vertices(), 12u);
    EXPECT_TRUE(pending.quads.empty());
    vg::ctxAtlasImage(ctx, pending, 0x8000, 0, 40, 0xFFFFFFFF, 0, true);
    EXPECT_EQ(vertices(), 12u);
}

// The composite needs its own transform, alpha and blend operation, so the test sets unusual
// values first and expects them back afterwards. A leftover would alter whatever is drawn next.
TEST_F(AtlasDraw, LayerCompositesLeaveTheStateAsItWas) {
    vg::Layer layer;
    layer.x = 10;
    layer.y = 20;
    layer.w = 30;
    layer.h = 40;
    layer.compositeMode = 1;
    ctx->state().transform[4] = 5.0f;
    ctx->state().globalAlpha = 0.5f;
    const vg::CompositeOperationState op = ctx->state().compositeOp;
    vg::layerEmitComposite(ctx, layer, 1.0f);
    EXPECT_FLOAT_EQ(ctx->state().transform[4], 5.0f);
    EXPECT_FLOAT_EQ(ctx->state().globalAlpha, 0.5f);
    EXPECT_EQ(ctx->state().compositeOp, op);
    ASSERT_GE(ctx->numDrawCommands, 1u);
    const vg::DrawCommand& cmd = ctx->drawCommands[ctx->numDrawCommands - 1];
    EXPECT_EQ(cmd.numVertices, 4u);
    EXPECT_EQ(cmd.compositeState.srcRGB, vg::BlendFactor::Zero);
    EXPECT_EQ(cmd.compositeState.dstRGB, vg::BlendFactor::SrcAlpha);
    const vg::VertexBuffer* vb = vg::commandVertexBuffer(ctx, &cmd);
    // Untransformed, and white premultiplied by the global alpha.
    EXPECT_FLOAT_EQ(vb->positions[cmd.firstVertex * 2], 10.0f);
    // Half of 255 is 127.5, stored as 128 (0x80) in all four channels, since the colour is
    // premultiplied.
    EXPECT_EQ(vb->colors[cmd.firstVertex], 0x80808080u);
}

} // namespace
