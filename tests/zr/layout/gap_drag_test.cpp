#include "zr/layout/zr_box_layout.h"
#include "zr/styling/css/computed_style.h"
#include "zr/widget/widget_fixture.h"

#include "box_child.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::LogWidget;

class GapDragTest : public test::WidgetFixture {
protected:
    LogWidget* addChild(int min, int pref, int max, int gravity) {
        return test::addSizedChild(box, min, pref, max, gravity);
    }
    // Drags the gap after gap to main position p, grabbed at its end, and lays out.
    void dragTo(ZRWidget* gap, int p) {
        const qk::RectT<int>& r = gap->getRect();
        const int offset = box->gapDragOffset({r.x + r.w, 0}, gap);
        box->gapDragMove(gap, {p, 0}, offset, false);
        box->validateLayout();
    }

    void SetUp() override {
        WidgetFixture::SetUp();
        box = new ZRBoxLayout();
    }
    void TearDown() override {
        delete box;
        WidgetFixture::TearDown();
    }

    ZRBoxLayout* box = nullptr;
};

TEST_F(GapDragTest, HitZoneIsTheSpacingWidenedToTheHitSize) {
    struct Case {
        int spacing;
        bool touch;
        int p;
        bool hit;
    };
    // Children at 0..20 and 20+s..40+s; the zone is [20 - half, 20 + s + half].
    const Case cases[] = {
        {2, false, 16, false}, {2, false, 17, true}, {2, false, 25, true}, {2, false, 26, false},
        {10, false, 19, false}, {10, false, 20, true}, {10, false, 30, true}, {10, false, 31, false},
        {2, true, 1, true}, {2, true, 0, false}, {2, true, 41, true}, {2, true, 42, false},
    };
    box->setRect(0, 0, 200, 20);
    LogWidget* a = addChild(0, 20, 20, 0);
    LogWidget* gone = addChild(0, 20, 20, 0);
    gone->setVisibility(Visibility::Gone);
    addChild(0, 20, 20, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " touch " << c.touch << " at " << c.p);
        box->setSpacing(c.spacing);
        box->validateLayout();
        EXPECT_EQ(box->hitTestGap({c.p, 5}, c.touch), c.hit ? a : nullptr);
    }
    // No gap after the last shown child.
    EXPECT_EQ(box->hitTestGap({195, 5}, true), nullptr);
}

TEST_F(GapDragTest, PointsOnAGapTargetTheBoxItself) {
    box->setSpacing(10);
    box->setRect(0, 0, 100, 20);
    addChild(80, 80, 80, 0);
    addChild(80, 80, 80, 0);
    box->validateLayout(); // children at 0..80 and 90..170: 70 out of view
    ASSERT_EQ(box->getOverflowRange(), 70);
    EXPECT_EQ(box->getHitStatus({85, 5}, false), HitStatus::Hit); // dragging is off
    box->setGapDragMode(LayoutGapDrag::Fixed);
    box->validateLayout();
    EXPECT_EQ(box->getHitStatus({85, 5}, false), HitStatus::HitNoChildren);
    EXPECT_EQ(box->getHitStatus({50, 5}, false), HitStatus::Hit);
    // Scrolled by 40, the gap shows at 40..50.
    box->setOverflowScroll(40, true);
    EXPECT_EQ(box->getHitStatus({45, 5}, false), HitStatus::HitNoChildren);
    EXPECT_EQ(box->getHitStatus({85, 5}, false), HitStatus::Hit);
    EXPECT_EQ(box->getHitStatus({45, 25}, false), HitStatus::None); // outside the box
}

TEST_F(GapDragTest, FixedDragStopsAtTheChildsLimits) {
    box->setSpacing(0);
    box->setRect(0, 0, 200, 20);
    box->setGapDragMode(LayoutGapDrag::Fixed);
    LogWidget* a = addChild(30, 60, 120, 0);
    LogWidget* b = addChild(0, 40, 10000, 15);
    box->validateLayout();
    ASSERT_EQ(a->getRect().w, 60);

    dragTo(a, 90);
    EXPECT_EQ(box->getGapDragScale(a), 90.0);
    EXPECT_EQ(a->getRect().w, 90);
    EXPECT_EQ(b->getRect(), qk::RectT<int>(90, 0, 110, 20));

    dragTo(a, 5); // below the minimum
    EXPECT_EQ(a->getRect().w, 30);
    dragTo(a, 500); // beyond the maximum
    EXPECT_EQ(a->getRect().w, 120);
}

