/*
 * Runs the two steps of a layout pass on real widgets: calcPrefSize() measures a run of siblings,
 * then performLayout() places them from that result. The fixture's layOut() walks the children
 * from either end, and the tests check the rectangles the children end up with. The parameters are
 * filled in by hand, so availMain and sizeConstraints must agree with the box each test sets up.
 */
#include "zr/layout/widget_layout_action.h"
#include "zr/widget/widget_fixture.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::LogWidget;
using Rect = qk::RectT<int>;
using LP = LayoutProcessor;

class WidgetLayoutActionTest : public test::WidgetFixture {
protected:
    // A minimum of 0 and a maximum of 10000 on both axes leave the preferred size, the gravity and
    // the room in the box to decide the rectangle.
    LogWidget* addChild(LogWidget& parent, const char* name, int prefWidth, int prefHeight, Gravity gravity) {
        auto* child = new LogWidget(name);
        child->hasContentSize = true;
        child->contentSize = {0, prefWidth, 10000, 0, prefHeight, 10000, 0};
        child->setGravity(gravity);
        parent.addChildRelative(child, WidgetZRel::After, parent.getLastChild());
        return child;
    }

    // Lays the children of box out in its padding rectangle along x.
    int layOut(LogWidget& box, const LP::Params& p, bool forward) {
        WidgetLayoutAction action;
        const WidgetRunIterator begin(forward ? box.getFirstChild() : box.getLastChild(), forward);
        LP::SizeInfo info;
        // info carries the measurement into performLayout(), so both calls need the same run and
        // parameters.
        LP::calcPrefSize(action, begin, WidgetRunIterator(), p, info);
        return LP::performLayout(action, begin, WidgetRunIterator(), &box, box.getPaddingRect(), p, info);
    }
};

TEST_F(WidgetLayoutActionTest, PlacesChildrenInEitherOrderSkippingGone) {
    LogWidget box("box");
    box.setRect(0, 0, 100, 40);
    LogWidget* a = addChild(box, "a", 20, 10, Gravity(15));
    LogWidget* b = addChild(box, "b", 30, 10, Gravity(0));
    LogWidget* c = addChild(box, "c", 10, 50, Gravity(0));
    ASSERT_EQ(box.getFirstChild(), a);
    ASSERT_EQ(box.getLastChild(), c);
    b->setVisibility(Visibility::Gone);

    LP::Params p;
    p.availMain = 100;
    p.sizeConstraints = {100, 40};
    // b takes no part: a and c prefer 20 + 10, and a gets the 70 left over.
    EXPECT_EQ(layOut(box, p, true), 100);
    EXPECT_EQ(a->getRect(), Rect(0, 0, 90, 40)); // grows and stretches
    EXPECT_EQ(c->getRect(), Rect(90, 0, 10, 40)); // preferred 50 capped by the run

    b->setVisibility(Visibility::Visible);
    // Walked from the end, c comes first. The three prefer 60, so a grows by 40 to 60; b keeps its
    // height and sits at (40 - 10) / 2 = 15.
    EXPECT_EQ(layOut(box, p, false), 100);
    EXPECT_EQ(c->getRect(), Rect(0, 0, 10, 40));
    EXPECT_EQ(b->getRect(), Rect(10, 15, 30, 10));
    EXPECT_EQ(a->getRect(), Rect(40, 0, 60, 40));
}

TEST_F(WidgetLayoutActionTest, ParentCentreUsesTheParentsPaddingRect) {
    LogWidget window("window");
    window.setRect(0, 0, 200, 50);
    auto* box = new LogWidget("box");
    window.addChildRelative(box, WidgetZRel::Before, nullptr);
    box->setRect(20, 0, 100, 50);
    addChild(*box, "a", 40, 10, Gravity(0));

    LP::Params p;
    p.mainAxisAlign = MainAxisAlign::ParentCenter;
    p.availMain = 100;
    p.sizeConstraints = {100, 50};
    layOut(*box, p, true);
    // Centred in the window (80..120), which is 60 into the box.
    EXPECT_EQ(box->getFirstChild()->getRect().x, 60);

    box->setRect(150, 0, 100, 50); // the centre lies before the box: limited to its start
    // Centred in the window the child would start at 80, which is 80 - 150 = -70 in the box.
    layOut(*box, p, true);
    EXPECT_EQ(box->getFirstChild()->getRect().x, 0);
}

} // namespace
} // namespace zr
