/*
 * Checks that submitting a recorded command list draws what the same calls would draw directly,
 * and covers the cases where replay has to do more than repeat calls: nesting, list-local
 * gradients, layers, empty scissors, image batches and callbacks. Tests record a list, submit it
 * between begin and end of a fixture, and inspect the captured frame's commands, vertices and
 * gradients. Some also read the context before the frame ends, to see that replay itself left the
 * state, layer and nesting counters balanced. Recording and replay are separate, so a list can be
 * submitted again, or refer to another that is gone by then.
 */
#include "replay_scenes.h"

#include "vg/layer.h"

#include <gtest/gtest.h>

namespace {

using vgtest::ContextFixture;

TEST(CommandListReplay, RecordedScenesDrawWhatImmediateDrawingDraws) {
    for (const vgtest::Scene& scene : vgtest::replayScenes()) {
        SCOPED_TRACE(scene.name);
        ContextFixture f;
        const vgtest::CapturedFrame direct = vgtest::drawImmediately(f, scene);
        // Without this, a scene that draws nothing would pass, as two empty frames are equal.
        ASSERT_FALSE(direct.commands.empty());
        const vgtest::CapturedFrame replayed = vgtest::drawRecorded(f, scene);
        // Compared exactly, not within a tolerance: replay goes through the same tessellation with
        // the same numbers.
        EXPECT_EQ(vgtest::signature(replayed), vgtest::signature(direct));
        // Culling must not change anything while the scissor stays visible.
        const vgtest::CapturedFrame culled = vgtest::drawRecorded(f, scene, vg::CommandListFlags::CullEmptyScissor);
        EXPECT_EQ(vgtest::signature(culled), vgtest::signature(direct));
    }
}

TEST(CommandListReplay, NestedListsPlayOnTheParentStateUpToTheDepthLimit) {
    ContextFixture f; // library default: 16 levels
    constexpr int kLevels = 17;
    std::vector<vg::CommandListHandle> lists(kLevels);
    // Built from the innermost list outwards, because a parent records its child's handle and so
    // needs the child to exist.
    for (int i = kLevels - 1; i >= 0; --i) {
        lists[i] = vg::createCommandList(f.ctx, 0);
        vg::clTransformTranslate(f.ctx, lists[i], 1, 0);
        vg::clBeginPath(f.ctx, lists[i]);
        vg::clRect(f.ctx, lists[i], 0, float(i) * 5, 4, 4);
        vg::clFillPath(f.ctx, lists[i], vg::rgba(uint8_t(i), 0, 0, 255), 0);
        if (i + 1 < kLevels) vg::clSubmitCommandList(f.ctx, lists[i], lists[i + 1]);
    }
    f.begin();
    vg::submitCommandList(f.ctx, lists[0]);
    // Read while the frame is still open, so the depth was restored by the submission, also on the
    // path where the limit cut it short.
    EXPECT_EQ(f.ctx->submitDepth, 0u);
    // No push or pop around a nested list: its translation stays in force.
    float m[6];
    vg::getTransform(f.ctx, m);
    // Each of the 16 lists that played moved the origin by 1; the 17th was refused, or this would
    // be 17.
    EXPECT_FLOAT_EQ(m[4], 16.0f);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 1u); // all fills merge into one command
    // The lists use different colours but still merge, as colour is stored with the vertices.
    // Sixteen squares of four vertices make 64.
    EXPECT_EQ(frame.commands[0].numVertices, 16u * 4u);
    for (vg::CommandListHandle h : lists)
        vg::destroyCommandList(f.ctx, h);
}

