/*
 * Sends geometry through a context and checks how it is cut into draw commands. A draw appends
 * vertices and indices to the current buffers and either extends the last command or starts a new
 * one, depending on buffer room, paint, dash pattern and recorded state. Tests draw between the
 * fixture's begin and end and read the frame that end returns; where a count is needed in the
 * middle of a viewport they read the context itself. Clip shapes share the vertex buffers with
 * ordinary geometry but are listed as separate clip commands.
 */
#include "vg_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vgtest::ContextFixture;

const float kQuad[8] = {0, 0, 10, 0, 10, 10, 0, 10};
const uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

void quad(vg::Context* ctx, uint32_t color = 0xFFFFFFFFu) {
    vg::createDrawCommand_VertexColor(ctx, kQuad, 4, &color, 1, kQuadIndices, 6);
}

TEST(VgBuffers, ConsecutiveGeometryMergesWithRebasedIndices) {
    ContextFixture f;
    f.begin();
    quad(f.ctx);
    quad(f.ctx);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 1u);
    const vg::DrawCommand& cmd = frame.commands[0];
    EXPECT_EQ(cmd.numVertices, 8u);
    EXPECT_EQ(cmd.numIndices, 12u);
    EXPECT_EQ(cmd.type, vg::DrawCommand::Type::Textured);
    EXPECT_EQ(cmd.handle, vg::getAtlasImage(f.ctx));
    // Indices count from the command's first vertex, so the second quad's 0 to 3 become 4 to 7.
    // Unshifted, they would draw the first quad twice.
    const uint16_t expected[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(std::memcmp(&frame.indices[cmd.firstIndex], expected, sizeof(expected)), 0);
    // Plain geometry samples the atlas's first texel.
    EXPECT_FLOAT_EQ(frame.vertexBuffers[0].uvs[0], 0.5f / 256);
}

TEST(VgBuffers, VertexBufferFillsExactlyToItsCapAndThenStartsAnother) {
    vg::ContextConfig config;
    config.maxVBVertices = 8;
    ContextFixture f(&config);
    f.begin();
    quad(f.ctx);
    quad(f.ctx); // exactly 8: still one buffer, one command
    EXPECT_EQ(f.ctx->numVertexBuffers, 1u);
    EXPECT_EQ(f.ctx->numDrawCommands, 1u);
    quad(f.ctx); // the 9th vertex does not fit
    // The third quad moves to the new buffer whole: a draw's vertices must lie in one buffer, as
    // its command names just one.
    EXPECT_EQ(f.ctx->numVertexBuffers, 2u);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 2u);
    EXPECT_EQ(frame.commands[1].vertexBufferIndex, 1u);
    EXPECT_EQ(frame.commands[1].firstVertex, 0u);
    EXPECT_EQ(frame.commands[1].numVertices, 4u);
    EXPECT_EQ(frame.commands[0].numVertices, 8u);
    // Had the indices counted on from the first buffer, the third quad's would be 8 to 11, beyond
    // its command's 4 vertices.
    for (const vg::DrawCommand& cmd : frame.commands)
        for (uint32_t i = 0; i < cmd.numIndices; ++i)
            EXPECT_LT(frame.indices[cmd.firstIndex + i], cmd.numVertices);
}

TEST(VgBuffers, StateChangesStartNewCommandsThatRecordTheState) {
    ContextFixture f;
    f.begin(100, 100);
    quad(f.ctx);
    // Fractions are cut off, not rounded: 10.7 is recorded as 10 and 30.9 as 30.
    vg::setScissor(f.ctx, 10.7f, 20.2f, 30.9f, 40);
    quad(f.ctx);
    quad(f.ctx);
    vg::setGlobalCompositeOperation(f.ctx, vg::CompositeOperation::Lighter);
    vg::setGlobalImageFlags(f.ctx, vg::ImageFlags::Nearest);
    quad(f.ctx);
    const vgtest::CapturedFrame frame = f.end();
    // The three are one quad with the initial state, two sharing the scissor, and one after the
    // blend and image flag changes, which together cost a single split.
    ASSERT_EQ(frame.commands.size(), 3u);
    const uint16_t scissor[4] = {10, 20, 30, 40};
    EXPECT_EQ(std::memcmp(frame.commands[1].scissor, scissor, sizeof(scissor)), 0);
    EXPECT_EQ(frame.commands[1].numVertices, 8u);
    EXPECT_EQ(frame.commands[2].compositeState.dstRGB, vg::BlendFactor::One);
    EXPECT_EQ(frame.commands[2].imageFlags, vg::ImageFlags::Nearest);
    EXPECT_EQ(frame.commands[0].compositeState.srcAlpha, vg::BlendFactor::One);
}

