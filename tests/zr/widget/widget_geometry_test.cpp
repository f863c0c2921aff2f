/*
 * Exercises the geometry of a widget: rectangles, gravity, padding, preferred sizes and their
 * cache, CSS boxes, design units, visibility and paint marks. The tests build small trees of
 * LogWidget, change one property and read back rectangles, flags, the measurement count or the log
 * of hooks. Flags and pending layout levels stay set until cleared, so they are reset right before
 * the step under test. The top widget of a tree lives on the stack, while its children come from
 * new and go to their parent. The last test needs no widget context and checks plain records.
 */
#include "widget_fixture.h"
#include "zr/styling/css/computed_style.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class WidgetGeometryTest : public WidgetFixture {
protected:
    // Gravity and rectangle are set before the widget is attached, so later changes of its
    // rectangle come from the parent. Before with a null reference appends, which keeps children
    // in call order. The tree takes over the widget; the caller only borrows the pointer.
    static LogWidget* addChild(ZRWidget& parent, const char* name, qk::RectT<int> r, Gravity g,
                               Log* log = nullptr) {
        auto* w = new LogWidget(name, log);
        w->setGravity(g);
        w->setRect(r);
        parent.addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }
};

TEST_F(WidgetGeometryTest, FreshWidgetDefaults) {
    LogWidget w("w");
    EXPECT_FALSE(w.getFlag(wflag::kPrefSizeValid));
    EXPECT_EQ(w.getVisibility(), Visibility::Visible);
    EXPECT_EQ(w.getGravity(), Gravity::Default);
    EXPECT_EQ(w.getOpacity(), 1.0f);
    EXPECT_TRUE(w.getRect().isZero());
    EXPECT_EQ(w.getParent(), nullptr);
    EXPECT_EQ(w.getChildCount(), 0);
    // The fields are minimum, preferred and maximum width, the same for height, then the
    // dependency. 10000 is the open maximum of a widget without content.
    EXPECT_EQ(w.getPreferredSize({}), (PreferredSize{0, 0, 10000, 0, 0, 10000, 0}));
    EXPECT_EQ(w.getLayoutParams(), nullptr);
    EXPECT_EQ(w.getRenderTransform(), nullptr);
    EXPECT_TRUE(w.getFlag(wflag::kCssDirty));
    EXPECT_EQ(w.getStateRaw(), WidgetState::None);
    EXPECT_EQ(w.getMouseCursor(), 0);
    // Inheriting with no parent has to end at 0 as well.
    w.setInheritMouseCursor(true);
    EXPECT_EQ(w.getMouseCursor(), 0);
}

TEST_F(WidgetGeometryTest, SetRectCallsOnlyTheHooksForWhatChanged) {
    Log log;
    LogWidget w("w", &log);
    w.setRect(0, 0, 10, 10);
    log.clear();
    // Cleared by hand, because the first setRect() may have set it; otherwise the check for a
    // silent repeat would mean nothing.
    w.setFlag(wflag::kNeedsPaint, false);
    w.setRect(0, 0, 10, 10);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(w.getFlag(wflag::kNeedsPaint));
    w.setRect(5, 0, 10, 10);
    EXPECT_EQ(log, (Log{"w.onMoved"}));
    log.clear();
    w.setRect(5, 0, 11, 10);
    EXPECT_EQ(log, (Log{"w.onResized"}));
    log.clear();
    // Position and size change together here, and the log fixes the order: onResized comes before
    // onMoved.
    w.setRect(1, 1, 1, 1);
    EXPECT_EQ(log, (Log{"w.onResized", "w.onMoved"}));
    EXPECT_TRUE(w.getFlag(wflag::kNeedsPaint));
}

