/*
 * Tests draw lists by reading back the commands they record. Each test draws through a DrawList
 * taken from the manager, then walks the command buffer of the context with types and payload to
 * check the command order and the values at fixed byte offsets. Nothing is rendered. The manager,
 * its lists and the global context pointer all depend on one context, so a test that replaces the
 * context has to set the pointer and initialize the manager again. Other cases cover slot reuse,
 * nested lists and the mark left by scaling transforms.
 */
#include "zr/graphics/render/draw_list_manager.h"
#include "zr/graphics/render/edge_fade.h"
#include "zr/graphics/render/render_transform.h"

#include "vg/command_list.h"
#include "vg/vg_context.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using zr::DrawList;
using zr::DrawListHandle;
using zr::DrawListManager;

class DrawListTest : public testing::Test {
protected:
    void SetUp() override {
        ctx = vg::createContext(&allocator, nullptr);
        zr::ZRSystem::ms_currentVgContext = ctx;
        manager = std::make_unique<DrawListManager>();
        manager->initialize(ctx);
    }
    // Lists are freed and the manager finalized while the context that holds their command buffers
    // still exists.
    void TearDown() override {
        manager->freeAll();
        manager->finalize();
        zr::ZRSystem::ms_currentVgContext = nullptr;
        vg::destroyContext(ctx);
    }
    // The result is dereferenced unchecked, so a slot must be free. The reference is meant for use
    // while that list stays allocated.
    DrawList& make() { return *manager->list(manager->alloc(2)); }
    // The command types a list recorded, in order.
    std::vector<uint32_t> types(const DrawList& list) {
        std::vector<uint32_t> out;
        const vg::CommandList* cl = vg::getCommandList(ctx, list.commandList);
        // A command is a 16-byte header, with the type at byte 0 and the payload size at byte 4,
        // followed by the payload. A payload of 24 bytes therefore moves the position on by 40.
        for (uint32_t at = 0; at < cl->commandBufferPos; at += 16 + vg::getAt<uint32_t>(cl->commandBuffer + at, 4))
            out.push_back(vg::getAt<uint32_t>(cl->commandBuffer + at, 0));
        return out;
    }
    // Skips index commands and returns the bytes behind the header of the next one. The index is
    // not checked, so it must be below the number of recorded commands.
    const uint8_t* payload(const DrawList& list, uint32_t index) {
        const vg::CommandList* cl = vg::getCommandList(ctx, list.commandList);
        uint32_t at = 0;
        for (uint32_t i = 0; i < index; ++i)
            at += 16 + vg::getAt<uint32_t>(cl->commandBuffer + at, 4);
        return cl->commandBuffer + at + 16;
    }

    vgu::DefaultAllocator allocator;
    vg::Context* ctx = nullptr;
    std::unique_ptr<DrawListManager> manager;
};

constexpr uint32_t type(vg::CommandType t) {
    return static_cast<uint32_t>(t);
}

TEST_F(DrawListTest, SlotsRunOutAndTheLastFreedComesBackFirst) {
    vg::ContextConfig config;
    // More than the manager's 512 slots, so that the manager runs out first and not the context.
    config.maxCommandLists = 600;
    vg::destroyContext(ctx);
    ctx = vg::createContext(&allocator, &config);
    zr::ZRSystem::ms_currentVgContext = ctx;
    manager->initialize(ctx);
    std::vector<DrawListHandle> handles;
    for (int i = 0; i < 512; ++i)
        handles.push_back(manager->alloc(2));
    EXPECT_EQ(handles.back(), 511);
    EXPECT_EQ(manager->alloc(2), zr::kNoDrawList);
    manager->free(handles[40]);
    manager->free(handles[40]); // no longer live: ignored
    EXPECT_EQ(manager->alloc(2), handles[40]);
}

TEST_F(DrawListTest, FailedCommandListsGiveTheSlotBack) {
    vg::ContextConfig config;
    // Now the context is the limit: the third alloc finds a slot but gets no command list. The
    // live count of 2 shows that the slot was not kept.
    config.maxCommandLists = 2;
    vg::destroyContext(ctx);
    ctx = vg::createContext(&allocator, &config);
    zr::ZRSystem::ms_currentVgContext = ctx;
    manager->initialize(ctx);
    EXPECT_NE(manager->alloc(2), zr::kNoDrawList);
    EXPECT_NE(manager->alloc(2), zr::kNoDrawList);
    EXPECT_EQ(manager->alloc(2), zr::kNoDrawList);
    EXPECT_EQ(manager->liveCount(), 2);
}