TEST(VgBuffers, PopRestoringTheLastCommandsStateKeepsMerging) {
    ContextFixture f;
    f.begin(100, 100);
    quad(f.ctx);
    vg::pushState(f.ctx);
    vg::setScissor(f.ctx, 0, 0, 50, 50);
    // Popping brings the old rectangle back but does not withdraw the split that setScissor asked
    // for, although nothing was drawn in between.
    vg::popState(f.ctx);
    quad(f.ctx);
    EXPECT_EQ(f.ctx->numDrawCommands, 2u); // the scissor change forced a new command
    vg::pushState(f.ctx);
    // Alpha is multiplied into vertex colours and is no part of a command's state, so changing it
    // leaves merging alone.
    vg::setGlobalAlpha(f.ctx, 0.5f);
    vg::popState(f.ctx);
    quad(f.ctx);
    EXPECT_EQ(f.ctx->numDrawCommands, 2u);
    vg::pushState(f.ctx);
    vg::setScissor(f.ctx, 0, 0, 50, 50);
    quad(f.ctx);
    vg::popState(f.ctx); // differs from the last command: batching flags set
    quad(f.ctx);
    EXPECT_EQ(f.ctx->numDrawCommands, 4u);
    f.end();
}

TEST(VgBuffers, GlobalAlphaScalesVertexColours) {
    ContextFixture f;
    f.begin();
    vg::setGlobalAlpha(f.ctx, 0.5f);
    const uint32_t colors[4] = {0xFF0000FFu, 0x01FFFFFFu, 0x80FFFFFFu, 0xFF00FF00u};
    vg::createDrawCommand_VertexColor(f.ctx, kQuad, 4, colors, 4, kQuadIndices, 6);
    vg::setGlobalAlpha(f.ctx, 1.0f);
    vg::createDrawCommand_VertexColor(f.ctx, kQuad, 4, colors, 4, kQuadIndices, 6);
    const vgtest::CapturedFrame frame = f.end();
    const std::vector<uint32_t>& c = frame.vertexBuffers[0].colors;
    // The top byte is alpha, and the product is cut off: 255 x 0.5 = 127.5 gives 0x7F, 1 x 0.5
    // gives 0 and 128 x 0.5 gives 0x40. The other bytes stay as they are.
    EXPECT_EQ(c[0], 0x7F0000FFu);
    EXPECT_EQ(c[1], 0x00FFFFFFu);
    EXPECT_EQ(c[2], 0x40FFFFFFu);
    EXPECT_EQ(c[4], 0xFF0000FFu);
    EXPECT_EQ(c[5], 0x01FFFFFFu);
}

TEST(VgBuffers, PaintIndicesBeyondTheTableDrawNothing) {
    ContextFixture f;
    f.begin();
    const vg::GradientHandle g = vg::createLinearGradient(f.ctx, 0, 0, 10, 0, 0xFF000000u, 0xFFFFFFFFu);
    const uint32_t white = 0xFFFFFFFF;
    // One gradient exists, so index 1 is just past the table's end; no image pattern exists, so
    // even index 0 is out of range.
    vg::createDrawCommand_ColorGradient(f.ctx, {1, 0}, kQuad, 4, &white, 1, kQuadIndices, 6);
    vg::createDrawCommand_ImagePattern(f.ctx, {0, 0}, kQuad, 4, &white, 1, kQuadIndices, 6);
    // The refusal must leave the buffers untouched; vertices without a command would otherwise be
    // left between later draws.
    EXPECT_EQ(f.ctx->vertexBuffers[0].numVertices, 0u);
    EXPECT_EQ(f.ctx->indexBuffers[f.ctx->currentIndexBuffer].count, 0u);
    vg::createDrawCommand_ColorGradient(f.ctx, g, kQuad, 4, &white, 1, kQuadIndices, 6);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 1u);
    EXPECT_EQ(frame.commands[0].type, vg::DrawCommand::Type::ColorGradient);
    EXPECT_EQ(frame.commands[0].handle, g.idx);
}

