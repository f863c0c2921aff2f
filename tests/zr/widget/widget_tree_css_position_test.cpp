#include "frame_fixture.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_sheet.h"

#include <gtest/gtest.h>
#include <vector>

namespace zr::test {
namespace {

// Positional rules follow inserts and removals anywhere in a child list.
class WidgetTreeCssPosition : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        auto* sheet = new css::StyleSheet();
        css::CSSParser::parse(".i:nth-child(3) { padding-left: 7px }"
                              ".i:nth-last-child(2) { padding-right: 5px }"
                              ".i:first-child { padding-top: 3px }"
                              ".m + .i { padding-bottom: 9px }",
                              *sheet, &styles, nullptr, nullptr, false, nullptr);
        styles.addProvider(sheet, css::kPriorityApp, true);
        root->setOwnStyleContext(&styles);
        for (int i = 0; i < 5; ++i)
            items.push_back(make("i"));
        for (ZRWidget* w : items)
            root->addChildRelative(w, WidgetZRel::Before, nullptr);
        settle();
    }
    void TearDown() override {
        root->setOwnStyleContext(nullptr);
        FrameFixture::TearDown();
    }
    FrameWidget* make(const char* cls) {
        auto* w = new FrameWidget("w");
        w->setRect(0, 0, 10, 10);
        w->setCSSClassString(qk::ImmutableString(cls));
        return w;
    }
    void settle() {
        for (int i = 0; i < 3; ++i)
            runFrame();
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

    css::StyleContext styles;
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