TEST(CommandListReplay, ListLocalGradientsMapOntoTheGradientsOfTheirOwnReplay) {
    ContextFixture f;
    // Two lists use the same local ids for different gradients.
    const uint32_t colors[2][2] = {{0xFF0000FFu, 0xFF00FF00u}, {0xFFFF0000u, 0xFFFFFFFFu}};
    vg::CommandListHandle lists[2];
    for (int i = 0; i < 2; ++i) {
        lists[i] = vg::createCommandList(f.ctx, 0);
        // Local numbering starts at 0 in each list, so both lists record the handles 0 and 1, and
        // replay has to add a base that differs between the two submissions.
        const vg::GradientHandle a = vg::clCreateLinearGradient(f.ctx, lists[i], 0, 0, 10, 0, colors[i][0], 0);
        const vg::GradientHandle b = vg::clCreateRadialGradient(f.ctx, lists[i], 0, 0, 1, 5, colors[i][1], 0);
        EXPECT_EQ(a.idx, 0);
        EXPECT_EQ(b.idx, 1);
        vg::clBeginPath(f.ctx, lists[i]);
        vg::clRect(f.ctx, lists[i], 0, 0, 10, 10);
        vg::clFillPath(f.ctx, lists[i], b, 0);
        vg::clFillPath(f.ctx, lists[i], a, 0);
    }
    f.begin();
    // Five gradients made directly take 0 to 4, which puts the first list's base at 5. A replay
    // that used local numbers unchanged would pick these.
    for (int i = 0; i < 5; ++i)
        vg::createLinearGradient(f.ctx, 0, 0, 1, 1, 0, 0);
    vg::submitCommandList(f.ctx, lists[0]);
    vg::submitCommandList(f.ctx, lists[1]);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 4u);
    // Each list fills with b before a. With base 5 that gives 5 + 1 and 5 + 0; the first list made
    // two gradients, so the second has base 7 and gives 8 and 7.
    const uint16_t expected[4] = {6, 5, 8, 7};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frame.commands[i].type, vg::DrawCommand::Type::ColorGradient);
        EXPECT_EQ(frame.commands[i].handle, expected[i]);
    }
    ASSERT_EQ(frame.gradients.size(), 9u);
    float inner[4], wanted[4];
    vg::colorToFloats(colors[1][1], wanted);
    // Gradient 8 is b of the second list. Comparing its colour shows that the slot holds the right
    // gradient, not merely that the number is right.
    std::copy(std::begin(frame.gradients[8].innerColor), std::end(frame.gradients[8].innerColor), inner);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(inner[i], wanted[i]);
    for (vg::CommandListHandle h : lists)
        vg::destroyCommandList(f.ctx, h);
}

// Local numbers are handed out while recording, when nobody knows whether the layer will be drawn.
// Replay therefore has to count the gradients of a skipped layer too, or the later ones would be
// mapped too low.
TEST(CommandListReplay, SkippedLayersStillAdvanceTheLocalGradientCount) {
    ContextFixture f;
    const vg::CommandListHandle list = vg::createCommandList(f.ctx, 0);
    vg::LayerDesc masked;
    masked.rect[2] = masked.rect[3] = 50;
    masked.compositeMode = 1; // a mask layer without a target is skipped
    vg::clBeginLayer(f.ctx, list, masked);
    const vg::GradientHandle inside = vg::clCreateLinearGradient(f.ctx, list, 0, 0, 1, 0, 0xFF0000FFu, 0);
    vg::clBeginPath(f.ctx, list);
    vg::clRect(f.ctx, list, 0, 0, 10, 10);
    vg::clFillPath(f.ctx, list, inside, 0);
    vg::clEndLayer(f.ctx, list);
    const vg::GradientHandle after = vg::clCreateLinearGradient(f.ctx, list, 0, 0, 1, 0, 0xFF00FF00u, 0);
    vg::clBeginPath(f.ctx, list);
    vg::clRect(f.ctx, list, 20, 20, 10, 10);
    vg::clFillPath(f.ctx, list, after, 0);
    f.begin();
    vg::createLinearGradient(f.ctx, 0, 0, 1, 1, 0, 0);
    vg::submitCommandList(f.ctx, list);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 1u);
    EXPECT_EQ(frame.commands[0].handle, 2); // base 1 + local 1
    // One made directly, the skipped layer's, and the one after it.
    EXPECT_EQ(frame.gradients.size(), 3u);
    vg::destroyCommandList(f.ctx, list);
}

