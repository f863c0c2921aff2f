/*
 * Drives the drawing context through short frames and compares the outcome with values worked out
 * by hand. A test begins a frame on a ContextFixture, changes state or records geometry, and then
 * reads either the live context or the frame that end() captured. Counters and tables such as
 * numGradients and roundedRectClips are read from the context while the frame is open; vertices
 * and commands come from the captured copy. Several tests shrink the limits in ContextConfig so
 * that a full table or stack is reached in a few calls.
 */
#include "vg_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vgtest::ContextFixture;

constexpr float kPi = 3.14159265f;

// Returning the four floats as a vector lets a test compare the whole rectangle, x, y, width and
// height, in one expectation.
std::vector<float> scissorOf(vg::Context* ctx) {
    std::vector<float> s(4);
    vg::getScissor(ctx, s.data());
    return s;
}

TEST(VgDraw, ScissorTable) {
    ContextFixture f;
    struct Case {
        const char* name;
        float tx, sx;
        std::vector<float> expected;
    };
    // The request of 100 by 50 is cut to the 80 by 40 canvas. With the offset of -10 on both axes
    // it spans -10 to 90 and -10 to 40, which still covers the canvas. Mirrored, it spans -100 to
    // 0 in x, so no width is left while the height stays 40.
    const Case cases[] = {
        {"identity", 0, 1, {0, 0, 80, 40}},
        {"translated off the canvas", -10, 1, {0, 0, 80, 40}},
        {"mirrored", 0, -1, {0, 0, 0, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.begin(80, 40);
        vg::transformTranslate(f.ctx, c.tx, c.tx);
        vg::transformScale(f.ctx, c.sx, 1);
        vg::setScissor(f.ctx, 0, 0, 100, 50);
        EXPECT_EQ(scissorOf(f.ctx), c.expected);
        f.end();
    }
    f.begin(80, 40);
    vg::setScissor(f.ctx, 10, 10, 20, 20);
    // The spans 10 to 30 and 50 to 60 do not meet. The false result tells the caller that nothing
    // can be drawn, and the stored scissor is left with zero width.
    EXPECT_FALSE(vg::intersectScissor(f.ctx, 50, 50, 10, 10));
    EXPECT_EQ(scissorOf(f.ctx)[2], 0);
    // The scissor is empty at this point, and any further intersection would be empty too. Without
    // the reset the next check would return false whatever the width.
    vg::resetScissor(f.ctx);
    EXPECT_FALSE(vg::intersectScissor(f.ctx, 79.5f, 0, 10, 10)); // half a pixel wide
    vg::resetScissor(f.ctx);
    EXPECT_TRUE(vg::intersectScissor(f.ctx, 5, 5, 10, 10));
    f.end();
}

TEST(VgDraw, TransformsAndTheirAverageScale) {
    ContextFixture f;
    f.begin(100, 100);
    float m[6];
    vg::transformScale(f.ctx, 2, 3);
    // The average is the mean of the two axis scales, (2 + 3) / 2. A translation leaves it alone,
    // as the next check shows.
    EXPECT_FLOAT_EQ(f.ctx->state().avgScale, 2.5f);
    vg::transformTranslate(f.ctx, 1, 1);
    EXPECT_FLOAT_EQ(f.ctx->state().avgScale, 2.5f);
    vg::transformIdentity(f.ctx);
    vg::transformRotate(f.ctx, kPi / 2);
    vg::getTransform(f.ctx, m);
    // The first two elements are the image of the x axis, the next two that of the y axis, the
    // last two the offset. A quarter turn sends x to (0, 1) and y to (-1, 0). The comparison is
    // approximate because the cosine of a float pi / 2 is not exactly zero.
    const float rotated[6] = {0, 1, -1, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(m[i], rotated[i], 1e-6f);
    EXPECT_FLOAT_EQ(f.ctx->state().avgScale, 1.0f);

    // Post multiplies in local space (like translate), Pre in canvas units.
    const float shift[6] = {1, 0, 0, 1, 5, 7};
    vg::transformIdentity(f.ctx);
    vg::transformScale(f.ctx, 2, 2);
    // Post applies the shift before the scale of 2 that is already there, so (5, 7) arrives as
    // (10, 14). Pre adds it afterwards, so it stays 5 and the scale is kept.
    vg::transformMult(f.ctx, shift, vg::TransformOrder::Post);
    vg::getTransform(f.ctx, m);
    EXPECT_FLOAT_EQ(m[4], 10);
    EXPECT_FLOAT_EQ(m[5], 14);
    vg::transformIdentity(f.ctx);
    vg::transformScale(f.ctx, 2, 2);
    vg::transformMult(f.ctx, shift, vg::TransformOrder::Pre);
    vg::getTransform(f.ctx, m);
    EXPECT_FLOAT_EQ(m[4], 5);
    EXPECT_FLOAT_EQ(m[0], 2);

    vg::transformIdentity(f.ctx);
    vg::transformSkew(f.ctx, 0.5f, 0);
    vg::getTransform(f.ctx, m);
    // The argument goes into the matrix as a plain factor; taken as an angle, 0.5 would give about
    // 0.546.
    EXPECT_FLOAT_EQ(m[2], 0.5f);

    vg::transformIdentity(f.ctx);
    // The 50 by 25 box is stretched over the 100 by 100 canvas on each axis separately, giving 2
    // and 4; the aspect ratio is not kept.
    vg::setViewBox(f.ctx, 0, 0, 50, 25);
    vg::getTransform(f.ctx, m);
    EXPECT_FLOAT_EQ(m[0], 2);
    EXPECT_FLOAT_EQ(m[3], 4);
    // A zero width has no finite scale, so the call must leave the earlier matrix untouched.
    vg::setViewBox(f.ctx, 0, 0, 0, 25); // ignored
    vg::getTransform(f.ctx, m);
    EXPECT_FLOAT_EQ(m[0], 2);
    f.end();
}

TEST(VgDraw, StateStackGuardsBothEnds) {
    vg::ContextConfig config;
    // Two levels leave room for a single push above the base state.
    config.maxStateStackSize = 2;
    ContextFixture f(&config);
    f.begin();
    vg::setGlobalAlpha(f.ctx, 0.25f);
    vg::pushState(f.ctx);
    // An ignored push is not counted. The alpha of 0.5 is therefore set on level 1, and one pop
    // returns to level 0 with 0.25; had the push been counted, the first pop would still show 0.5.
    vg::pushState(f.ctx); // beyond the last level: ignored
    vg::setGlobalAlpha(f.ctx, 0.5f);
    vg::popState(f.ctx);
    EXPECT_FLOAT_EQ(vg::getGlobalAlpha(f.ctx), 0.25f);
    vg::popState(f.ctx); // below the first level: ignored
    EXPECT_EQ(f.ctx->stateIndex, 0u);
    f.end();
}

TEST(VgDraw, CompositeOperationTable) {
    ContextFixture f;
    f.begin();
    using B = vg::BlendFactor;
    struct Case {
        uint32_t op;
        B src, dst, srcAlpha;
    };
    // The destination factor is shared by colour and alpha, so the table holds three factors
    // instead of four. The value 42 is outside the enumeration and must give the same factors as
    // 0.
    const Case cases[] = {
        {0, B::SrcAlpha, B::OneMinusSrcAlpha, B::One},          {5, B::Zero, B::SrcAlpha, B::Zero},
        {9, B::One, B::Zero, B::One},                           {10, B::OneMinusDstAlpha, B::OneMinusSrcAlpha, B::OneMinusDstAlpha},
        {42, B::SrcAlpha, B::OneMinusSrcAlpha, B::One},
    };
    for (const Case& c : cases) {
        vg::setGlobalCompositeOperation(f.ctx, static_cast<vg::CompositeOperation>(c.op));
        vg::CompositeOperationState s;
        vg::getGlobalCompositeOperation(f.ctx, &s);
        EXPECT_EQ(s.srcRGB, c.src) << c.op;
        EXPECT_EQ(s.dstRGB, c.dst) << c.op;
        EXPECT_EQ(s.srcAlpha, c.srcAlpha) << c.op;
        EXPECT_EQ(s.dstAlpha, c.dst) << c.op;
        EXPECT_EQ(s.flags, 0u);
    }
    // Flags come from the caller here, while the named operations above leave them at 0.
    vg::setGlobalCompositeBlendFuncSeparate(f.ctx, B::One, B::Zero, B::Zero, B::One, 3);
    vg::CompositeOperationState s;
    vg::getGlobalCompositeOperation(f.ctx, &s);
    EXPECT_EQ(s.flags, 3u);
    f.end();
}

// Applies a gradient's stored matrix (the inverse paint transform) to a
// canvas point.
std::pair<float, float> toPaint(const vg::Gradient& g, float x, float y) {
    // The matrix is stored as three columns of three floats. Elements 2, 5 and 8 play no part in
    // mapping a point.
    return {g.matrix[0] * x + g.matrix[3] * y + g.matrix[6], g.matrix[1] * x + g.matrix[4] * y + g.matrix[7]};
}

TEST(VgDraw, GradientsCaptureTheTransformAtCreation) {
    ContextFixture f;
    f.begin();
    vg::transformTranslate(f.ctx, 100, 0);
    const vg::GradientHandle radial = vg::createRadialGradient(f.ctx, 10, 20, 4, 8, 0xFF0000FFu, 0x00FF0000u);
    // The transform is cleared before the gradient is examined. The centre is still found at 10 +
    // 100 = 110, so the translation was taken in when the gradient was created.
    vg::transformIdentity(f.ctx);
    const vg::Gradient& g = f.ctx->gradients[radial.idx];
    const auto [px, py] = toPaint(g, 110, 20); // the centre maps to the origin
    EXPECT_NEAR(px, 0, 1e-5);
    EXPECT_NEAR(py, 0, 1e-5);
    // A radial gradient is stored as a middle radius and a width: (4 + 8) / 2 = 6 and 8 - 4 = 4.
    EXPECT_FLOAT_EQ(g.radius, 6);
    EXPECT_FLOAT_EQ(g.feather, 4);
    // Red sits in the lowest byte of a packed colour and alpha in the highest, so 0xFF0000FF gives
    // a red of 1 and 0x00FF0000 an alpha of 0.
    EXPECT_FLOAT_EQ(g.innerColor[0], 1);
    EXPECT_FLOAT_EQ(g.outerColor[3], 0);

    // The start and end points coincide, so the distance between them is 0; the stored feather is
    // held at 1.
    const vg::GradientHandle same = vg::createLinearGradient(f.ctx, 5, 5, 5, 5, 0, 0);
    EXPECT_FLOAT_EQ(f.ctx->gradients[same.idx].feather, 1);
    const vg::GradientHandle across = vg::createLinearGradient(f.ctx, 0, 0, 20, 0, 0, 0);
    const vg::Gradient& lin = f.ctx->gradients[across.idx];
    // Along the axis the paint coordinate grows by the distance walked.
    EXPECT_NEAR(toPaint(lin, 20, 0).second - toPaint(lin, 0, 0).second, 20, 1e-2);
    // To the fixed 100000 is added half the distance between the end points, here 20 / 2.
    EXPECT_FLOAT_EQ(lin.extent[1], 100000 + 10);

    // Ten stops are passed and eight are kept. The first offset, -0.5, is raised to 0.
    const uint32_t colors[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFFFFFFFFu};
    const float offsets[10] = {-0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 1.5f, 1};
    const vg::GradientHandle stops = vg::createLinearGradientStops(f.ctx, 0, 0, 0.5f, 0, colors, offsets, 10, true);
    const vg::Gradient& st = f.ctx->gradients[stops.idx];
    EXPECT_EQ(st.stopCount, 8);
    EXPECT_EQ(st.stopOffsets[0], 0);
    EXPECT_EQ(st.repeat, 1);
    // The end points are 0.5 apart, yet the stored length does not go below 1.
    EXPECT_FLOAT_EQ(st.length, 1);
    EXPECT_FLOAT_EQ(st.outerColor[0], 1); // the last colour given, beyond the kept stops
    EXPECT_FALSE(vg::isValid(vg::createLinearGradientStops(f.ctx, 0, 0, 1, 1, colors, offsets, 0, false)));
    f.end();
}

TEST(VgDraw, PaintTablesFillUpAndEmptyPerViewport) {
    vg::ContextConfig config;
    config.maxGradients = 2;
    config.maxImagePatterns = 1;
    ContextFixture f(&config);
    f.begin();
    EXPECT_TRUE(vg::isValid(vg::createBoxGradient(f.ctx, 0, 0, 10, 10, 2, 0, 0, 0)));
    EXPECT_TRUE(vg::isValid(vg::createBoxGradient(f.ctx, 0, 0, 10, 10, 2, 0, 0, 0)));
    EXPECT_FALSE(vg::isValid(vg::createBoxGradient(f.ctx, 0, 0, 10, 10, 2, 0, 0, 0)));
    const vg::ImageHandle image = vg::createImage(f.ctx, 16, 8, 0, vg::ImageFormat::RGBA8, nullptr);
    // The refused pattern must not use up the single slot, otherwise the valid one after it would
    // fail.
    EXPECT_FALSE(vg::isValid(vg::createImagePattern(f.ctx, 0, 0, 16, 8, 0, vg::kInvalidImage)));
    const vg::ImagePatternHandle p = vg::createImagePattern(f.ctx, 4, 2, 16, 8, 0, image);
    ASSERT_TRUE(vg::isValid(p));
    EXPECT_FALSE(vg::isValid(vg::createImagePattern(f.ctx, 0, 0, 16, 8, 0, image)));
    // The pattern's extent maps to 0..1.
    const vg::ImagePattern& pattern = f.ctx->imagePatterns[p.idx];
    // The point (20, 10) is the far corner of the pattern, (4 + 16, 2 + 8), so both coordinates
    // come out as 1.
    EXPECT_NEAR(pattern.matrix[0] * 20 + pattern.matrix[3] * 10 + pattern.matrix[6], 1, 1e-6);
    EXPECT_NEAR(pattern.matrix[1] * 20 + pattern.matrix[4] * 10 + pattern.matrix[7], 1, 1e-6);
    f.end();
    f.begin();
    // The gradient table was full in the previous frame; beginning a new one frees its slots, so
    // handles do not carry over.
    EXPECT_TRUE(vg::isValid(vg::createBoxGradient(f.ctx, 0, 0, 10, 10, 2, 0, 0, 0)));
    f.end();
}

TEST(VgDraw, RoundedRectClipsIntersect) {
    ContextFixture f;
    f.begin(200, 200);
    vg::transformTranslate(f.ctx, 10, 0);
    vg::pushClipRoundedRect(f.ctx, 40, 50, 40, 50, 5, 6, 7, 8);
    const vg::RoundedRectClip& outer = f.ctx->roundedRectClips[0];
    // Arguments are a centre and half sizes, here moved by the translation: 40 + 10 = 50. The box
    // spans 10 to 90 in x and 0 to 100 in y.
    EXPECT_FLOAT_EQ(outer.cx, 50);
    // Sharing the outer box's left edge and top: top-left keeps the larger
    // radius; bottom-right lies inside both and gets 0.
    vg::pushClipRoundedRect(f.ctx, 20, 20, 20, 20, 3, 2, 9, 9);
    const vg::RoundedRectClip& inner = f.ctx->roundedRectClips[1];
    // The second box spans 10 to 50 in x and 0 to 40 in y, entirely within the first, so the
    // intersection has its centre at 30 and a half width of 20. The top-left radius is the larger
    // of 5 and 3.
    EXPECT_FLOAT_EQ(inner.cx, 30);
    EXPECT_FLOAT_EQ(inner.halfWidth, 20);
    EXPECT_FLOAT_EQ(inner.radii[0], 5);
    EXPECT_FLOAT_EQ(inner.radii[1], 2);
    EXPECT_FLOAT_EQ(inner.radii[2], 9);
    // The current clip is stored as its index plus one, which leaves 0 to mean that no clip is
    // active.
    EXPECT_EQ(f.ctx->currentRoundedRectClip, 2);
    vg::popClipRoundedRect(f.ctx);
    // Boxes that do not overlap collapse to zero size.
    vg::pushClipRoundedRect(f.ctx, 150, 150, 5, 5, 1, 1, 1, 1);
    // Popping does not give the record back: the third push lands at index 2, although index 1 is
    // no longer active.
    EXPECT_FLOAT_EQ(f.ctx->roundedRectClips[2].halfWidth, 0);
    vg::popClipRoundedRect(f.ctx);
    vg::popClipRoundedRect(f.ctx);
    vg::popClipRoundedRect(f.ctx); // nothing left: ignored
    EXPECT_EQ(f.ctx->currentRoundedRectClip, 0);
    // The seventeenth push exceeds the nesting limit of 16 and adds no record. The three records
    // from earlier in the frame remain, which makes 19.
    for (int i = 0; i < 17; ++i)
        vg::pushClipRoundedRect(f.ctx, 50, 50, 50, 50, 0, 0, 0, 0);
    EXPECT_EQ(f.ctx->roundedRectClipDepth, 16u);
    EXPECT_EQ(f.ctx->numRoundedRectClips, 3u + 16u);
    f.end();
}

TEST(VgDraw, TriangleListsTransformAndScaleAlpha) {
    ContextFixture f;
    f.begin();
    vg::transformTranslate(f.ctx, 5, 5);
    vg::setGlobalAlpha(f.ctx, 0.5f);
    const float positions[6] = {0, 0, 10, 0, 0, 10};
    const uint32_t color = 0xFF336699u;
    const uint16_t indices[3] = {0, 1, 2};
    vg::indexedTriList(f.ctx, positions, nullptr, 3, &color, 1, indices, 3, vg::kInvalidImage);
    const float uvs[6] = {0, 0, 1, 0, 0, 1};
    const vg::ImageHandle image = vg::createImage(f.ctx, 4, 4, 0, vg::ImageFormat::RGBA8, nullptr);
    vg::indexedTriList(f.ctx, positions, uvs, 3, &color, 1, indices, 3, image);
    const vgtest::CapturedFrame frame = f.end();
    // The two lists use different images, so they cannot share one command, though both land in
    // the same vertex buffer.
    ASSERT_EQ(frame.commands.size(), 2u);
    EXPECT_EQ(frame.commands[0].handle, vg::getAtlasImage(f.ctx));
    EXPECT_EQ(frame.commands[1].handle, image);
    const vgtest::CapturedVertexBuffer& vb = frame.vertexBuffers[0];
    EXPECT_FLOAT_EQ(vb.positions[2], 15);
    // The single colour is spread over the vertices. Alpha becomes 255 * 0.5 = 127.5, cut down to
    // 0x7F, and the colour bytes are unchanged.
    EXPECT_EQ(vb.colors[2], 0x7F336699u);
    // With no uvs given, a vertex gets the centre of a texel, half a texel into a width of 256.
    EXPECT_FLOAT_EQ(vb.uvs[0], 0.5f / 256);
    // The first list fills six floats of uvs, so index 8 is the u of the second vertex in the
    // second list.
    EXPECT_FLOAT_EQ(vb.uvs[6 + 2], 1);
}

TEST(VgDraw, TriangleListsThatCannotBeAddressedAreRefused) {
    vg::ContextConfig config;
    config.maxVBVertices = 4;
    ContextFixture f(&config);
    f.begin();
    const float positions[10] = {};
    const uint16_t indices[3] = {0, 1, 2};
    const uint32_t color = 0xFFFFFFFFu;
    vg::indexedTriList(f.ctx, positions, nullptr, 5, &color, 1, indices, 3, vg::kInvalidImage); // beyond one buffer
    vg::indexedTriList(f.ctx, positions, nullptr, 3, nullptr, 0, indices, 3, vg::kInvalidImage); // no colour
    EXPECT_EQ(f.ctx->numDrawCommands, 0u);
    // Four vertices fill the buffer exactly and are accepted. The positions are all zero, so
    // triangles without area are recorded as well.
    vg::indexedTriList(f.ctx, positions, nullptr, 4, &color, 1, indices, 3, vg::kInvalidImage);
    EXPECT_EQ(f.ctx->numDrawCommands, 1u);
    f.end();
}

TEST(VgDraw, BoxShadowIsOneQuadWithItsRecord) {
    ContextFixture f;
    f.begin();
    vg::boxShadow(f.ctx, 10, 20, 40, 30, 100, 2, 0x80000000u, false, 0, 0, 0, 0, 0);
    vg::boxShadow(f.ctx, 10, 20, 40, 30, 4, 2, 0x00000000u, false, 0, 0, 0, 0, 0); // invisible
    // The transparent shadow took neither a gradient record nor a command.
    EXPECT_EQ(f.ctx->numGradients, 1);
    vg::boxShadow(f.ctx, 0, 0, 20, 20, 4, 1, 0xFF000000u, true, 30, 30, 6, 2, 3);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 2u);
    const vg::DrawCommand& shadow = frame.commands[0];
    EXPECT_EQ(shadow.type, vg::DrawCommand::Type::BoxShadow);
    EXPECT_EQ(shadow.numVertices, 4u);
    EXPECT_EQ(shadow.numIndices, 6u);
    const vg::Gradient& g = frame.gradients[shadow.handle];
    EXPECT_FLOAT_EQ(g.radius, 15); // clamped to the half height
    EXPECT_FLOAT_EQ(g.feather, 2);
    const vgtest::CapturedVertexBuffer& vb = frame.vertexBuffers[0];
    // With a sigma of 2 the padding is 3 * 2 + 1 = 7, so the quad starts at x = 3 and ends at y =
    // 57.
    EXPECT_FLOAT_EQ(vb.positions[0], 10 - 7); // padded by 3 sigma + 1
    EXPECT_FLOAT_EQ(vb.positions[5], 20 + 30 + 7);
    const vg::Gradient& inset = frame.gradients[frame.commands[1].handle];
    EXPECT_FLOAT_EQ(inset.outerColor[0], 1);
    // An inset shadow reuses the outer colour for geometry: 15 is half the outer size of 30 and 6
    // is the outer radius.
    EXPECT_FLOAT_EQ(inset.outerColor[1], 15);
    EXPECT_FLOAT_EQ(inset.outerColor[3], 6);
    EXPECT_FLOAT_EQ(frame.commands[1].shadowParams[1], 3);
    // The inset quad surrounds the outer box around the shifted centre.
    EXPECT_FLOAT_EQ(vb.positions[8], 10 + 2 - 15 - 4);

    // Inside command-list replay an invisible shadow still takes its index.
    f.begin();
    // The depth is set by hand to imitate a replay. The record is taken without a command, so
    // gradients created afterwards keep their numbering. It goes back to 0 before the frame ends.
    f.ctx->submitDepth = 1;
    vg::boxShadow(f.ctx, 0, 0, 10, 10, 0, 1, 0, false, 0, 0, 0, 0, 0);
    EXPECT_EQ(f.ctx->numGradients, 1);
    EXPECT_EQ(f.ctx->numDrawCommands, 0u);
    f.ctx->submitDepth = 0;
    f.end();
}

TEST(VgDraw, ClipStatesThroughTheirLifeCycle) {
    ContextFixture f;
    f.begin();
    vg::resetClip(f.ctx); // nothing active: no flag change needed
    vg::beginClip(f.ctx, vg::ClipRule::In);
    EXPECT_TRUE(f.ctx->clip.recordingClip);
    vg::beginPath(f.ctx);
    vg::circle(f.ctx, 50, 50, 20);
    vg::strokePath(f.ctx, 0xFFFFFFFFu, 3, vg::StrokeFlags::AntiAliased);
    vg::endClip(f.ctx);
    // Between beginClip and endClip the stroke is stored as a clip command and counted here, not
    // among the draw commands.
    EXPECT_EQ(f.ctx->clip.clipCount, 1u);
    EXPECT_EQ(f.ctx->numDrawCommands, 0u); // clip strokes draw nothing visible
    vg::beginPath(f.ctx);
    vg::rect(f.ctx, 0, 0, 100, 100);
    vg::fillPath(f.ctx, 0xFFFFFFFFu, 0);
    vg::resetClip(f.ctx);
    // The rectangle is filled again without a new beginPath, since a fill leaves the path in
    // place. The two fills differ in their clip, so they stay separate commands.
    vg::fillPath(f.ctx, 0xFFFFFFFFu, 0);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 2u);
    EXPECT_EQ(frame.commands[0].numClipCommands, 1u);
    EXPECT_EQ(frame.commands[1].firstClipCommand, vg::kNoClip);
    // Clip geometry carries positions only: anti-aliasing is off while clipping.
    EXPECT_EQ(frame.clipCommands[0].numVertices % 2, 0u);
}

} // namespace