TEST(VgBuffers, IndexBufferGrowth) {
    ContextFixture f;
    f.begin();
    struct Step {
        uint32_t indices;
        uint32_t capacity;
    };
    // 10 from empty: 32; 33 at 32: 48; 100 more at 48: 133.
    const Step steps[] = {{10, 32}, {23, 48}, {100, 133}};
    std::vector<uint16_t> zeros(100, 0);
    std::vector<float> positions(2 * 100, 0.0f);
    const uint32_t white = 0xFFFFFFFF;
    for (const Step& s : steps) {
        // The steps add up to 10, 33 and 133 indices. Growth by half takes 32 to 48, enough for
        // 33; half again would be 72, short of 133, so the needed count is used as it is.
        vg::createDrawCommand_VertexColor(f.ctx, positions.data(), 1, &white, 1, zeros.data(), s.indices);
        EXPECT_EQ(f.ctx->indexBuffers[f.ctx->currentIndexBuffer].capacity, s.capacity);
    }
    f.end();
}

TEST(VgBuffers, PoolReturnsAreIdempotentAndInFlightBuffersAreNotReused) {
    ContextFixture f;
    float* array = vg::allocVertexBufferData_Vec2(f.ctx);
    const uint32_t inUse = f.ctx->pools[0].inUse;
    vg::releaseVertexBufferData_Vec2(f.ctx, array);
    vg::releaseVertexBufferData_Vec2(f.ctx, array);
    vg::releaseVertexBufferData_Vec2(f.ctx, nullptr);
    float stranger[4];
    vg::releaseVertexBufferData_Vec2(f.ctx, stranger);
    // Four release calls lower the count by one: a repeated, null or foreign pointer is ignored.
    // Counting the repeat would let one array be handed to two owners.
    EXPECT_EQ(f.ctx->pools[0].inUse, inUse - 1);
    EXPECT_EQ(vg::allocVertexBufferData_Vec2(f.ctx), array); // the free array is handed out again

    // A back end that keeps its buffers: each viewport takes a fresh index buffer.
    f.backend.releaseArrays = false;
    for (int i = 0; i < 3; ++i) {
        f.begin();
        quad(f.ctx);
        f.end();
    }
    // The context starts with one index buffer, and each of the three viewports leaves its own
    // with the back end and takes another: 1 + 3 = 4.
    EXPECT_EQ(f.ctx->numIndexBuffers, 4u);
    vg::releaseIndexBuffer(f.ctx, f.ctx->indexBuffers[1].indices);
    EXPECT_EQ(vg::allocIndexBuffer(f.ctx), 1u);
}

TEST(VgBuffers, FillsByPaintAndAlpha) {
    struct Case {
        const char* name;
        uint32_t color;
        float alpha;
        bool gradient;
        size_t commands;
    };
    // A solid colour is dropped when its alpha ends up zero, whether from the colour itself or
    // from global alpha. A gradient fill is not dropped that way and still makes its command.
    const Case cases[] = {
        {"transparent colour", 0x00FFFFFFu, 1.0f, false, 0},
        {"colour under zero alpha", 0xFFFFFFFFu, 0.0f, false, 0},
        {"gradient under zero alpha", 0, 0.0f, true, 1},
        {"opaque colour", 0xFF00FF00u, 1.0f, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContextFixture f;
        f.begin();
        vg::setGlobalAlpha(f.ctx, c.alpha);
        vg::beginPath(f.ctx);
        vg::rect(f.ctx, 0, 0, 20, 20);
        if (c.gradient) {
            vg::fillPath(f.ctx, vg::createRadialGradient(f.ctx, 10, 10, 0, 10, 0xFFFFFFFFu, 0), 0);
        } else {
            vg::fillPath(f.ctx, c.color, 0);
        }
        EXPECT_EQ(f.end().commands.size(), c.commands);
    }
}

TEST(VgBuffers, InstancedFillShiftsByTheLinearPartOnly) {
    ContextFixture f;
    f.begin();
    vg::transformTranslate(f.ctx, 100, 0);
    vg::transformScale(f.ctx, 2, 2);
    vg::beginPath(f.ctx);
    vg::rect(f.ctx, 0, 0, 5, 5);
    const float offsets[6] = {0, 0, 10, 0, 0, 20};
    vg::fillPathInstanced(f.ctx, 0xFFFFFFFFu, 0, offsets, 3);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 1u);
    ASSERT_EQ(frame.commands[0].numVertices, 12u);
    const std::vector<float>& p = frame.vertexBuffers[0].positions;
    // The path's vertices already hold the translation, so an offset gets the scale alone: 100 +
    // 10 x 2 = 120. Translating it too would give 220. Each copy has 4 vertices, or 8 floats, so
    // p[8] is the second copy's x and p[17] the third copy's y, 20 x 2 = 40.
    EXPECT_FLOAT_EQ(p[0], 100);
    EXPECT_FLOAT_EQ(p[8], 120); // offset 10 at scale 2
    EXPECT_FLOAT_EQ(p[17], 40);
}