TEST_F(WidgetGeometryTest, ChildrenFollowTheirGravityWhenTheParentGrows) {
    LogWidget p("p");
    p.setGravity(Gravity::None);
    p.setRect(0, 0, 100, 100);
    // The parent grows by 50 in width and 30 in height. Right therefore moves x from 10 to 60,
    // Bottom moves y from 10 to 40, LeftRight stretches the width from 20 to 70, and All stretches
    // to 70 by 50. Default and None leave the child where it was.
    struct Case {
        Gravity g;
        qk::RectT<int> after;
    } cases[] = {
        {Gravity::Default, {10, 10, 20, 20}},   {Gravity::Right, {60, 10, 20, 20}},
        {Gravity::LeftRight, {10, 10, 70, 20}}, {Gravity::Bottom, {10, 40, 20, 20}},
        {Gravity::All, {10, 10, 70, 50}},       {Gravity::None, {10, 10, 20, 20}},
    };
    std::vector<LogWidget*> kids;
    // Gravity acts on a change of the parent's size, so the children have to be in place before
    // the parent grows.
    for (const Case& c : cases)
        kids.push_back(addChild(p, "c", {10, 10, 20, 20}, c.g));
    p.setRect(0, 0, 150, 130);
    for (size_t i = 0; i < kids.size(); ++i)
        EXPECT_EQ(kids[i]->getRect(), cases[i].after) << "case " << i;
}

TEST_F(WidgetGeometryTest, GravityRectRoundTripsForEveryGravity) {
    LogWidget p("p");
    p.setRect(0, 0, 200, 100);
    // 0 to 15 covers each combination of the four gravity bits.
    for (int g = 0; g < 16; ++g) {
        LogWidget* c = addChild(p, "c", {13, 7, 40, 30}, Gravity(g));
        const GravityRect gr = c->getGravityRect();
        // Spoils the rectangle, so that the original values can come back only through the gravity
        // rect.
        c->setRect(0, 0, 1, 1);
        c->setRectFromGravityRect(gr);
        EXPECT_EQ(c->getRect(), qk::RectT<int>(13, 7, 40, 30)) << "gravity " << g;
    }
    p.deleteAllChildren();
}

TEST_F(WidgetGeometryTest, PaddingMovesChildrenAndAlwaysSetsOverride) {
    LogWidget p("p");
    p.setRect(0, 0, 100, 100);
    LogWidget* all = addChild(p, "a", {0, 0, 100, 100}, Gravity::All);
    LogWidget* br = addChild(p, "b", {80, 80, 20, 20}, Gravity(int(Gravity::Right) | int(Gravity::Bottom)));
    // The insets are left 5, top 6, right 7, bottom 8, which leaves 100 - 5 - 7 = 88 by 100 - 6 -
    // 8 = 86. The stretched child fills that area. The bottom-right child moves by the right and
    // bottom insets, from 80, 80 to 73, 72.
    p.setPadding({5, 6, 7, 8});
    EXPECT_EQ(p.getPaddingRect(), qk::RectT<int>(5, 6, 88, 86));
    EXPECT_EQ(all->getRect(), qk::RectT<int>(5, 6, 88, 86));
    EXPECT_EQ(br->getRect(), qk::RectT<int>(73, 72, 20, 20));
    // Internal padding changes are silent.
    p.setPadding({0, 0, 0, 0}, InvokeInfo::Internal);
    EXPECT_EQ(all->getRect(), qk::RectT<int>(5, 6, 88, 86));
    LogWidget q("q");
    // Setting even an empty padding marks it as overridden. Taking the override away later also
    // drops the 1, 1, 1, 1 set in between.
    q.setPadding({});
    EXPECT_TRUE(q.getFlag(wflag::kOverridePadding));
    q.setPadding({1, 1, 1, 1});
    q.setOverridePadding(false);
    EXPECT_EQ(q.getPadding(), qk::EdgeInset());
}

