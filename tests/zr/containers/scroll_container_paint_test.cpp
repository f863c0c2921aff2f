#include "zr/containers/zr_scroll_container.h"
#include "zr/widget/frame_fixture.h"

#include "vg/command_list.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// Counts the calls that let subclasses paint under the content.
class CountingScrollContainer : public ZRScrollContainer {
public:
    void onPaintRoot(DrawList*, const PaintProps&, const qk::RectT<int>&) override { ++rootPaints; }
    int rootPaints = 0;
};

class ScrollContainerPaintTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        listHandle = context->drawLists.alloc(2);
        list = context->drawLists.list(listHandle);
        root->setRect(0, 0, 400, 300);
    }
    void paint() {
        list->reset();
        root->invokePaint(list, PaintProps());
    }
    // Commands of one type, or of every type when type is null.
    int countCommands(const vg::CommandType* type = nullptr) const {
        const vg::CommandList* cl = vg::getCommandList(vgContext, list->commandList);
        int n = 0;
        for (uint32_t at = 0; at < cl->commandBufferPos; at += 16 + vg::getAt<uint32_t>(cl->commandBuffer + at, 4))
            n += type == nullptr || vg::getAt<uint32_t>(cl->commandBuffer + at, 0) == uint32_t(*type);
        return n;
    }
    int scissors() const {
        const vg::CommandType t = vg::CommandType::IntersectScissor;
        return countCommands(&t);
    }

    DrawListHandle listHandle = kNoDrawList;
    DrawList* list = nullptr;
};

TEST_F(ScrollContainerPaintTest, ContentPaintsOverTheRootAndFadesWhereItScrolls) {
    auto* sc = new CountingScrollContainer();
    sc->setScrollAxisOptions(ScrollAxisOptions().withScrollbar(ScrollbarMode::Off));
    auto* content = new FrameWidget("content", &log);
    sc->setContent(content);
    sc->setRect(0, 0, 200, 100);
    root->addChildRelative(sc, WidgetZRel::Before, nullptr);
    sc->validateLayout({200, 100});

    // Nothing to scroll: the content fills the view and no fade is drawn.
    paint();
    EXPECT_EQ(sc->rootPaints, 1);
    EXPECT_EQ(content->painted, 1);
    const int plainCommands = countCommands();
    const int plainScissors = scissors();

    // Content taller than the view: still painted once, under a clip, with
    // a fade band at the bottom edge it can scroll towards.
    sc->getScrollRoot()->setRect(0, 0, 200, 100);
    content->setRect(0, 0, 200, 400);
    sc->updateScrollInfoLimits({200, 400});
    ASSERT_EQ(sc->getScrollInfo().y.max, 300);
    paint();
    EXPECT_EQ(sc->rootPaints, 2);
    EXPECT_EQ(content->painted, 2);
    EXPECT_EQ(scissors(), plainScissors + 1);
    const int fadedCommands = countCommands();
    EXPECT_GT(fadedCommands, plainCommands + 2) << "clip state and at least one band";

    sc->setPaintOverflowFadeout(false);
    paint();
    EXPECT_LT(countCommands(), fadedCommands);
    EXPECT_EQ(scissors(), plainScissors + 1);
}

} // namespace
} // namespace zr::test