TEST(VgBuffers, DashedStrokesMergeOnlyWithTheSamePattern) {
    ContextFixture f;
    f.begin();
    auto line = [&](float y, const vg::DashParameters& dash) {
        vg::beginPath(f.ctx);
        vg::moveTo(f.ctx, 0, y);
        vg::lineTo(f.ctx, 100, y);
        vg::strokePathDashed(f.ctx, 0xFFFFFFFFu, 2, 0, dash);
    };
    const vg::DashParameters a{10, 0.5f, 0}, b{6, 0.5f, 0};
    line(10, a);
    line(20, a);
    line(30, b);
    vg::transformScale(f.ctx, 2, 2);
    line(40, b);
    const vgtest::CapturedFrame frame = f.end();
    // The first two lines share a pattern. The third has another, and the fourth is given the same
    // one as the third but at twice the scale, so its length of 12 no longer matches 6.
    ASSERT_EQ(frame.commands.size(), 3u);
    EXPECT_EQ(frame.commands[0].type, vg::DrawCommand::Type::TexturedDashed);
    EXPECT_FLOAT_EQ(frame.commands[0].dash.length, 10);
    EXPECT_FLOAT_EQ(frame.commands[2].dash.length, 12); // the pattern follows the scale
    ASSERT_FALSE(frame.vertexBuffers[0].floats.empty());
    float longest = 0;
    // The per-vertex floats hold the distance along the line. Two lines are merged here, yet the
    // maximum stays near 100 instead of 200, so the distance starts again with each path.
    for (uint32_t i = 0; i < frame.commands[0].numVertices; ++i)
        longest = std::max(longest, frame.vertexBuffers[0].floats[frame.commands[0].firstVertex + i]);
    EXPECT_NEAR(longest, 100, 2);
}

TEST(VgBuffers, ClipGeometryExtendsItsCommandAcrossDrawStateChanges) {
    ContextFixture f;
    f.begin(100, 100);
    vg::beginClip(f.ctx, vg::ClipRule::Out);
    vg::beginPath(f.ctx);
    vg::rect(f.ctx, 0, 0, 10, 10);
    vg::fillPath(f.ctx, 0x00000000u, 0); // colour does not matter inside a clip
    vg::pushClipRoundedRect(f.ctx, 50, 50, 10, 10, 1, 1, 1, 1); // sets only the draw flag
    vg::beginPath(f.ctx);
    vg::rect(f.ctx, 20, 0, 10, 10);
    vg::fillPath(f.ctx, 0xFFFFFFFFu, 0);
    vg::popClipRoundedRect(f.ctx);
    vg::endClip(f.ctx);
    vg::beginPath(f.ctx);
    vg::rect(f.ctx, 0, 0, 50, 50);
    vg::fillPath(f.ctx, 0xFF0000FFu, 0);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.clipCommands.size(), 1u);
    // Both rectangles, 4 + 4 vertices, are in one clip command: draw and clip commands have
    // separate flags for starting anew, and the rounded clip touches just the draw one.
    EXPECT_EQ(frame.clipCommands[0].numVertices, 8u);
    ASSERT_EQ(frame.commands.size(), 1u);
    EXPECT_EQ(frame.commands[0].clipRule, vg::ClipRule::Out);
    EXPECT_EQ(frame.commands[0].firstClipCommand, 0u);
    EXPECT_EQ(frame.commands[0].numClipCommands, 1u);
    EXPECT_EQ(f.ctx->clip.clipFirst, vg::kNoClip); // submitted: the clip ends with the viewport
}

TEST(VgBuffers, GradientGeometryInsideAClipKeepsItsOwnVertices) {
    // Gradient fills while a clip records become draw commands; the clip
    // geometry between two of them must not end up inside the merged range.
    ContextFixture f;
    f.begin(100, 100);
    const vg::GradientHandle g = vg::createLinearGradient(f.ctx, 0, 0, 100, 0, 0xFF000000u, 0xFFFFFFFFu);
    vg::beginClip(f.ctx, vg::ClipRule::In);
    vg::beginPath(f.ctx);
    vg::rect(f.ctx, 0, 0, 10, 10);
    vg::fillPath(f.ctx, g, 0);
    vg::beginPath(f.ctx);
    vg::rect(f.ctx, 50, 50, 10, 10);
    vg::fillPath(f.ctx, 0xFFFFFFFFu, 0);
    vg::beginPath(f.ctx);
    vg::rect(f.ctx, 20, 0, 10, 10);
    vg::fillPath(f.ctx, g, 0);
    vg::endClip(f.ctx);
    const vgtest::CapturedFrame frame = f.end();
    // The three rectangles go into one vertex buffer in drawing order, so the clip's four vertices
    // lie between the two gradient ones. The gradient and state match, but a merged range of 8
    // vertices from the first would take in the clip rectangle and miss the last one.
    ASSERT_EQ(frame.commands.size(), 2u);
    const std::vector<float>& p = frame.vertexBuffers[0].positions;
    EXPECT_FLOAT_EQ(p[2 * frame.commands[1].firstVertex], 20); // the second rectangle's own corner
    EXPECT_FLOAT_EQ(p[2 * frame.clipCommands[0].firstVertex], 50);
}

