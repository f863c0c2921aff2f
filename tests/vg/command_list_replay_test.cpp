#include "replay_scenes.h"

#include <gtest/gtest.h>

namespace {

using vgtest::ContextFixture;

TEST(CommandListReplay, RecordedScenesDrawWhatImmediateDrawingDraws) {
    for (const vgtest::Scene& scene : vgtest::replayScenes()) {
        SCOPED_TRACE(scene.name);
        ContextFixture f;
        const vgtest::CapturedFrame direct = vgtest::drawImmediately(f, scene);
        ASSERT_FALSE(direct.commands.empty());
        const vgtest::CapturedFrame replayed = vgtest::drawRecorded(f, scene);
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
    EXPECT_EQ(f.ctx->submitDepth, 0u);
    // No push or pop around a nested list: its translation stays in force.
    float m[6];
    vg::getTransform(f.ctx, m);
    EXPECT_FLOAT_EQ(m[4], 16.0f);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 1u); // all fills merge into one command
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
    for (int i = 0; i < 5; ++i)
        vg::createLinearGradient(f.ctx, 0, 0, 1, 1, 0, 0);
    vg::submitCommandList(f.ctx, lists[0]);
    vg::submitCommandList(f.ctx, lists[1]);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 4u);
    const uint16_t expected[4] = {6, 5, 8, 7};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frame.commands[i].type, vg::DrawCommand::Type::ColorGradient);
        EXPECT_EQ(frame.commands[i].handle, expected[i]);
    }
    ASSERT_EQ(frame.gradients.size(), 9u);
    float inner[4], wanted[4];
    vg::colorToFloats(colors[1][1], wanted);
    std::copy(std::begin(frame.gradients[8].innerColor), std::end(frame.gradients[8].innerColor), inner);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(inner[i], wanted[i]);
    for (vg::CommandListHandle h : lists)
        vg::destroyCommandList(f.ctx, h);
}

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
    EXPECT_EQ(frame.gradients.size(), 3u);
    vg::destroyCommandList(f.ctx, list);
}

TEST(CommandListReplay, LayersWithoutTargetDrawTheirContentWithTheirOpacity) {
    ContextFixture f;
    const vg::CommandListHandle list = vg::createCommandList(f.ctx, 0);
    vg::LayerDesc layer;
    layer.rect[2] = layer.rect[3] = 100;
    layer.opacity = 0.9f;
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
    EXPECT_EQ(f.ctx->numLayerScopes, 0u);
    EXPECT_EQ(f.ctx->directLayers, 0u);
    EXPECT_EQ(f.ctx->stateIndex, 0u);
    EXPECT_FLOAT_EQ(vg::getGlobalAlpha(f.ctx), 1.0f);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 1u);
    const uint32_t color = frame.vertexBuffers[0].colors[frame.commands[0].firstVertex];
    float alpha = 1.0f;
    for (int i = 0; i < kDepth; ++i)
        alpha *= 0.9f;
    EXPECT_EQ(vg::alphaOf(color), vg::scaleAlpha(vg::rgba(255, 0, 0, 255), alpha));
    vg::destroyCommandList(f.ctx, list);
}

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
    vg::clAllocCommand(f.ctx, vg::getCommandList(f.ctx, parent), static_cast<vg::CommandType>(90), 40);
    vg::destroyCommandList(f.ctx, child);
    f.begin();
    vg::submitCommandList(f.ctx, parent);
    EXPECT_TRUE(f.end().commands.empty());
    vg::destroyCommandList(f.ctx, parent);
}

TEST(CommandListReplay, QuadsAndCallbacksBecomeTheirOwnDrawCommands) {
    ContextFixture f;
    const vg::CommandListHandle list = vg::createCommandList(f.ctx, 0);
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
    EXPECT_FLOAT_EQ(frame.vertexBuffers[0].positions[2 * frame.commands[0].firstVertex], 15.0f);
    ASSERT_EQ(frame.commands[1].type, vg::DrawCommand::Type::Callback);
    frame.commands[1].callback(f.ctx, frame.commands[1].callbackUser[0], frame.commands[1].callbackUser[1]);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(frame.commands[2].type, vg::DrawCommand::Type::Textured);
    EXPECT_GT(frame.commands[2].numVertices, 0u);
    vg::destroyCommandList(f.ctx, list);
}

} // namespace
