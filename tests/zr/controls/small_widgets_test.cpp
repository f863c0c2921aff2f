#include "controls_fixture.h"
#include "zr/controls/zr_icon.h"
#include "zr/controls/zr_mover.h"
#include "zr/controls/zr_separator.h"
#include "zr/controls/zr_stack.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using SmallWidgets = ControlsFixture;

bool hasClass(const ZRWidget& w, const char* name) { return w.getCSSNode().hasClass(makeZRID(name)); }

TEST_F(SmallWidgets, IconSwapsItsOneClassAndKeepsItsSize) {
    ZRIcon icon;
    icon.setIconClass(makeZRID("play"));
    icon.setIconClass(makeZRID("play"));
    EXPECT_TRUE(hasClass(icon, "play"));
    icon.setIconClass(makeZRID("stop"));
    EXPECT_FALSE(hasClass(icon, "play"));
    EXPECT_TRUE(hasClass(icon, "stop"));
    icon.setIconClass(0);
    EXPECT_FALSE(hasClass(icon, "stop"));
    EXPECT_EQ(icon.getIconClass(), ZRID(0));
    LayoutParams lp;
    lp.setWidth(16);
    lp.setHeight(12);
    icon.setLayoutParams(lp);
    const PreferredSize s = icon.getPreferredSize(SizeConstraints{});
    EXPECT_EQ(s.minWidth, s.prefWidth);
    EXPECT_EQ(s.maxWidth, s.prefWidth);
    EXPECT_EQ(s.minHeight, s.prefHeight);
    EXPECT_EQ(s.maxHeight, s.prefHeight);
}

// A separator follows the layout it sits in, unless told to keep its own axis.
TEST_F(SmallWidgets, SeparatorClassFollowsTheEffectiveAxis) {
    auto* column = place(new ZRBoxLayout(LayoutAxis::Y), {0, 0, 100, 100});
    auto* row = place(new ZRBoxLayout(LayoutAxis::X), {100, 0, 100, 100});
    auto* line = new ZRSeparator();
    EXPECT_TRUE(hasClass(*line, "x"));
    column->addChildRelative(line, WidgetZRel::Before, nullptr);
    EXPECT_TRUE(hasClass(*line, "y"));
    EXPECT_FALSE(hasClass(*line, "x"));
    column->removeChild(line);
    row->addChildRelative(line, WidgetZRel::Before, nullptr);
    EXPECT_TRUE(hasClass(*line, "x"));
    EXPECT_FALSE(hasClass(*line, "y"));
    line->setUseParentAxis(false);
    line->setAxis(LayoutAxis::Y);
    EXPECT_TRUE(hasClass(*line, "y")) << "its own axis once it stops following";
    EXPECT_EQ(line->effectiveAxis(), LayoutAxis::Y);
}

// A mover drags its parent by the pointer's travel and keeps the grab point
// inside the parent's parent.
TEST_F(SmallWidgets, MoverDragsItsParentWithinTheGrandparent) {
    auto* window = place(new ZRWidget(), {50, 50, 100, 80});
    auto* mover = new ZRMover();
    mover->setRect(0, 0, 100, 20);
    window->addChildRelative(mover, WidgetZRel::Before, nullptr);
    frame();
    auto drag = [&](qk::Vec2T<int> from, qk::Vec2T<int> to) {
        io().invokeMouseButton(vp, from, MouseButton::Left, true, 0);
        frame();
        io().invokeMouseMove(vp, to, 0);
        frame();
        io().invokeMouseButton(vp, to, MouseButton::Left, false, 0);
        frame();
    };
    const qk::RectT<int> start = window->getRect();
    drag({60, 60}, {70, 60});
    EXPECT_EQ(window->getRect().x, start.x + 10);
    EXPECT_EQ(window->getRect().y, start.y);
    EXPECT_EQ(window->getRect().w, start.w) << "the size stays";
    drag({70, 60}, {-500, -500});
    EXPECT_EQ(window->getRect().x, -10) << "the grab point, 10 px in, stops at the parent's edge";
    EXPECT_EQ(window->getRect().y, -10);

    mover->setMovingEnabled(false);
    const qk::RectT<int> before = window->getRect();
    drag({5, 5}, {40, 40});
    EXPECT_EQ(window->getRect(), before);
}

TEST_F(SmallWidgets, StackLaysEveryChildOverItsArea) {
    auto* stack = place(new ZRStack(), {0, 0, 10, 10});
    const PreferredSize empty = stack->getPreferredSize(SizeConstraints{});
    EXPECT_EQ(empty.prefWidth, stack->dimConv().scaleInt(50));
    EXPECT_EQ(empty.prefHeight, stack->dimConv().scaleInt(50));
    auto* a = new ZRWidget();
    auto* b = new ZRWidget();
    stack->addChildRelative(a, WidgetZRel::Before, nullptr);
    stack->addChildRelative(b, WidgetZRel::Before, nullptr);
    stack->setPadding(qk::EdgeInset(2, 3, 4, 5));
    stack->setRect(0, 0, 120, 90);
    EXPECT_EQ(a->getRect(), stack->getPaddingRect());
    EXPECT_EQ(b->getRect(), stack->getPaddingRect());
    EXPECT_EQ(stack->getEditorHintsForChild(a), 1u);
}

TEST_F(SmallWidgets, ResourcesMakeThemByName) {
    registerDefaultWidgets();
    for (const char* name : {"ZRIcon", "ZRSeparator", "ZRBox", "ZRMover", "ZRStack", "ZRImageWidget"})
        EXPECT_TRUE(WidgetRegistry::instance().isRegistered(name)) << name;
}

} // namespace
} // namespace zr::test