TEST(CommandListReplay, LayersWithoutTargetDrawTheirContentWithTheirOpacity) {
    ContextFixture f;
    const vg::CommandListHandle list = vg::createCommandList(f.ctx, 0);
    vg::LayerDesc layer;
    layer.rect[2] = layer.rect[3] = 100;
    layer.opacity = 0.9f;
    // Layers past the scope limit are counted instead of stored, so ten exercise both ways of
    // beginning a layer and of ending it.
    constexpr int kDepth = 10; // beyond the eight scopes too
    for (int i = 0; i < kDepth; ++i)
        vg::clBeginLayer(f.ctx, list, layer);
    vg::clBeginPath(f.ctx, list);
    vg::clRect(f.ctx, list, 0, 0, 10, 10);
    vg::clFillPath(f.ctx, list, vg::rgba(255, 0, 0, 255), 0);
    for (int i = 0; i < kDepth; ++i)
        vg::clEndLayer(f.ctx, list);
    f.begin();
    vg::submitCommandList(f.ctx, list);
    // Checked before the frame ends: the ends have to undo the beginnings in both ways, or a later
    // drawing would inherit the opacity or a pushed state.
    EXPECT_EQ(f.ctx->numLayerScopes, 0u);
    EXPECT_EQ(f.ctx->directLayers, 0u);
    EXPECT_EQ(f.ctx->stateIndex, 0u);
    EXPECT_FLOAT_EQ(vg::getGlobalAlpha(f.ctx), 1.0f);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 1u);
    const uint32_t color = frame.vertexBuffers[0].colors[frame.commands[0].firstVertex];
    // Multiplied step by step, as nested layers do, instead of with a power function, so that
    // float rounding agrees. Ten layers leave about 0.349 of the opacity.
    float alpha = 1.0f;
    for (int i = 0; i < kDepth; ++i)
        alpha *= 0.9f;
    EXPECT_EQ(vg::alphaOf(color), vg::scaleAlpha(vg::rgba(255, 0, 0, 255), alpha));
    vg::destroyCommandList(f.ctx, list);
}

// The scissor comes back in three ways, by a pop, by a new scissor and by a reset, and each time
// one square follows it. The squares at 10, 30 and 50 are drawn; those at 0, 20 and 40 are
// skipped.
TEST(CommandListReplay, EmptyScissorSkipsFillsUntilTheScissorComesBack) {
    ContextFixture f;
    const vg::CommandListHandle list = vg::createCommandList(f.ctx, vg::CommandListFlags::CullEmptyScissor);
    auto square = [&](float x) {
        vg::clBeginPath(f.ctx, list);
        vg::clRect(f.ctx, list, x, 0, 5, 5);
        vg::clFillPath(f.ctx, list, vg::rgba(0, 0, 0, 255), 0);
    };
    vg::clPushState(f.ctx, list);
    vg::clSetScissor(f.ctx, list, 0, 0, 50, 50);
    // The area from 0 to 50 and the one from 100 to 110 share nothing, so the result has no size.
    vg::clIntersectScissor(f.ctx, list, 100, 100, 10, 10); // empty
    square(0);
    vg::clPopState(f.ctx, list); // back to the full viewport
    square(10);
    vg::clIntersectScissor(f.ctx, list, 300, 300, 1, 1);
    square(20);
    vg::clSetScissor(f.ctx, list, 0, 0, 100, 100);
    square(30);
    vg::clIntersectScissor(f.ctx, list, 300, 300, 1, 1);
    square(40);
    vg::clResetScissor(f.ctx, list);
    square(50);
    f.begin();
    vg::submitCommandList(f.ctx, list);
    const vgtest::CapturedFrame frame = f.end();
    uint32_t vertices = 0;
    for (const vg::DrawCommand& c : frame.commands)
        vertices += c.numVertices;
    EXPECT_EQ(vertices, 3u * 4u);
    vg::destroyCommandList(f.ctx, list);
}

TEST(CommandListReplay, DestroyedNestedListsAndUnknownCommandsAreIgnored) {
    ContextFixture f;
    const vg::CommandListHandle child = vg::createCommandList(f.ctx, 0);
    vg::clBeginPath(f.ctx, child);
    vg::clRect(f.ctx, child, 0, 0, 5, 5);
    vg::clFillPath(f.ctx, child, 0xFF000000u, 0);
    const vg::CommandListHandle parent = vg::createCommandList(f.ctx, 0);
    vg::clSubmitCommandList(f.ctx, parent, child);
    vg::clSubmitCommandList(f.ctx, parent, vg::kInvalidHandle);
    // A command type that replay has no case for, with a payload of its own, has to be passed over
    // like the two unusable handles.
    vg::clAllocCommand(f.ctx, vg::getCommandList(f.ctx, parent), static_cast<vg::CommandType>(90), 40);
    // Destroyed after the parent was recorded: the parent holds a handle, not the child's content,
    // so the child is looked up at replay and not found.
    vg::destroyCommandList(f.ctx, child);
    f.begin();
    vg::submitCommandList(f.ctx, parent);
    EXPECT_TRUE(f.end().commands.empty());
    vg::destroyCommandList(f.ctx, parent);
}