TEST_F(DrawListTest, FreeingANestedListClearsEveryListAboveIt) {
    const DrawListHandle a = manager->alloc(2), b = manager->alloc(2), c = manager->alloc(2);
    const DrawListHandle bystander = manager->alloc(2);
    manager->list(c)->fillQuad(0, 0, 1, 1, qk::Color(0xFF000000u));
    // Builds the chain b, a, c, with c innermost. Freeing c must reach b as well, although b nests
    // it only through a.
    manager->list(a)->addDrawList(c);
    manager->list(b)->addDrawList(a);
    manager->list(bystander)->fillQuad(0, 0, 1, 1, qk::Color(0xFF000000u));
    for (DrawListHandle h : {a, b, bystander}) {
        // Stamped by hand, so that the checks below can tell a cleared list from one that was left
        // alone.
        manager->list(h)->contentHash = 99;
        manager->list(h)->flags = DrawList::kRecorded;
    }
    EXPECT_TRUE(manager->drawlistContainsSubmitted(b, a));
    EXPECT_FALSE(manager->drawlistContainsSubmitted(b, c)); // direct nesting only
    manager->free(c);
    for (DrawListHandle h : {a, b}) {
        EXPECT_EQ(manager->list(h)->contentHash, 0u);
        EXPECT_EQ(manager->list(h)->flags, 0);
        // Both start with the value that would fail, so a call that writes nothing is noticed.
        // Clearing drops the commands but keeps the buffer reserved.
        unsigned used = 1, reserved = 0;
        manager->commandBufferBytes(h, used, reserved);
        EXPECT_EQ(used, 0u);
        EXPECT_GT(reserved, 0u);
    }
    EXPECT_EQ(manager->list(bystander)->contentHash, 99u);
    // A cycle ends thanks to the flushing mark.
    manager->list(a)->addDrawList(b);
    manager->list(b)->addDrawList(a);
    manager->flushDrawList(a);
    EXPECT_TRUE(types(*manager->list(b)).empty());
    // A freed handle is not nested.
    manager->list(a)->addDrawList(c);
    EXPECT_TRUE(types(*manager->list(a)).empty());
}

TEST_F(DrawListTest, TransformMarkFollowsScalingTransformsAndStateDepth) {
    DrawList& list = make();
    // A move alone does not count. The mark holds the state depth at which scaling or rotation
    // began, or -1 if there is none.
    list.transformTranslate(5, 5);
    EXPECT_EQ(list.transformMark, -1);
    list.pushState();
    list.transformScale(2, 2);
    // The scale was set at depth 1, so the popState below, which returns to depth 0, removes the
    // mark again.
    EXPECT_EQ(list.transformMark, 1);
    list.popState();
    EXPECT_EQ(list.transformMark, -1);
    list.transformRotateDeg(90);
    EXPECT_EQ(list.transformMark, 0);
    // The rotation was made at depth 0, outside this pair, so popping back to 0 leaves its mark in
    // place.
    list.pushState();
    list.popState();
    EXPECT_EQ(list.transformMark, 0);
    list.popState(); // at depth 0: stays 0, still recorded
    EXPECT_EQ(list.stateDepth, 0);
    EXPECT_EQ(types(list).back(), type(vg::CommandType::PopState));
    // Counting from 0, command 4 is the rotation, after translate, push, scale and pop. Degrees
    // are recorded as radians, here about 1.5708.
    EXPECT_FLOAT_EQ(vg::getAt<float>(payload(list, 4), 0), 90 * 0.017453294f);
    list.reset();
    EXPECT_EQ(list.transformMark, -1);
    EXPECT_TRUE(types(list).empty());
}