TEST_F(WidgetGeometryTest, PreferredSizeIsCachedUntilTheRightInvalidation) {
    LogWidget root("root");
    auto* w = new LogWidget("w");
    root.addChildRelative(w, WidgetZRel::Before, nullptr);
    w->hasContentSize = true;
    w->contentSize = {10, 20, 30, 10, 20, 30, 0};
    const SizeConstraints c{100, 100};
    // measures goes up with each content measurement, so an unchanged count means the answer came
    // from the cache.
    w->getPreferredSize(c);
    w->getPreferredSize(c);
    EXPECT_EQ(w->measures, 1);
    w->getPreferredSize({200, 300});
    EXPECT_EQ(w->measures, 1) << "a size that depends on nothing ignores the constraints";
    w->invalidateLayout(1);
    w->getPreferredSize(c);
    EXPECT_EQ(w->measures, 1) << "level 1 keeps the widget's own size";
    w->invalidateLayout(2);
    w->getPreferredSize(c);
    EXPECT_EQ(w->measures, 2);

    // Dependencies decide which constraint changes measure again.
    struct Case {
        // Works as bits: 1 reacts to the second constraint, 2 to the first, 3 to both. Starting
        // from {100, 100}, dependency 1 keeps its size at {150, 100} but measures again at {100,
        // 150}.
        uint32_t dependency;
        SizeConstraints next;
        bool measures;
    } cases[] = {
        {1, {150, 100}, false}, {1, {100, 150}, true}, {2, {150, 100}, true},
        {2, {100, 150}, false}, {3, {100, 150}, true}, {3, {100, 100}, false},
    };
    for (const Case& k : cases) {
        w->contentSize.dependency = k.dependency;
        // A new dependency counts only once a measurement has returned it. Level 2 drops the old
        // size, and the next call fills the cache for c.
        w->invalidateLayout(2);
        w->getPreferredSize(c);
        const int before = w->measures;
        w->getPreferredSize(k.next);
        EXPECT_EQ(w->measures - before, k.measures ? 1 : 0) << "dependency " << k.dependency;
    }

    // A level 2 change of a child leaves the ancestors' sizes cached; level 3 does not.
    root.hasContentSize = false;
    root.getPreferredSize(c);
    const int rootMeasures = root.measures;
    // Drops what earlier steps left pending, so the level read below comes from this invalidation.
    root.clearPendingLayoutLevel();
    w->invalidateLayout(2);
    root.getPreferredSize(c);
    EXPECT_EQ(root.measures, rootMeasures);
    // The child's level 2 arrives at the parent as 1, which keeps the parent's cached size. Level
    // 3 arrives as 3 and costs one more measurement.
    EXPECT_EQ(root.getPendingLayoutLevel(), 1);
    w->invalidateLayout(3);
    root.getPreferredSize(c);
    EXPECT_EQ(root.measures, rootMeasures + 1);
    EXPECT_EQ(root.getPendingLayoutLevel(), 3);
}