TEST(CommandListReplay, QuadsAndCallbacksBecomeTheirOwnDrawCommands) {
    ContextFixture f;
    const vg::CommandListHandle list = vg::createCommandList(f.ctx, 0);
    // The list stores the address of this counter, so it has to live until the callback has run.
    int calls = 0;
    vg::clFillQuad(f.ctx, list, 10, 10, 20, 10, 0xFF112233u);
    vg::clAddCallback(f.ctx, list, [](vg::Context*, void* a, void*) { ++*static_cast<int*>(a); }, &calls, nullptr);
    vg::clStrokeQuad(f.ctx, list, 10, 10, 20, 10, 0xFF445566u, 2);
    f.begin();
    vg::transformTranslate(f.ctx, 5, 0);
    vg::submitCommandList(f.ctx, list);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 3u);
    EXPECT_EQ(frame.commands[0].numVertices, 4u);
    // The quad's left edge at 10 plus the translation of 5 set outside the list.
    EXPECT_FLOAT_EQ(frame.vertexBuffers[0].positions[2 * frame.commands[0].firstVertex], 15.0f);
    ASSERT_EQ(frame.commands[1].type, vg::DrawCommand::Type::Callback);
    // Replay records the callback with its two pointers and leaves the call to whoever works
    // through the commands, here the test. The count of 1 below also shows that replay had not
    // called it already.
    frame.commands[1].callback(f.ctx, frame.commands[1].callbackUser[0], frame.commands[1].callbackUser[1]);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(frame.commands[2].type, vg::DrawCommand::Type::Textured);
    EXPECT_GT(frame.commands[2].numVertices, 0u);
    vg::destroyCommandList(f.ctx, list);
}

} // namespace

