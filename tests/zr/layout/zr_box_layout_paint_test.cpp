/*
 * Paints a scrolled box into draw lists and inspects the recorded commands instead of pixels.
 * BoxPaintTest uses a list outside a manager and picks the quads in the fill colour from its
 * readable record; BoxFadeTest adds a vg context and a manager, and counts triangle commands in
 * the raw command buffer. Both build and lay out the box with makeBox(), then set the scroll
 * position and paint the children.
 */
#include "zr/graphics/render/draw_list.h"
#include "zr/graphics/render/draw_list_manager.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/widget/paint_props.h"
#include "zr/widget/widget_fixture.h"

#include "vg/command_list.h"
#include "vg/vg_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zr {
namespace {

using test::LogWidget;
using Rect = qk::RectT<int>;

constexpr uint32_t kFill = 0xFF336699u;

// A box of 100 x 40 whose two children of 100 along the axis overflow it by
// 100.
class BoxPaintTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        props.fillColor = kFill;
    }
    void TearDown() override {
        delete box;
        WidgetFixture::TearDown();
    }
    // Each child is fixed at 100 on both axes, so the same content serves either axis: 2 * 100 in
    // a box of 100 leaves a range of 100. The pointer is overwritten, so a former box must be
    // deleted before the call.
    void makeBox(LayoutAxis axis, LayoutOverflow overflow) {
        box = new ZRBoxLayout(axis);
        box->setSpacing(0);
        box->setLayoutOverflow(overflow);
        const bool x = axis == LayoutAxis::X;
        box->setRect(0, 0, x ? 100 : 40, x ? 40 : 100);
        for (int i = 0; i < 2; ++i) {
            auto* child = new LogWidget("child");
            child->hasContentSize = true;
            child->contentSize = {100, 100, 100, 100, 100, 100, 0};
            box->addChildRelative(child, WidgetZRel::After, box->getLastChild());
        }
        box->validateLayout();
        ASSERT_EQ(box->getOverflowRange(), 100);
    }
    // The quads in the fill colour that painting the children records.
    std::vector<Rect> fills(int scroll) {
        // Not clamped, so that positions outside the scroll range can be painted.
        box->setOverflowScroll(scroll, false);
        DrawList list; // outside a manager: keeps a readable record
        box->onPaintChildren(&list, props, {0, 0, 100, 100}, box->getFirstChild());
        std::vector<Rect> out;
        for (const DrawList::Command& c : list.commands)
            if (c.kind == DrawList::Kind::Quad && c.color.value == kFill)
                out.push_back(Rect(int(c.x), int(c.y), int(c.w), int(c.h)));
        return out;
    }

    ZRBoxLayout* box = nullptr;
    PaintProps props;
};

// A strip is as long as the overscroll, spans the box across the axis and lies at the uncovered
// end: scroll 107 is 7 past the range of 100, which gives x = 100 - 7 = 93.
TEST_F(BoxPaintTest, OverscrollUncoversTheFillAtTheEndItWasPulledFrom) {
    const struct {
        const char* name;
        LayoutAxis axis;
        LayoutOverflow overflow;
        int scroll;
        std::vector<Rect> strips;
    } cases[] = {
        {"inside the range", LayoutAxis::X, LayoutOverflow::Scroll, 40, {}},
        {"at the end", LayoutAxis::X, LayoutOverflow::Scroll, 100, {}},
        {"before the start", LayoutAxis::X, LayoutOverflow::Scroll, -12, {{0, 0, 12, 40}}},
        {"past the end", LayoutAxis::X, LayoutOverflow::ScrollEnd, 107, {{93, 0, 7, 40}}},
        {"vertical, before the start", LayoutAxis::Y, LayoutOverflow::Scroll, -5, {{0, 0, 40, 5}}},
        {"vertical, past the end", LayoutAxis::Y, LayoutOverflow::Scroll, 130, {{0, 70, 40, 30}}},
        {"a clipping box does not scroll", LayoutAxis::X, LayoutOverflow::Clip, -12, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeBox(c.axis, c.overflow);
        EXPECT_EQ(fills(c.scroll), c.strips);
        delete box;
        // TearDown() deletes box too, so it must not keep the old address.
        box = nullptr;
    }
    // A background that is already painted is not filled again.
    makeBox(LayoutAxis::X, LayoutOverflow::Scroll);
    props.fillFlags = 1;
    EXPECT_TRUE(fills(-12).empty());
}

// Edge fades are four-colour quads, which only a list in a manager records.
class BoxFadeTest : public BoxPaintTest {
protected:
    // The manager is initialised with the context, which must therefore exist first; TearDown()
    // finalizes the manager before it destroys the context.
    void SetUp() override {
        BoxPaintTest::SetUp();
        vgContext = ::vg::createContext(&allocator, nullptr);
        ZRSystem::ms_currentVgContext = vgContext;
        manager = std::make_unique<DrawListManager>();
        manager->initialize(vgContext);
    }
    void TearDown() override {
        manager->freeAll();
        manager->finalize();
        ZRSystem::ms_currentVgContext = nullptr;
        ::vg::destroyContext(vgContext);
        BoxPaintTest::TearDown();
    }
    int fadeBands(int scroll) {
        box->setOverflowScroll(scroll, false);
        DrawList& list = *manager->list(manager->alloc(2));
        box->onPaintChildren(&list, props, {0, 0, 100, 100}, box->getFirstChild());
        int count = 0;
        const ::vg::CommandList* cl = ::vg::getCommandList(vgContext, list.commandList);
        // A command starts with a 4-byte type and, at offset 4, the size of what follows its
        // 16-byte header, so a size of 32 puts the next command 48 bytes on.
        for (uint32_t at = 0; at < cl->commandBufferPos; at += 16 + ::vg::getAt<uint32_t>(cl->commandBuffer + at, 4))
            if (::vg::getAt<uint32_t>(cl->commandBuffer + at, 0) == uint32_t(::vg::CommandType::IndexedTriList))
                ++count;
        // Counting comes first, since freeAll() takes the list back.
        manager->freeAll();
        return count;
    }

    vgu::DefaultAllocator allocator;
    ::vg::Context* vgContext = nullptr;
    std::unique_ptr<DrawListManager> manager;
};

TEST_F(BoxFadeTest, FadesOnlyTowardsContentScrolledOutAndOnlyWhenAsked) {
    makeBox(LayoutAxis::X, LayoutOverflow::Scroll);
    // Zero also shows that the rest of the painting records no triangle lists here, so the later
    // counts are fades alone.
    EXPECT_EQ(fadeBands(50), 0); // off by default
    box->setPaintOverflowFadeout(true);
    // At 0 content is hidden only past the end, at 50 on both sides and at 100 only before the
    // start.
    EXPECT_EQ(fadeBands(0), 1);
    EXPECT_EQ(fadeBands(50), 2);
    EXPECT_EQ(fadeBands(100), 1);
}

} // namespace
} // namespace zr
