/*
 * Exercises ZRScaleContainer, which turns its children's design rectangles, held as doubles, into
 * pixel rectangles by one scale factor. The tests cover rounding, the lower limit of the scale,
 * fitting a design into the container's size, and how design rectangles are stored and lost. Each
 * test starts from the 300 by 200 container the fixture places.
 */
#include "gesture_fixture.h"
#include "zraudio/widgets/zr_scale_container.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr::test {
namespace {

class Counter : public TypedObject {
    ZR_TYPED_OBJECT(Counter, TypedObject)
};

class ScaleContainerTest : public GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        container = place(new ZRScaleContainer(), {0, 0, 300, 200});
    }
    ZRWidget* child(qk::RectT<int> r = {}) {
        auto* w = new ZRWidget();
        w->setRect(r);
        container->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }
    ZRScaleContainer* container = nullptr;
};

TEST_F(ScaleContainerTest, EdgesRoundSoNeighboursTouch) {
    struct Case {
        qk::RectT<double> design;
        double scale;
        qk::RectT<int> pixels;
    };
    // Edges are rounded, not widths. At 1.5 the second rectangle runs from 4.5 to 9, which becomes
    // 5 to 9 and a width of 4, while the first ends at the same 5. Halves go away from zero, so
    // -2.5 becomes -3.
    const Case cases[] = {
        {{0, 0, 3, 10}, 1.5, {0, 0, 5, 15}},
        {{3, 0, 3, 10}, 1.5, {5, 0, 4, 15}},
        {{-2.5, 0, 1, 1}, 1.0, {-3, 0, 1, 1}},
        {{0.5, 1.5, 1, 1}, 1.0, {1, 2, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(ZRScaleContainer::placeRect(c.design, c.scale), c.pixels);
    ZRWidget* a = child();
    ZRWidget* b = child();
    container->setChildBaseRect(a, {0, 0, 3, 10});
    container->setChildBaseRect(b, {3, 0, 3, 10});
    container->setScale(1.5);
    EXPECT_EQ(a->getRect(), (qk::RectT<int>{0, 0, 5, 15}));
    EXPECT_EQ(b->getRect(), (qk::RectT<int>{5, 0, 4, 15}));
    EXPECT_FLOAT_EQ(a->childUIScale(), 1.5f);
}

TEST_F(ScaleContainerTest, ScaleHasAFloorAndSameScaleTouchesNothing) {
    EXPECT_EQ(container->scale(), 1.0);
    for (double s : {0.0, -3.0, std::nan("")}) {
        // Going back to 2 first ensures that the minimum seen below comes from this value and not
        // from the previous turn.
        container->setScale(2);
        container->setScale(s);
        EXPECT_EQ(container->scale(), ZRScaleContainer::kMinScale) << s;
    }
    container->setScale(1);
    ZRWidget* c = child({10, 10, 20, 20});
    container->setChildBaseRect(c, {10, 10, 20, 20});
    // Moves the child away from its design rectangle behind the container's back; a new layout
    // would put it back at 10, 10.
    c->setRect(1, 1, 2, 2);
    container->setScale(1);
    EXPECT_EQ(c->getRect(), (qk::RectT<int>{1, 1, 2, 2}));
}

TEST_F(ScaleContainerTest, FitsTheDesignIntoItsSize) {
    ZRWidget* c = child({0, 0, 10, 10});
    container->setRect(0, 0, 1600, 1000);
    container->setDesignSize(800, 400);
    // The smaller ratio wins: 1600 / 800 is 2 and 1000 / 400 is 2.5.
    EXPECT_EQ(container->scale(), 2.0);
    // The child without a design rectangle took its own as one.
    EXPECT_EQ(c->getRect(), (qk::RectT<int>{0, 0, 20, 20}));
    // A width of 1 is not fitted and the scale stays at 2.
    container->setRect(0, 0, 1, 500);
    EXPECT_EQ(container->scale(), 2.0);
    container->setScale(3);
    // Setting the same design size again does not refit, so the manual scale stays until the
    // container is resized or fitDesign() is called.
    container->setDesignSize(800, 400);
    EXPECT_EQ(container->scale(), 3.0);
    container->setRect(0, 0, 400, 1000);
    EXPECT_EQ(container->scale(), 0.5);
    container->setScale(3);
    container->fitDesign();
    EXPECT_EQ(container->scale(), 0.5);
}

TEST_F(ScaleContainerTest, DesignRectanglesLiveInTheChildsLayoutValue) {
    ZRWidget* c = child({5, 5, 5, 5});
    qk::RectT<double> r;
    EXPECT_FALSE(container->childBaseRect(c, r));
    EXPECT_FALSE(container->childBaseRect(nullptr, r));
    // The layout value can hold an object of another type, which must not be read as a design
    // rectangle.
    c->getLayoutData().setObject(new Counter());
    EXPECT_FALSE(container->childBaseRect(c, r));
    container->setChildBaseRect(c, {1, 2, 3, 4});
    ASSERT_TRUE(container->childBaseRect(c, r));
    EXPECT_EQ(r.w, 3);
    container->removeChild(c);
    container->addChildRelative(c, WidgetZRel::Before, nullptr);
    EXPECT_FALSE(container->childBaseRect(c, r));
    // Without one it keeps its pixels as its design at the next change.
    container->setScale(2);
    EXPECT_EQ(c->getRect(), (qk::RectT<int>{2, 4, 6, 8}));
    // Takes the current pixels as the new design and applies the scale of 2 to them, so the child
    // doubles again.
    container->captureBaseRects();
    EXPECT_EQ(c->getRect(), (qk::RectT<int>{4, 8, 12, 16}));
}

} // namespace
} // namespace zr::test