TEST(VgBuffers, WaveformMeshesBecomeColouredCommands) {
    ContextFixture f;
    f.begin();
    vg::transformTranslate(f.ctx, 0, 50);
    const float samples[8] = {-1, 1, -2, 2, -3, 3, -1, 1};
    vg::waveform(f.ctx, samples, 4, 10, 5, 0xFF0000FFu, 0xFF00FF00u, false);
    // A single pair spans no segment, and the call after it has zero alpha in both colours;
    // neither adds vertices to the first mesh.
    vg::waveform(f.ctx, samples, 1, 10, 5, 0xFF0000FFu, 0xFF00FF00u, false);
    vg::waveform(f.ctx, samples, 4, 10, 5, 0x000000FFu, 0x0000FF00u, false);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 1u);
    // Four low and high pairs give 4 x 2 vertices, and the 3 gaps between them two triangles each:
    // 3 x 6 = 18 indices.
    EXPECT_EQ(frame.commands[0].numVertices, 8u);
    EXPECT_EQ(frame.commands[0].numIndices, 18u);
    EXPECT_FLOAT_EQ(frame.vertexBuffers[0].positions[0], 10);
    EXPECT_FLOAT_EQ(frame.vertexBuffers[0].positions[1], 51); // b edge, moved by the transform
    EXPECT_EQ(frame.vertexBuffers[0].colors[0], 0xFF0000FFu);
}

} // namespace

// Back ends draw a command marked as sampling only the atlas's white texel
// without its texture: anything else merged into it must clear the mark, or
// a glyph or image would lose its texels.
TEST(VgBuffers, OnlyPlainGeometryKeepsTheWhiteTexelMark) {
    enum Step { Fill, Stroke, AtlasQuad, ImageQuad };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        size_t commands;
        bool whiteTexelOnly; // of the last command
    };
    // Merging goes by image and state, not by the mark. The mark is lost whichever of fill and
    // atlas quad comes first, and a later fill does not bring it back. A fill after another image
    // starts its own command and so begins with the mark set.
    const Case cases[] = {
        {"a fill", {Fill}, 1, true},
        {"a fill and a stroke merged", {Fill, Stroke, Fill}, 1, true},
        {"an atlas quad after a fill", {Fill, AtlasQuad}, 1, false},
        {"a fill after an atlas quad", {AtlasQuad, Fill}, 1, false},
        {"a fill after another image", {ImageQuad, Fill}, 2, true},
    };
    const float quad[8] = {0, 0, 8, 0, 8, 8, 0, 8};
    const float uvs[8] = {0.5f, 0.5f, 0.6f, 0.5f, 0.6f, 0.6f, 0.5f, 0.6f};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const uint32_t white = 0xFFFFFFFFu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContextFixture f;
        f.begin();
        const vg::ImageHandle other = vg::createImage(f.ctx, 4, 4, 0, vg::ImageFormat::RGBA8, nullptr);
        for (const Step s : c.steps) {
            switch (s) {
            case Fill:
                vg::beginPath(f.ctx);
                vg::rect(f.ctx, 10, 10, 20, 20);
                vg::fillPath(f.ctx, 0xFF00FF00u, 0);
                break;
            case Stroke:
                vg::beginPath(f.ctx);
                vg::circle(f.ctx, 50, 50, 12);
                vg::strokePath(f.ctx, 0xFF0000FFu, 2, 0);
                break;
            case AtlasQuad:
                vg::indexedTriList(f.ctx, quad, uvs, 4, &white, 1, indices, 6, vg::getAtlasImage(f.ctx));
                break;
            case ImageQuad:
                vg::indexedTriList(f.ctx, quad, uvs, 4, &white, 1, indices, 6, other);
                break;
            }
        }
        const vgtest::CapturedFrame frame = f.end();
        ASSERT_EQ(frame.commands.size(), c.commands);
        EXPECT_EQ(frame.commands.back().whiteTexelOnly, c.whiteTexelOnly);
        vg::destroyImage(f.ctx, other);
    }
}