TEST_F(DrawListTest, ImageHandlesPickTheAtlasOrTheTextureCommand) {
    DrawList& list = make();
    const uint16_t insets[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // With the upper 16 bits all set the handle names atlas image 5, and only the lower 16 bits
    // reach the command.
    list.atlasImage(5 | 0xFFFF0000u, 0, 0, qk::Color(0xFFFFFFFFu), 0);
    list.atlasImage(zr::textureImage(7), 0, 0, qk::Color(0xFFFFFFFFu), 0);
    list.atlasImageBoxEx(zr::atlasImage(3), 0, 0, 10, 10, insets, qk::Color(0xFFFFFFFFu), true, 0);
    list.atlasImageBoxAxisY(zr::textureImage(2), 0, 0, 10, 10, 1, 2, qk::Color(0xFFFFFFFFu), 0);
    EXPECT_EQ(types(list), (std::vector<uint32_t>{type(vg::CommandType::AtlasImage), type(vg::CommandType::TexImage),
                                                  type(vg::CommandType::AtlasImageBox),
                                                  type(vg::CommandType::TexImageBoxAxis)}));
    EXPECT_EQ(vg::getAt<uint16_t>(payload(list, 0), 12), 5);
    EXPECT_EQ(vg::getAt<uint16_t>(payload(list, 1), 4), 7);
    EXPECT_EQ(vg::getAt<uint16_t>(payload(list, 2), 26), 4); // the first four insets only
    EXPECT_EQ(vg::getAt<uint16_t>(payload(list, 3), 26), 1); // vertical
}

TEST_F(DrawListTest, BlendModesLayersAndQuads) {
    DrawList& list = make();
    // Neither None nor a value outside the known modes records a command.
    list.globalBlendMode(zr::BlendMode::None);
    list.globalBlendMode(static_cast<zr::BlendMode>(7));
    EXPECT_TRUE(types(list).empty());
    list.globalBlendMode(zr::BlendMode::Multiply);
    EXPECT_EQ(vg::getAt<uint32_t>(payload(list, 0), 0), uint32_t(vg::BlendFactor::DstColor));
    EXPECT_EQ(vg::getAt<uint32_t>(payload(list, 0), 16), vg::CompositeFlags::PremultiplySource);
    list.reset();
    // The tint has alpha 0, so only the layer pair is recorded. The second call, with alpha 0x80,
    // adds one command for the tint.
    list.backdropBlur({0, 0, 20, 20}, 4, qk::Color(0x00FFFFFFu));
    EXPECT_EQ(types(list),
              (std::vector<uint32_t>{type(vg::CommandType::BeginLayer), type(vg::CommandType::EndLayer)}));
    list.reset();
    list.backdropBlur({0, 0, 20, 20}, 4, qk::Color(0x80FFFFFFu));
    EXPECT_EQ(types(list).size(), 3u);
    list.reset();
    list.fillQuad(qk::RectT<float>(10, 20, 30, 40), qk::RectT<float>(0, 0, 8, 8), vg::kInvalidImage);
    EXPECT_TRUE(types(list).empty());
    // The payload is a count and 4 points of 8 bytes, which puts the coordinate count at byte 36.
    // Another 4 + 32 bytes lead to the colour count at 72, and the third colour is at 76 + 8.
    list.fillQuadMultiColor(0, 0, 4, 4, qk::Color(1u), qk::Color(2u), qk::Color(3u), qk::Color(4u));
    const uint8_t* p = payload(list, 0);
    EXPECT_EQ(vg::getAt<uint32_t>(p, 0), 4u);  // vertices
    EXPECT_EQ(vg::getAt<uint32_t>(p, 36), 4u); // with coordinates
    // The quad has no image, so its coordinates point at the atlas half-texel position.
    EXPECT_FLOAT_EQ(vg::getAt<float>(p, 40), ctx->atlasHalfTexel[0]);
    EXPECT_EQ(vg::getAt<uint32_t>(p, 72), 4u); // colours
    EXPECT_EQ(vg::getAt<uint32_t>(p, 76 + 8), 3u);
}

TEST_F(DrawListTest, UnallocatedListsRecordNothingIntoTheRenderer) {
    // This list never came from the manager. Its state depth still counts, but the context must
    // not receive a single byte.
    DrawList detached;
    detached.pushState();
    detached.circle(1, 2, 3);
    detached.addDrawList(0);
    EXPECT_EQ(detached.stateDepth, 1);
    EXPECT_EQ(ctx->liveStats.cmdListUsedBytes, 0u);
}

} // namespace

namespace {

TEST_F(DrawListTest, EdgeFadesAndRenderTransformsRecordThroughTheList) {
    DrawList& list = make();
    const zr::EdgeFadeStyle style{qk::Color(0x96000000u), 8};
    zr::ScrollExtent scroll;
    scroll.maximum[1] = 100; // at the top of a vertical list: a bottom band only
    zr::paintEdgeFadeout(&list, {0, 0, 50, 40}, scroll, style);
    ASSERT_EQ(types(list), (std::vector<uint32_t>{type(vg::CommandType::IndexedTriList)}));
    const uint8_t* p = payload(list, 0);
    // The list ends at y = 40 and the band is 8 high, so its top edge is at 32. Byte 8 is the y of
    // the first vertex.
    EXPECT_FLOAT_EQ(vg::getAt<float>(p, 8), 32.0f); // top edge of the band
    // The colours start at byte 76: the first corner is fully transparent and the third, at 84,
    // has the full style colour, so the band darkens towards the bottom.
    EXPECT_EQ(vg::getAt<uint32_t>(p, 76), 0x00000000u);
    EXPECT_EQ(vg::getAt<uint32_t>(p, 84), 0x96000000u); // bottom-right corner coloured
    list.reset();
    zr::RenderTransform t;
    t.setScale(2);
    zr::applyTransform(t, &list, {10, 10});
    EXPECT_EQ(list.transformMark, 0);
    // The order follows six floats of 4 bytes each, the first of which is the horizontal scale
    // checked below.
    EXPECT_EQ(vg::getAt<uint32_t>(payload(list, 0), 24), uint32_t(vg::TransformOrder::Post));
    EXPECT_FLOAT_EQ(vg::getAt<float>(payload(list, 0), 0), 2.0f);
}

} // namespace