TEST_F(WidgetGeometryTest, LayoutParamsOverrideAndNormaliseTheMeasurement) {
    LogWidget w("w");
    w.hasContentSize = true;
    w.contentSize = {10, 20, 30, 10, 20, 30, 0};
    LayoutParams lp;
    // The bounds contradict each other on purpose. The minimum wins and lifts both preferred and
    // maximum width to 100. For the height only the preferred value is set: 40 pushes the measured
    // maximum up from 30, and the minimum stays at 10.
    lp.minWidth = 100;
    lp.maxWidth = 50;
    lp.prefHeight = 40;
    w.setLayoutParams(lp);
    const PreferredSize ps = w.getPreferredSize({});
    EXPECT_EQ(ps.minWidth, 100);
    EXPECT_EQ(ps.prefWidth, 100);
    EXPECT_EQ(ps.maxWidth, 100);
    EXPECT_EQ(ps.prefHeight, 40);
    EXPECT_EQ(ps.maxHeight, 40);
    EXPECT_EQ(ps.minHeight, 10);
    // The size computed with the parameters must not survive in the cache: the measured 20 has to
    // come back.
    w.clearLayoutParams();
    EXPECT_EQ(w.getLayoutParams(), nullptr);
    EXPECT_EQ(w.getPreferredSize({}).prefWidth, 20);

    // Out of flow: all zeros whatever the children and parameters say.
    w.setLayoutParams(lp);
    w.setStateFlag(sflag::kOutOfFlow, true);
    EXPECT_EQ(w.getPreferredSize({}), (PreferredSize{0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(WidgetGeometryTest, ContentSizeCountsInvisibleButNotGoneChildren) {
    LogWidget p("p");
    p.setGravity(Gravity::Default);
    // Gives each child a fixed size whose maximum is twice its minimum, so the sums below show
    // which child counted.
    auto make = [&](int w, int h, Visibility v) {
        auto* c = new LogWidget("c");
        c->hasContentSize = true;
        c->contentSize = {w, w, w * 2, h, h, h * 2, 0};
        c->setVisibility(v);
        p.addChildRelative(c, WidgetZRel::Before, nullptr);
    };
    make(10, 10, Visibility::Visible);
    make(30, 5, Visibility::Invisible);
    make(99, 99, Visibility::Gone);
    // Left and right add 1 + 3 = 4, top and bottom 2 + 4 = 6. The widest child that counts is 30,
    // giving 34, and the tallest is 10, giving 16; the maximum width is 60 + 4 = 64. An axis takes
    // its largest child, not the sum.
    p.setPadding({1, 2, 3, 4});
    const PreferredSize ps = p.getPreferredSize({});
    EXPECT_EQ(ps.prefWidth, 34);
    EXPECT_EQ(ps.prefHeight, 16);
    EXPECT_EQ(ps.maxWidth, 64);
    // The change of gravity has to replace the cached 64. The padding of 4 is added to the open
    // maximum of 10000 too.
    p.setGravity(Gravity::All);
    EXPECT_EQ(p.getPreferredSize({}).maxWidth, 10004) << "a stretching axis keeps the open maximum";
}

TEST_F(WidgetGeometryTest, CssSizesApplyInPixels) {
    css::ComputedStyle style;
    style.width = 50;
    style.maxHeight = 8;
    style.paddingLeft = 2;
    css::StyleTable table;
    // The table holds the address of a local style, so the style has to stay alive while the
    // widget uses the table.
    table.variants[0] = &style;
    LogWidget w("w");
    w.setStyleTable(&table);
    // A scale of 2 doubles the CSS lengths: left padding 2 becomes 4, maximum height 8 becomes 16,
    // and width 50 becomes 100, to which the padding adds 4.
    w.invokeUIScaleUpdate(2.0f, false);
    w.applyCSSPaddingFromStyle(&style);
    EXPECT_EQ(w.getPadding().left, 4);
    const PreferredSize ps = w.getPreferredSize({});
    EXPECT_EQ(ps.prefWidth, 104);
    EXPECT_EQ(ps.maxHeight, 16);
    // A stale table gives no style.
    table.version = 1;
    EXPECT_EQ(w.cssCurrentStyle(), nullptr);
    // The table lives on the stack, so the widget lets go of it before the scope ends.
    w.setStyleTable(nullptr);
}

TEST_F(WidgetGeometryTest, MarginsAndBordersOutsideTheRectangle) {
    css::ComputedStyle style;
    style.marginLeft = 1, style.marginTop = 2, style.marginRight = 3, style.marginBottom = -4;
    style.borderLeft = style.borderTop = style.borderRight = style.borderBottom = 1.5f;
    style.width = 20;
    style.boxSizing = css::ComputedStyle::BoxSizing::BorderBox;
    css::StyleTable table;
    table.variants[0] = &style;
    LogWidget w("w");
    w.setStyleTable(&table);
    EXPECT_EQ(w.getOuterInset(), qk::EdgeInset()) << "inside the rectangle unless the bits say so";
    w.setStateFlag(sflag::kMarginOutside, true);
    w.setStateFlag(sflag::kBorderOutside, true);
    EXPECT_EQ(w.getMarginInset(), qk::EdgeInset(1, 2, 3, 0)) << "negative margins count as 0";
    EXPECT_EQ(w.getBorderWidthInset(), qk::EdgeInset(2, 2, 2, 2)) << "1.5 rounds away from zero";
    // Margin plus border on each side: 1 + 2, 2 + 2, 3 + 2 and 0 + 2.
    EXPECT_EQ(w.getOuterInset(), qk::EdgeInset(3, 4, 5, 2));
    // The widget loses 3 + 5 in width and 4 + 2 in height, which leaves 92 by 44. The border box
    // loses the margins only, so it is 96 by 48.
    w.setOuterRect({0, 0, 100, 50});
    EXPECT_EQ(w.getRect(), qk::RectT<int>(3, 4, 92, 44));
    EXPECT_EQ(w.getOuterRect(), qk::RectT<int>(0, 0, 100, 50));
    EXPECT_EQ(w.getBorderBoxRect(), qk::RectT<int>(1, 2, 96, 48));
    // The horizontal insets add up to 8, so an outer width of 4 would otherwise give -4.
    w.setOuterRect({0, 0, 4, 4});
    EXPECT_EQ(w.getRect().w, 0) << "clamped at zero";
    // Border-box width 20 minus the border, plus the outer inset once.
    const PreferredSize ps = w.getPreferredSize({});
    EXPECT_EQ(ps.prefWidth, 16 + 8);
    EXPECT_EQ(w.getPreferredSize({}).prefWidth, 24) << "a cache hit does not add the inset again";
    // The hit area grows by the border.
    w.setRect(10, 10, 10, 10);
    // The point is relative to the widget's own rectangle. The border reaches 2 to the left, so -2
    // still hits, while -3 lies in the margin, which takes no hits.
    EXPECT_EQ(w.getHitStatus({-2, 5}, false), HitStatus::Hit);
    EXPECT_EQ(w.getHitStatus({-3, 5}, false), HitStatus::None);
    w.setStyleTable(nullptr);
}

TEST_F(WidgetGeometryTest, GoneWidgetsKeepTheirInvalidationToThemselves) {
    LogWidget p("p");
    auto* c = new LogWidget("c");
    p.addChildRelative(c, WidgetZRel::Before, nullptr);
    p.clearPendingLayoutLevel();
    c->setVisibility(Visibility::Invisible);
    EXPECT_EQ(p.getPendingLayoutLevel(), 0) << "invisible still takes space";
    c->setVisibility(Visibility::Gone);
    // Becoming Gone gives up space, so this change itself must reach the parent. Only what happens
    // to the widget afterwards stays with it.
    EXPECT_EQ(p.getPendingLayoutLevel(), 3);
    p.clearPendingLayoutLevel();
    c->invalidateLayout(3);
    EXPECT_EQ(p.getPendingLayoutLevel(), 0);
    EXPECT_EQ(c->getPendingLayoutLevel(), 3);
}

TEST_F(WidgetGeometryTest, DesignUnitsFollowTheScale) {
    LogWidget w("w");
    w.invokeUIScaleUpdate(2.0f, false);
    // With a scale of 2, position 10 is stored as 20 and size {5, 7} as 10 by 14. The getters
    // divide back to design units.
    w.setPositionDip({10, 10});
    w.setSizeDip({5, 7});
    EXPECT_EQ(w.getRect(), qk::RectT<int>(20, 20, 10, 14));
    EXPECT_EQ(w.getPositionDip(), (qk::Vec2T<int>{10, 10}));
    EXPECT_EQ(w.getSizeDip(), (qk::Vec2T<int>{5, 7}));
}

TEST_F(WidgetGeometryTest, VisibilityOpacityAndCombinedTests) {
    Log log;
    LogWidget p("p", &log);
    auto* c = new LogWidget("c", &log);
    p.addChildRelative(c, WidgetZRel::Before, nullptr);
    log.clear();
    c->setVisibility(Visibility::Gone);
    // The widget's own hook runs before the parent's. The 0 is the old visibility, Visible.
    EXPECT_EQ(log, (Log{"c.onVisibilityChanged", "p.onChildVisibilityChanged(c,0)"}));

    LogWidget hidden("h");
    hidden.setRect(0, 0, 10, 10);
    hidden.setVisibility(Visibility::Invisible);
    hidden.setFlag(wflag::kNeedsPaint, false);
    hidden.invalidate();
    EXPECT_FALSE(hidden.getFlag(wflag::kNeedsPaint));
    // With an empty rectangle the same invisible widget does take the mark, so only hidden widgets
    // with an area are skipped. The flag is cleared once more because setRect() may have touched
    // it.
    hidden.setRect(0, 0, 0, 0);
    hidden.setFlag(wflag::kNeedsPaint, false);
    hidden.invalidate();
    EXPECT_TRUE(hidden.getFlag(wflag::kNeedsPaint));

    LogWidget o("o");
    // Opacity is clamped to the range 0 to 1.
    o.setOpacity(1.7f);
    EXPECT_EQ(o.getOpacity(), 1.0f);
    o.setOpacity(-2);
    EXPECT_EQ(o.getOpacity(), 0.0f);
    // At full opacity the group flag changes nothing on screen, so it is stored without a paint
    // mark.
    o.setOpacity(1.0f);
    o.setFlag(wflag::kNeedsPaint, false);
    o.setGroupOpacity(true);
    EXPECT_TRUE(o.getFlag(wflag::kGroupOpacity));
    EXPECT_FALSE(o.getFlag(wflag::kNeedsPaint));

    // c was left Gone above and has to be visible again, since the combined tests look at the
    // widget as well as its ancestors.
    c->setVisibility(Visibility::Visible);
    p.setState(WidgetState::Disabled, true);
    EXPECT_FALSE(c->isEnabledCombined());
    p.setState(WidgetState::Disabled, false);
    EXPECT_TRUE(c->isEnabledCombined());
    EXPECT_TRUE(c->isInteractableCombined());
    // A dying parent stops interaction in its subtree but does not hide it.
    p.setFlag(wflag::kDying, true);
    EXPECT_FALSE(c->isInteractableCombined());
    EXPECT_TRUE(c->isVisibleCombined());
    p.setFlag(wflag::kDying, false);

    RenderTransform t;
    c->setFlag(wflag::kNeedsPaint, false);
    p.clearPendingLayoutLevel();
    // A transform asks for a repaint but not for layout, so the parent's level stays 0.
    c->setRenderTransform(t);
    c->setRenderTransform(t);
    EXPECT_TRUE(c->getFlag(wflag::kNeedsPaint));
    EXPECT_EQ(p.getPendingLayoutLevel(), 0);
}

TEST_F(WidgetGeometryTest, PaintMarksClimbUntilAnAncestorAlreadyKnows) {
    LogWidget root("root");
    auto* mid = new LogWidget("mid");
    auto* leaf = new LogWidget("leaf");
    root.addChildRelative(mid, WidgetZRel::Before, nullptr);
    mid->addChildRelative(leaf, WidgetZRel::Before, nullptr);
    for (ZRWidget* w :
         {static_cast<ZRWidget*>(&root), static_cast<ZRWidget*>(mid), static_cast<ZRWidget*>(leaf)}) {
        w->setFlag(wflag::kNeedsPaint, false);
        w->setFlag(wflag::kChildNeedsPaint, false);
    }
    // root already carries the child mark, so the climb from leaf has to mark mid and may end
    // here. Ancestors get the child mark only, not kNeedsPaint.
    root.setFlag(wflag::kChildNeedsPaint, true);
    leaf->invalidate();
    EXPECT_TRUE(leaf->getFlag(wflag::kNeedsPaint));
    EXPECT_TRUE(mid->getFlag(wflag::kChildNeedsPaint));
    EXPECT_FALSE(root.getFlag(wflag::kNeedsPaint));
    // Inside its own processing pass a widget keeps the news to itself.
    mid->setFlag(wflag::kChildNeedsPaint, false);
    leaf->setFlag(wflag::kInProcess, true);
    leaf->invalidate();
    EXPECT_FALSE(mid->getFlag(wflag::kChildNeedsPaint));
    // A hidden ancestor with an area stops the climb.
    leaf->setFlag(wflag::kInProcess, false);
    mid->setRect(0, 0, 5, 5);
    mid->setVisibility(Visibility::Invisible);
    // Was set to true earlier, so without this reset the check could not tell whether the climb
    // stopped.
    root.setFlag(wflag::kChildNeedsPaint, false);
    leaf->invalidate();
    EXPECT_FALSE(root.getFlag(wflag::kChildNeedsPaint));
}

TEST(WidgetRecords, LayoutParamConversionAndConstraints) {
    qk::DimensionConverter conv{96, 192};
    LayoutParams lp;
    lp.minWidth = 10;
    lp.prefWidth = 0;
    lp.maxWidth = -3;
    // Going from 96 to 192 turns 10 into 20, while 0 and kUnset pass through unchanged. The
    // negative value is expected as -5, so below zero this is not a plain doubling.
    const LayoutParams px = layoutParamsDipToPx(lp, conv);
    EXPECT_EQ(px.minWidth, 20);
    EXPECT_EQ(px.prefWidth, 0);
    EXPECT_EQ(px.maxWidth, -5);
    EXPECT_EQ(px.minHeight, LayoutParams::kUnset);
    EXPECT_EQ(layoutParamsPxToDip(px, conv).minWidth, 10);

    constexpr int U = LayoutParams::kUnset;
    // The maximum caps the constraint and the minimum lifts it: 500 becomes 600 with bounds 600 to
    // 800, and 300 with a maximum of 300. An unset bound has no effect.
    struct Case {
        int constraint, min, max, expected;
    } cases[] = {{30000, U, U, 30000},
                 {500, 600, 800, 600},
                 {500, U, 300, 300},
                 {30000, U, 70, 70},
                 {500, 100, U, 500}};
    for (const Case& c : cases)
        EXPECT_EQ(SizeConstraints::constrainByLPMax(c.constraint, c.min, c.max), c.expected);

    // The slider is not linear in zoom: halfway between 1 and 4 is 2, the geometric mean, not 2.5.
    // A zoom of 8 is past the end and clamps to 1.
    ZoomInfo::Axis axis{1, 4, 1};
    EXPECT_DOUBLE_EQ(axis.sliderToZoom(0.5), 2.0);
    EXPECT_DOUBLE_EQ(axis.zoomToSlider(8), 1.0);
    EXPECT_DOUBLE_EQ(axis.wheelToSliderScale(), 0.5);
    EXPECT_FALSE(ZoomInfo().x.isZoomable());

    PaintProps a, b;
    // Equal properties and rectangles must hash alike. A different opacity, or a height of 11
    // instead of 10, must change the hash.
    EXPECT_EQ(a.makeHash({0, 0, 10, 10}, false), b.makeHash({0, 0, 10, 10}, false));
    b.opacity = 0.5f;
    EXPECT_NE(a.makeHash({0, 0, 10, 10}, false), b.makeHash({0, 0, 10, 10}, false));
    EXPECT_NE(a.makeHash({0, 0, 10, 10}, false), a.makeHash({0, 0, 10, 11}, false));
}

} // namespace
} // namespace zr::test