TEST_F(GapDragTest, AdaptiveDragKeepsTheRunAndReachesTheTarget) {
    struct Case {
        const char* name;
        int gravityA, gravityB;
        int target, expectedA;
        bool changesA, changesB;
    };
    const Case cases[] = {
        {"both grow", 15, 15, 130, 130, true, true},
        {"neither grows", 0, 0, 70, 70, true, true},
        {"only the first grows: the second's factor moves", 15, 0, 150, 150, false, true},
        {"the neighbour's minimum stops the drag", 15, 15, 190, 160, true, true},
        {"the own minimum stops the drag", 15, 15, 2, 20, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (ZRWidget* w = box->getFirstChild()) {
            box->removeChild(w);
            delete w;
        }
        box->setSpacing(4);
        box->setRect(0, 0, 204, 20);
        box->setMainAxisDistribution(LayoutDistribution::Gravity);
        box->setGapDragMode(LayoutGapDrag::Adaptive);
        LogWidget* a = addChild(20, 100, 10000, c.gravityA);
        LogWidget* b = addChild(40, 100, 10000, c.gravityB);
        box->validateLayout();
        const int runEnd = b->getRect().x + b->getRect().w;

        dragTo(a, c.target);
        EXPECT_NEAR(a->getRect().w, c.expectedA, 1);
        EXPECT_EQ(b->getRect().x, a->getRect().w + 4);
        EXPECT_EQ(b->getRect().x + b->getRect().w, runEnd);
        EXPECT_EQ(box->getGapDragScale(a) != 1.0, c.changesA);
        EXPECT_EQ(box->getGapDragScale(b) != 1.0, c.changesB);
    }
}

TEST_F(GapDragTest, AdaptiveDragNeverPassesTheChildsMaximum) {
    box->setSpacing(0);
    box->setRect(0, 0, 200, 20);
    box->setGapDragMode(LayoutGapDrag::Adaptive);
    LogWidget* a = addChild(20, 50, 100, 15);
    LogWidget* b = addChild(20, 50, 10000, 15);
    box->validateLayout();

    dragTo(a, 190);
    EXPECT_EQ(a->getRect().w, 100);
    EXPECT_EQ(b->getRect(), qk::RectT<int>(100, 0, 100, 20));
    // The factors stay when the box grows; the child still keeps to its max
    // and the neighbour takes the room.
    for (int width : {300, 600}) {
        box->setRect(0, 0, width, 20);
        box->validateLayout();
        EXPECT_EQ(a->getRect().w, 100);
        EXPECT_EQ(b->getRect().x + b->getRect().w, width);
    }
}

// A border laid out outside a child's rectangle is part of the child's side
// of the gap: the gap, its hit zone and the drag start where the border ends.
TEST_F(GapDragTest, AnOutsideBorderBelongsToItsChildsSideOfTheGap) {
    css::ComputedStyle style;
    style.borderRight = 4;
    css::StyleTable table;
    table.variants[0] = &style;
    box->setSpacing(10);
    box->setRect(0, 0, 200, 20);
    box->setMainAxisAlign(MainAxisAlign::Start);
    box->setGapDragMode(LayoutGapDrag::Fixed);
    LogWidget* a = addChild(10, 50, 10000, 0);
    a->setStyleTable(&table);
    a->setStateFlag(sflag::kBorderOutside, true);
    LogWidget* b = addChild(10, 50, 10000, 0);
    box->validateLayout();
    // a's rectangle 0..50, its border 50..54, the gap 54..64.
    ASSERT_EQ(a->getRect().x + a->getRect().w, 50);
    ASSERT_EQ(b->getRect().x, 64);
    EXPECT_EQ(box->gapStart(a), 54);
    const struct {
        int p;
        bool hit;
    } points[] = {{52, false}, {54, true}, {63, true}, {65, false}};
    for (const auto& c : points)
        EXPECT_EQ(box->hitTestGap({c.p, 5}, false), c.hit ? a : nullptr) << "at " << c.p;

    // Grabbed in the middle of the gap and moved 20 on, the gap moves 20.
    const int offset = box->gapDragOffset({59, 5}, a);
    EXPECT_EQ(offset, 5);
    box->gapDragMove(a, {79, 5}, offset, false);
    box->validateLayout();
    EXPECT_EQ(a->getRect().x + a->getRect().w, 70);
    EXPECT_EQ(b->getRect().x, 84);
    a->setStyleTable(nullptr);
}

TEST_F(GapDragTest, NothingMovesWithoutGapDraggingOrANeighbour) {
    box->setSpacing(0);
    box->setRect(0, 0, 200, 20);
    LogWidget* a = addChild(0, 50, 10000, 0);
    LogWidget* b = addChild(0, 50, 10000, 0);
    box->validateLayout();
    dragTo(a, 80);
    EXPECT_EQ(a->getRect().w, 50);
    box->setGapDragMode(LayoutGapDrag::Fixed);
    box->validateLayout();
    dragTo(b, 180); // the last child has no gap after it
    EXPECT_EQ(b->getRect().w, 50);
    EXPECT_FALSE(box->isLayoutDirty());
}

} // namespace
} // namespace zr