namespace {

// Counts by vertices, four to a quad, so merging does not change the result. It suits frames made
// of quads alone.
uint32_t quadsIn(const vgtest::CapturedFrame& frame) {
    uint32_t vertices = 0;
    for (const vg::DrawCommand& c : frame.commands)
        vertices += c.numVertices;
    return vertices / 4;
}

TEST(CommandListReplay, TextureImagesOfOneColourAndImageDrawAsOneBatch) {
    vgtest::ContextFixture f;
    const vg::ImageHandle a = vg::createImage(f.ctx, 32, 16, 0, vg::ImageFormat::RGBA8, nullptr);
    const vg::ImageHandle b = vg::createImage(f.ctx, 8, 8, 0, vg::ImageFormat::RGBA8, nullptr);
    struct Case {
        const char* name;
        vg::ImageHandle middle;
        uint32_t middleColor;
        size_t commands;
    };
    // The second image sits between two draws of image a. Another image there splits the run,
    // since drawing order must be kept; another colour does not, since colour goes with the
    // vertices.
    const Case cases[] = {
        {"one run", a, 0xFFFFFFFFu, 1},
        {"another image between", b, 0xFFFFFFFFu, 3},
        {"another colour between", a, 0xFF0000FFu, 1}, // three batches, merged as one image
        {"an invalid image between is skipped", vg::kInvalidImage, 0xFFFFFFFFu, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vg::CommandListHandle list = vg::createCommandList(f.ctx, 0);
        vg::clTexImage(f.ctx, list, a, 0, 0, 0xFFFFFFFFu, 0);
        vg::clTexImageStretch(f.ctx, list, c.middle, 40, 0, 10, 10, c.middleColor, 0);
        vg::clTexImage(f.ctx, list, a, 80, 0, 0xFFFFFFFFu, 0);
        f.begin();
        vg::submitCommandList(f.ctx, list);
        const vgtest::CapturedFrame frame = f.end();
        EXPECT_EQ(frame.commands.size(), c.commands);
        // The invalid image adds no quad, and the two beside it still join.
        EXPECT_EQ(quadsIn(frame), c.middle == vg::kInvalidImage ? 2u : 3u);
        const vgtest::CapturedVertexBuffer& vb = frame.vertexBuffers[frame.commands[0].vertexBufferIndex];
        if (c.middle == a) {
            // The first image's four vertices come first, so the middle one starts at offset 4 and
            // must have kept its own colour inside the merged command.
            EXPECT_EQ(vb.colors[frame.commands[0].firstVertex + 4], c.middleColor);
        }
        // Quads waiting in the batch have to be flushed before the submission returns, or the last
        // run would be missing from the frame.
        EXPECT_TRUE(f.ctx->textQuads.quads.empty());
        vg::destroyCommandList(f.ctx, list);
    }
}

TEST(CommandListReplay, TextureBoxesClampTheirInsetsAndMirrorTheGeometry) {
    vgtest::ContextFixture f;
    const vg::ImageHandle image = vg::createImage(f.ctx, 32, 32, 0, vg::ImageFormat::RGBA8, nullptr);
    const uint16_t insets[4] = {8, 4, 8, 4};
    const uint16_t ex[8] = {8, 4, 8, 4, 8, 4, 8, 4};
    struct Case {
        const char* name;
        std::function<void(vg::CommandListHandle)> record;
        uint32_t quads;
    };
    // Side insets of 8 + 8 do not fit a width of 10, so the middle column goes and 2 x 3 = 6 quads
    // stay; at 40 wide all nine have a size, and a border drops the centre. Along one axis, 16
    // equals 8 + 8, so the caps meet and no middle is drawn.
    const Case cases[] = {
        {"narrow box: corners and side edges only",
         [&](auto h) { vg::clTexImageBox(f.ctx, h, image, 0, 0, 10, 40, insets, 0xFFFFFFFFu, 0); }, 6},
        {"full box", [&](auto h) { vg::clTexImageBox(f.ctx, h, image, 0, 0, 40, 40, insets, 0xFFFFFFFFu, 0); }, 9},
        {"border only", [&](auto h) { vg::clTexImageBoxBorder(f.ctx, h, image, 0, 0, 40, 40, insets, 0xFFFFFFFFu, 0); },
         8},
        {"extended, mirrored, border",
         [&](auto h) { vg::clTexImageBoxEx(f.ctx, h, image, 0, 0, 40, 40, ex, 0xFFFFFFFFu, true, 1); }, 8},
        {"three slices", [&](auto h) { vg::clTexImageBoxAxis(f.ctx, h, image, 0, 0, 40, 10, 8, 8, 0xFFFFFFFFu, false, 0); },
         3},
        {"two caps meeting", [&](auto h) { vg::clTexImageBoxAxis(f.ctx, h, image, 0, 0, 16, 10, 8, 8, 0xFFFFFFFFu, false, 0); },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vg::CommandListHandle list = vg::createCommandList(f.ctx, 0);
        c.record(list);
        f.begin();
        vg::submitCommandList(f.ctx, list);
        const vgtest::CapturedFrame frame = f.end();
        EXPECT_EQ(quadsIn(frame), c.quads);
        vg::destroyCommandList(f.ctx, list);
    }
    // The narrow box: both side insets clamp to half the width, 5 each.
    const vg::CommandListHandle list = vg::createCommandList(f.ctx, 0);
    vg::clTexImageBox(f.ctx, list, image, 0, 0, 10, 40, insets, 0xFFFFFFFFu, 0);
    f.begin();
    vg::submitCommandList(f.ctx, list);
    const vgtest::CapturedFrame frame = f.end();
    // The largest x of the first quad is where the left column ends: 10 / 2 = 5, with no padding
    // added to texture images.
    float maxLeftX = 0;
    const vgtest::CapturedVertexBuffer& vb = frame.vertexBuffers[frame.commands[0].vertexBufferIndex];
    for (uint32_t v = 0; v < 4; ++v) // the top-left corner's quad
        maxLeftX = std::max(maxLeftX, vb.positions[2 * (frame.commands[0].firstVertex + v)]);
    EXPECT_FLOAT_EQ(maxLeftX, 5.0f);
    vg::destroyCommandList(f.ctx, list);
}

} // namespace

namespace {

// Stands in for the provider of layer targets. The hook is a plain function and its first argument
// goes unused here, so the test and the hook share static members; image and reused have to be set
// before the list is submitted.
struct Targets {
    static inline bool reused = false;
    static inline int calls = 0;
    static inline uint32_t lastFlags = 0;
    static inline vg::ImageHandle image = vg::kInvalidImage;
    static bool acquire(void*, uint16_t, uint16_t, uint32_t flags, uint64_t, uint16_t* target, uint16_t* img,
                        bool* wasReused) {
        ++calls;
        lastFlags = flags;
        *target = 3;
        *img = image;
        *wasReused = reused;
        return true;
    }
};

TEST(CommandListReplay, LayersWithTargetsRecordTheirContentAndComposite) {
    vg::ContextConfig config;
    config.layerAcquire = Targets::acquire;
    vgtest::ContextFixture f(&config);
    Targets::image = vg::createImage(f.ctx, 128, 128, 0, vg::ImageFormat::RGBA8, nullptr);
    const vg::CommandListHandle list = vg::createCommandList(f.ctx, 0);
    vg::LayerDesc desc;
    desc.rect[0] = 10, desc.rect[1] = 20, desc.rect[2] = 50, desc.rect[3] = 30;
    desc.opacity = 0.5f;
    desc.blurRadius = 2;
    vg::clTransformScale(f.ctx, list, 2, 2);
    vg::clBeginLayer(f.ctx, list, desc);
    // The clip holds nothing. It is there so that the layer, when it begins, already asks for a
    // target with a stencil.
    vg::clBeginClip(f.ctx, list, vg::ClipRule::In);
    vg::clEndClip(f.ctx, list);
    // Recorded inside the layer but used after it, so it has to exist even when the layer's
    // content is not drawn again.
    const vg::GradientHandle g = vg::clCreateLinearGradient(f.ctx, list, 0, 0, 1, 0, 0xFF0000FFu, 0);
    vg::clBeginPath(f.ctx, list);
    vg::clRect(f.ctx, list, 10, 20, 10, 10);
    vg::clFillPath(f.ctx, list, 0xFF00FF00u, 0);
    vg::clEndLayer(f.ctx, list);
    vg::clBeginPath(f.ctx, list);
    vg::clRect(f.ctx, list, 0, 0, 5, 5);
    vg::clFillPath(f.ctx, list, g, 0);
    // The same list is replayed twice. First the target is new and the content is drawn into it;
    // then it is reported as reused, and replay skips the content but still composites it.
    for (bool reused : {false, true}) {
        SCOPED_TRACE(reused);
        Targets::reused = reused;
        f.begin(300, 300);
        vg::submitCommandList(f.ctx, list);
        ASSERT_EQ(f.ctx->numLayers, 1u);
        EXPECT_EQ(f.ctx->numLayerPasses, 1u);
        const vg::Layer& layer = f.ctx->layers[0];
        // The scale of 2 applies to the layer as well: the rectangle (10, 20, 50, 30) becomes (20,
        // 40, 100, 60) in pixels, and the blur radius grows from 2 to 4.
        EXPECT_EQ(layer.x, 20);
        EXPECT_EQ(layer.y, 40);
        EXPECT_EQ(layer.w, 100);
        EXPECT_EQ(layer.h, 60);
        EXPECT_FLOAT_EQ(layer.blurRadius, 4.0f);
        EXPECT_EQ(Targets::lastFlags & 4u, 4u); // a clip inside asks for a stencil
        // The range covers the layer's own content, one fill, and is empty for a reused target.
        EXPECT_EQ(layer.endDrawCommand - layer.firstDrawCommand, reused ? 0u : 1u);
        EXPECT_EQ(f.ctx->stateIndex, 0u);
        EXPECT_EQ(f.ctx->numLayerScopes, 0u);
        const vgtest::CapturedFrame frame = f.end();
        // The content drawn in layer space, the composite, the gradient fill.
        ASSERT_EQ(frame.commands.size(), reused ? 2u : 3u);
        if (!reused) {
            const float* p = &frame.vertexBuffers[0].positions[2 * frame.commands[0].firstVertex];
            EXPECT_FLOAT_EQ(p[0], 0.0f); // (20, 40) is the layer's corner
            EXPECT_FLOAT_EQ(p[1], 0.0f);
        }
        EXPECT_EQ(frame.commands.back().type, vg::DrawCommand::Type::ColorGradient);
        // The frame has no other gradient, so the base is 0 and local 0 stays 0, in the run that
        // skips the content too.
        EXPECT_EQ(frame.commands.back().handle, 0); // the local gradient still maps
    }
    vg::destroyCommandList(f.ctx, list);
}

} // namespace
