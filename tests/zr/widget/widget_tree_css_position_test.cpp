#include "styled_frame_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace zr::test {
namespace {

// Positional rules follow inserts and removals anywhere in a child list.
class WidgetTreeCssPosition : public StyledFrameFixture {
protected:
    void SetUp() override {
        StyledFrameFixture::SetUp();
        useSheet(".i:nth-child(3) { padding-left: 7px }"
                 ".i:nth-last-child(2) { padding-right: 5px }"
                 ".i:first-child { padding-top: 3px }"
                 ".m + .i { padding-bottom: 9px }");
        for (int i = 0; i < 5; ++i)
            items.push_back(addStyled(root, "i", {0, 0, 10, 10}));
        settle();
    }
    FrameWidget* make(const char* cls) {
        auto* w = new FrameWidget("w");
        w->setRect(0, 0, 10, 10);
        w->setCSSClassString(qk::ImmutableString(cls));
        return w;
    }
    // Left, right, top and bottom padding of every child in order.
    std::vector<int> paddings() const {
        std::vector<int> out;
        for (ZRWidget* c = root->getFirstChild(); c; c = c->getNextSibling()) {
            const qk::EdgeInset p = c->getPadding();
            out.push_back(p.left * 1000 + p.right * 100 + p.top * 10 + p.bottom);
        }
        return out;
    }

    std::vector<FrameWidget*> items;
};

TEST_F(WidgetTreeCssPosition, StartsNumbered) {
    EXPECT_EQ(paddings(), (std::vector<int>{30, 0, 7000, 500, 0}));
}

TEST_F(WidgetTreeCssPosition, FrontInsertMovesEveryPosition) {
    root->addChildRelative(make("m"), WidgetZRel::After, nullptr);
    settle();
    EXPECT_EQ(paddings(), (std::vector<int>{0, 9, 7000, 0, 500, 0}));
}

TEST_F(WidgetTreeCssPosition, AppendMovesEveryPositionFromTheBack) {
    root->addChildRelative(make("m"), WidgetZRel::Before, nullptr);
    settle();
    EXPECT_EQ(paddings(), (std::vector<int>{30, 0, 7000, 0, 500, 0}));
}

TEST_F(WidgetTreeCssPosition, MiddleInsertAndRemoval) {
    root->addChildRelative(make("m"), WidgetZRel::Before, items[1]);
    settle();
    EXPECT_EQ(paddings(), (std::vector<int>{30, 0, 7009, 0, 500, 0}));
    root->removeChild(items[0]);
    delete items[0];
    settle();
    EXPECT_EQ(paddings(), (std::vector<int>{0, 9, 7000, 500, 0}));
}

} // namespace
} // namespace zr::test
