#include "zr/layout/zr_flex_box.h"

#include "../widget/widget_fixture.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using Rect = qk::RectT<int>;

// A child with a fixed measured size; `area` makes its height follow the
// width it is measured at, like wrapping text.
class SizedWidget : public ZRWidget {
public:
    explicit SizedWidget(PreferredSize s, int textArea = 0) : size(s), area(textArea) {}
    PreferredSize getPreferredSize(SizeConstraints c) override {
        PreferredSize s = size;
        if (area != 0 && c.width != SizeConstraints::kNone && c.width > 0)
            s.prefHeight = area / c.width;
        return s;
    }
    PreferredSize size;
    int area;
};

PreferredSize sized(int prefW, int prefH, int minW = 0, int minH = 0) {
    PreferredSize s;
    s.prefWidth = prefW;
    s.prefHeight = prefH;
    s.minWidth = minW;
    s.minHeight = minH;
    return s;
}

class FlexLayoutPass : public test::WidgetFixture {
protected:
    SizedWidget* add(PreferredSize s, int area = 0) {
        auto* child = new SizedWidget(s, area);
        box.addChildRelative(child, WidgetZRel::Before, nullptr);
        return child;
    }
    void layout() { box.validateLayout({uint16_t(box.getRect().w), uint16_t(box.getRect().h)}); }
    void TearDown() override {
        box.deleteAllChildren();
        test::WidgetFixture::TearDown();
    }
    ZRFlexBox box;
};

TEST_F(FlexLayoutPass, RowWithGrowReverseAndPadding) {
    box.setRect(0, 0, 210, 40);
    box.setPadding(qk::EdgeInset(5, 10, 0, 0));
    box.setAlignItems(FlexAlignItems::Center);
    SizedWidget* a = add(sized(50, 10));
    SizedWidget* b = add(sized(0, 20));
    ZRFlexBox::setFlexGrow(b, 1);
    ZRFlexBox::setAlignSelf(a, FlexAlignSelf::Stretch);
    layout();
    EXPECT_EQ(a->getRect(), Rect(5, 10, 50, 30));
    EXPECT_EQ(b->getRect(), Rect(55, 15, 155, 20));

    box.setDirection(FlexDirection::RowReverse);
    layout();
    EXPECT_EQ(a->getRect(), Rect(5 + 155, 10, 50, 30));
    EXPECT_EQ(b->getRect(), Rect(5, 15, 155, 20));
}

TEST_F(FlexLayoutPass, ColumnWithBasisOrderAndGoneChild) {
    box.setRect(0, 0, 30, 100);
    box.setDirection(FlexDirection::Column);
    box.setMainGap(10);
    SizedWidget* a = add(sized(10, 10));
    SizedWidget* gone = add(sized(10, 10));
    SizedWidget* b = add(sized(10, 10));
    gone->setVisibility(Visibility::Gone);
    gone->setRect(1, 1, 1, 1);
    ZRFlexBox::setFlexBasis(b, 25);
    ZRFlexBox::setOrder(b, -1);
    layout();
    EXPECT_EQ(b->getRect(), Rect(0, 0, 30, 25));
    EXPECT_EQ(a->getRect(), Rect(0, 35, 30, 10));
    EXPECT_EQ(gone->getRect(), Rect(1, 1, 1, 1));
}

TEST_F(FlexLayoutPass, WrapReverseStacksLinesFromTheStart) {
    box.setRect(0, 0, 250, 100);
    box.setWrap(FlexWrap::WrapReverse);
    box.setMainGap(10);
    box.setAlignContent(FlexAlignContent::Start);
    SizedWidget* a = add(sized(100, 20));
    SizedWidget* b = add(sized(100, 30));
    SizedWidget* c = add(sized(100, 10));
    layout();
    // Second line (c) first across the box, then the first line.
    EXPECT_EQ(c->getRect(), Rect(0, 0, 100, 10));
    EXPECT_EQ(a->getRect(), Rect(0, 10, 100, 30));
    EXPECT_EQ(b->getRect(), Rect(110, 10, 100, 30));
}

// Unlike CSS, stretch fills the whole line cross size even for items of
// fixed or limited cross size; a scene that wants them kept aligns "start".
TEST_F(FlexLayoutPass, StretchFillsTheLineWhateverTheItemsLimits) {
    enum Kind { Auto, Fixed, MaxConstrained };
    const struct {
        Kind kind;
        FlexDirection direction;
        FlexWrap wrap;
        int wantCross;
    } cases[] = {
        {Auto, FlexDirection::Row, FlexWrap::NoWrap, 60},
        {Fixed, FlexDirection::Row, FlexWrap::NoWrap, 60},
        {MaxConstrained, FlexDirection::Row, FlexWrap::NoWrap, 60},
        {Auto, FlexDirection::Column, FlexWrap::NoWrap, 60},
        {Fixed, FlexDirection::Column, FlexWrap::NoWrap, 60},
        {MaxConstrained, FlexDirection::Column, FlexWrap::NoWrap, 60},
        {Auto, FlexDirection::Row, FlexWrap::Wrap, 60},
        {Fixed, FlexDirection::ColumnReverse, FlexWrap::Wrap, 60},
        {MaxConstrained, FlexDirection::Column, FlexWrap::Wrap, 60},
    };
    for (const auto& c : cases) {
        const bool row = c.direction == FlexDirection::Row;
        box.setDirection(c.direction);
        box.setWrap(c.wrap);
        box.setRect(0, 0, row ? 100 : 60, row ? 60 : 100);
        ZRWidget* item = nullptr;
        if (c.kind == Fixed) {
            item = new ZRWidget();
            LayoutParams lp;
            lp.setWidth(row ? 20 : 12);
            lp.setHeight(row ? 12 : 20);
            item->setLayoutParams(lp);
            box.addChildRelative(item, WidgetZRel::Before, nullptr);
        } else {
            PreferredSize s = sized(20, 20);
            if (c.kind == MaxConstrained)
                (row ? s.maxHeight : s.maxWidth) = 25;
            item = add(s);
        }
        layout();
        const Rect r = item->getRect();
        EXPECT_EQ(row ? r.h : r.w, c.wantCross) << c.kind << " " << int(c.direction) << " " << int(c.wrap);
        EXPECT_EQ(row ? r.y : r.x, 0) << c.kind << " " << int(c.direction) << " " << int(c.wrap);
        box.deleteAllChildren();
    }
}

TEST_F(FlexLayoutPass, BasisAboveMaximumGivesMaximum) {
    box.setRect(0, 0, 500, 10);
    PreferredSize s = sized(10, 10, 50);
    s.maxWidth = 40; // even below the minimum, the maximum wins
    SizedWidget* a = add(s);
    ZRFlexBox::setFlexBasis(a, 300);
    layout();
    EXPECT_EQ(a->getRect().w, 40);
}

TEST_F(FlexLayoutPass, PreferredSizes) {
    box.setMainGap(10);
    add(sized(50, 10, 5, 3));
    add(sized(70, 20, 7, 4));
    PreferredSize s = box.onCalculatePreferredContentSize({});
    EXPECT_EQ(s.prefWidth, 130);
    EXPECT_EQ(s.minWidth, 22);
    EXPECT_EQ(s.maxWidth, 10000);
    EXPECT_EQ(s.prefHeight, 20);
    EXPECT_EQ(s.minHeight, 4);
    EXPECT_EQ(s.dependency, 0u);

    box.setWrap(FlexWrap::Wrap);
    box.setCrossGap(2);
    s = box.onCalculatePreferredContentSize({100, SizeConstraints::kNone});
    EXPECT_EQ(s.minWidth, 7);
    EXPECT_EQ(s.prefHeight, 10 + 2 + 20); // two lines
    EXPECT_EQ(s.minHeight, 3 + 2 + 4);
    EXPECT_EQ(s.dependency, 2u);
}

TEST_F(FlexLayoutPass, SqueezedRowRemeasuresTallerChildren) {
    add(sized(100, 10), 1000); // 1000 / width
    add(sized(100, 10));
    PreferredSize s = box.onCalculatePreferredContentSize({100, SizeConstraints::kNone});
    EXPECT_EQ(s.prefWidth, 200);
    EXPECT_EQ(s.prefHeight, 20); // measured at width 50
    box.setPadding(qk::EdgeInset(0, 0, 60, 0)); // 40 left for content
    s = box.onCalculatePreferredContentSize({100, SizeConstraints::kNone});
    EXPECT_EQ(s.prefHeight, 50);
}

} // namespace
} // namespace zr
