/*
 * Checks how a box turns its settings and its children's size limits into child rectangles, and
 * what its queries, properties and styles report. Most tests share one path: configure a box, add
 * children with fixed content sizes, call validateLayout() and read the results back. That call
 * matters, since a resize by default only marks the box dirty and leaves the child rectangles as
 * they were. The style test goes through a sheet and settle() instead.
 */
#include "support/property_table.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/styling/css/computed_style.h"
#include "zr/widget/styled_frame_fixture.h"
#include "zr/widget/widget_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

using test::LogWidget;
using Rect = qk::RectT<int>;

// Size limits and gravity of one child. With a box's default settings, gravity 15 lets the child
// grow along the axis and stretch across it, while 0 keeps its preferred size if there is room.
struct ChildSpec {
    int minW, prefW, maxW;
    int minH, prefH, maxH;
    int gravity;
};

class BoxLayoutTest : public test::WidgetFixture {
protected:
    // Adds at the end, so the order of the calls is the order of the siblings.
    static LogWidget* addChild(ZRBoxLayout& box, const ChildSpec& s) {
        auto* child = new LogWidget("child");
        child->hasContentSize = true;
        child->contentSize = {s.minW, s.prefW, s.maxW, s.minH, s.prefH, s.maxH, 0};
        child->setGravity(Gravity(s.gravity));
        box.addChildRelative(child, WidgetZRel::After, box.getLastChild());
        return child;
    }
    // Goes by sibling order, not layout order, so a reversed box still lists its first child
    // first. Gone children are included.
    static std::vector<Rect> rects(const ZRBoxLayout& box) {
        std::vector<Rect> out;
        for (ZRWidget* c = box.getFirstChild(); c != nullptr; c = c->getNextSibling()) out.push_back(c->getRect());
        return out;
    }
};

TEST_F(BoxLayoutTest, NewBoxGrowsBothSidedChildrenAndCentresOthers) {
    ZRBoxLayout box;
    EXPECT_EQ(box.getMainAxisDistribution(), LayoutDistribution::Gravity);
    EXPECT_EQ(box.getCrossAxisSize(), CrossAxisSize::Gravity);
    EXPECT_EQ(box.getCrossAxisAlign(), CrossAxisAlign::Center);
    EXPECT_EQ(box.getMainAxisAlign(), MainAxisAlign::Start);
    EXPECT_EQ(box.getLayoutOverflow(), LayoutOverflow::Scroll);
    EXPECT_TRUE(box.getPaintSpaces());
    EXPECT_EQ(box.getSpacing(), ZRBoxLayout::kUnset);
    EXPECT_EQ(box.getCalculatedSpacing(), 5); // the default spacing at scale 1
    EXPECT_TRUE(box.getCSSNode().hasClass(makeZRID("axis-x")));
    EXPECT_EQ(box.getGravity(), Gravity(15));

    // 105 less the spacing of 5 leaves 100. The children prefer 20 + 30, so the spare 50 makes the
    // first one 70 wide; the second starts at 70 + 5 = 75 and is centred across at (40 - 10) / 2 =
    // 15.
    box.setRect(0, 0, 105, 40);
    addChild(box, {0, 20, 10000, 0, 10, 10000, 15});
    addChild(box, {0, 30, 10000, 0, 10, 10000, 0});
    box.validateLayout();
    EXPECT_EQ(rects(box), (std::vector<Rect>{{0, 0, 70, 40}, {75, 15, 30, 10}}));
}

struct BoxCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*configure)(ZRBoxLayout&);
    Rect boxRect;
    std::vector<ChildSpec> children;
    std::vector<Rect> expected;
    int overflowRange;
};

TEST_F(BoxLayoutTest, SettingsToChildRectangles) {
    // With gravity 0 neither grows, but both can shrink to a minimum width of 10 when the box is
    // too narrow.
    const ChildSpec a{10, 20, 10000, 5, 10, 30, 0}, b{10, 30, 10000, 5, 20, 30, 0};
    const ChildSpec grow{0, 20, 10000, 0, 20, 10000, 15};
    // Padding: 60 - 3 - 5 leaves 52; less the spacing 1 and a's 20, grow gets 31, and a starts at
    // 3 + 31 + 1 = 35. Overflow: the minimums need 10 + 10 in a box of 15, so the range is 5. Zero
    // size: a still takes its minimum of 10 along the axis, while its height falls to 0 despite a
    // minimum of 5.
    const BoxCase cases[] = {
        {"vertical with spacing", [](ZRBoxLayout& box) { box.setAxis(LayoutAxis::Y); box.setSpacing(4); },
         {0, 0, 50, 100}, {a, b}, {{15, 0, 20, 10}, {10, 14, 30, 20}}, 0},
        {"reversed order", [](ZRBoxLayout& box) { box.setReverseLayoutOrder(true); box.setSpacing(0); },
         {0, 0, 100, 40}, {a, b}, {{30, 15, 20, 10}, {0, 10, 30, 20}}, 0},
        {"padding offsets the run", [](ZRBoxLayout& box) { box.setPadding({3, 2, 5, 4}); box.setSpacing(1); },
         {0, 0, 60, 26}, {grow, a}, {{3, 2, 31, 20}, {35, 7, 20, 10}}, 0},
        {"end aligned, start across", [](ZRBoxLayout& box) {
             // The children take 50 of 100 and the free 50 goes in front, so a starts at 50 and b
             // at 70.
             box.setSpacing(0);
             box.setMainAxisAlign(MainAxisAlign::End);
             box.setCrossAxisAlign(CrossAxisAlign::Start);
         },
         {0, 0, 100, 40}, {a, b}, {{50, 0, 20, 10}, {70, 0, 30, 20}}, 0},
        {"overflow shrinks to min and scrolls", [](ZRBoxLayout& box) { box.setSpacing(0); },
         {0, 0, 15, 40}, {a, b}, {{0, 15, 10, 10}, {10, 10, 10, 20}}, 5},
        {"squeeze fits below min", [](ZRBoxLayout& box) {
             // Minimums of 20 meet a room of 10: each child gets half its minimum, and as nothing
             // overflows the range is 0.
             box.setSpacing(0);
             box.setLayoutOverflow(LayoutOverflow::Squeeze);
         },
         {0, 0, 10, 40}, {a, b}, {{0, 15, 5, 10}, {5, 10, 5, 20}}, 0},
        {"zero size box", [](ZRBoxLayout& box) { box.setSpacing(0); },
         {0, 0, 0, 0}, {a, grow}, {{0, 0, 10, 0}, {10, 0, 0, 0}}, 10},
        {"equal available", [](ZRBoxLayout& box) {
             // 101 less two spacings of 2 leaves 97, a share of 32.33 each. In whole pixels that
             // is 32, 33 and 32, which still add up to 97. Across, the children take the available
             // 40 only up to their maximum of 30, hence y = 5.
             box.setSpacing(2);
             box.setMainAxisDistribution(LayoutDistribution::EqualAvailable);
             box.setCrossAxisSize(CrossAxisSize::Available);
         },
         {0, 0, 101, 40}, {a, b, a}, {{0, 5, 32, 30}, {34, 5, 33, 30}, {69, 5, 32, 30}}, 0},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZRBoxLayout box;
        c.configure(box);
        box.setRect(c.boxRect);
        for (const ChildSpec& s : c.children) addChild(box, s);
        box.validateLayout();
        EXPECT_EQ(rects(box), c.expected);
        EXPECT_EQ(box.getOverflowRange(), c.overflowRange);
        EXPECT_FALSE(box.isLayoutDirty());
    }
}

TEST_F(BoxLayoutTest, OverflowModesKeepTheirScrollPosition) {
    ZRBoxLayout box;
    box.setSpacing(0);
    box.setRect(0, 0, 100, 20);
    LogWidget* child = addChild(box, {200, 200, 200, 10, 10, 10, 0});
    box.setLayoutOverflow(LayoutOverflow::ScrollEnd);
    box.validateLayout();
    EXPECT_EQ(box.getOverflowRange(), 100);
    box.setOverflowScroll(100, true);
    EXPECT_EQ(box.getChildTranslation(), qk::Vec2T<int>(-100, 0));

    // Content that grows keeps its distance from the end.
    child->contentSize = {250, 250, 250, 10, 10, 10, 0};
    // The size was written straight into the child, so the layout has to be marked for measuring
    // again.
    child->invalidateLayout(3);
    box.validateLayout();
    EXPECT_EQ(box.getOverflowRange(), 150);
    // The box stood at the end of the old range, 100 of 100, and so moves to 150 of 150.
    EXPECT_EQ(box.getOverflowScroll(), 150);
    const ScrollInfo scroll = box.getScrollInfo();
    EXPECT_EQ(scroll.x.min, 0);
    EXPECT_EQ(scroll.x.max, 150);
    EXPECT_EQ(scroll.x.position, 150);
    EXPECT_FALSE(scroll.y.isScrollable());

    // Clipping at the end shows the last 100 of 250 and leaves nothing to scroll: minimum, maximum
    // and position are all 150.
    box.setLayoutOverflow(LayoutOverflow::ClipEnd);
    box.validateLayout();
    EXPECT_EQ(box.getChildTranslation(), qk::Vec2T<int>(-150, 0));
    const ScrollInfo pinned = box.getScrollInfo(); // pinned at the end
    EXPECT_EQ(pinned.x.min, 150);
    EXPECT_EQ(pinned.x.max, 150);
    EXPECT_EQ(pinned.x.position, 150);

    // Clipping at the start resets the stored position as well as the translation.
    box.setLayoutOverflow(LayoutOverflow::Clip);
    box.validateLayout();
    EXPECT_EQ(box.getOverflowScroll(), 0);
    EXPECT_EQ(box.getChildTranslation(), qk::Vec2T<int>(0, 0));

    // A clamped scroll never leaves 0..range; an unclamped one may overscroll.
    box.setLayoutOverflow(LayoutOverflow::Scroll);
    box.validateLayout();
    box.setOverflowScroll(500, true);
    EXPECT_EQ(box.getOverflowScroll(), 150);
    box.setOverflowScroll(-20, true);
    EXPECT_EQ(box.getOverflowScroll(), 0);
    box.scrollTo({-20, 0}, false);
    EXPECT_EQ(box.getOverflowScroll(), -20);
}

TEST_F(BoxLayoutTest, InvalidationMarksAndResizing) {
    ZRBoxLayout box;
    box.setRect(0, 0, 100, 20);
    LogWidget* child = addChild(box, {0, 20, 10000, 0, 10, 10000, 15});
    box.validateLayout();
    ASSERT_FALSE(box.isLayoutDirty());

    box.setSpacing(ZRBoxLayout::kUnset); // not explicit: nothing changes
    EXPECT_FALSE(box.isLayoutDirty());
    // Center is already set, and setting the same value again marks nothing.
    box.setCrossAxisAlign(CrossAxisAlign::Center);
    EXPECT_FALSE(box.isLayoutDirty());
    // This value does change, but the child rectangles don't depend on it.
    box.setPaintSpaces(false);
    EXPECT_FALSE(box.isLayoutDirty());
    box.setCrossAxisSize(CrossAxisSize::Preferred);
    EXPECT_TRUE(box.isLayoutDirty());
    // Clears the mark, so that the check after the resize sees only the effect of setRect().
    box.validateLayout();

    // A resize only marks the box; the child moves at the next pass.
    box.setRect(0, 0, 200, 20);
    EXPECT_TRUE(box.isLayoutDirty());
    EXPECT_EQ(child->getRect().w, 100);
    box.validateLayout();
    EXPECT_EQ(child->getRect().w, 200);

    // With this on, setRect() brings the layout up to date itself: no mark remains and the child
    // has its new width at once.
    box.setValidateOnResize(true);
    box.setRect(0, 0, 150, 20);
    EXPECT_FALSE(box.isLayoutDirty());
    EXPECT_EQ(child->getRect().w, 150);
}

TEST_F(BoxLayoutTest, PreferredContentSize) {
    struct Case {
        const char* name;
        void (*configure)(ZRBoxLayout&);
        PreferredSize expected;
    };
    // Along the axis, sizes and the spacing of 4 add up: 10 + 10 + 4 = 24, 20 + 30 + 4 = 54, 100 +
    // 10000 + 4 = 10104. Across it the largest child counts, and here the maximum comes to the
    // largest preferred size, 20, rather than the children's 30.
    const Case cases[] = {
        {"horizontal sums along x", [](ZRBoxLayout&) {}, {24, 54, 10104, 5, 20, 20, 0}},
        {"vertical sums along y", [](ZRBoxLayout& box) { box.setAxis(LayoutAxis::Y); }, {10, 30, 30, 14, 34, 64, 0}},
        {"unrestricted maxima", [](ZRBoxLayout& box) {
             // Each flag replaces the maximum of its own axis by 10000; minimum and preferred
             // sizes stay.
             box.setIgnoreMaxMain(true);
             box.setIgnoreMaxCross(true);
         },
         {24, 54, 10000, 5, 20, 10000, 0}},
        {"squeeze has no minimum", [](ZRBoxLayout& box) { box.setLayoutOverflow(LayoutOverflow::Squeeze); },
         {0, 54, 10104, 5, 20, 20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZRBoxLayout box;
        box.setSpacing(4);
        addChild(box, {10, 20, 100, 5, 10, 30, 0});
        addChild(box, {10, 30, 10000, 5, 20, 30, 0});
        c.configure(box);
        EXPECT_EQ(box.onCalculatePreferredContentSize({}), c.expected);
    }
}

TEST_F(BoxLayoutTest, GapDragValuesFollowTheMode) {
    ZRBoxLayout box;
    LogWidget* a = addChild(box, {0, 20, 10000, 0, 10, 10000, 0});
    LogWidget* b = addChild(box, {0, 20, 10000, 0, 10, 10000, 0});
    EXPECT_EQ(box.getGapDragScale(a), 0.0);

    box.setGapDragMode(LayoutGapDrag::Adaptive);
    EXPECT_TRUE(box.getCSSNode().hasClass(makeZRID("gap-drag")));
    // Turning the mode on gives the children already in the box a scale of 1.0, and one added
    // later starts with it too.
    EXPECT_EQ(box.getGapDragScale(a), 1.0);
    EXPECT_EQ(box.getGapDragScale(b), 1.0);
    LogWidget* c = addChild(box, {0, 20, 10000, 0, 10, 10000, 0});
    EXPECT_EQ(box.getGapDragScale(c), 1.0);

    box.setGapDragScale(b, 1.5);
    auto* replacement = new LogWidget("replacement");
    // The replacement takes over b's scale of 1.5. b is then no longer a child of the box, so the
    // test deletes it.
    box.replaceChild(replacement, b);
    delete b;
    EXPECT_EQ(box.getGapDragScale(replacement), 1.5);

    box.setGapDragMode(LayoutGapDrag::Fixed);
    EXPECT_TRUE(box.getCSSNode().hasClass(makeZRID("gap-drag")));
    // Changing from one drag mode to the other starts over: a's 1.0 from Adaptive is gone, while
    // the class stays.
    EXPECT_EQ(box.getGapDragScale(a), 0.0);
    box.setGapDragMode(LayoutGapDrag::Off);
    EXPECT_FALSE(box.getCSSNode().hasClass(makeZRID("gap-drag")));
}

// Spacing given in design units is laid out at the UI scale, like the
// children's own sizes and the default spacing.
TEST_F(BoxLayoutTest, ExplicitSpacingFollowsTheUiScale) {
    ZRBoxLayout box;
    box.setSpacing(10);
    box.setRect(0, 0, 200, 20);
    LogWidget* a = addChild(box, {0, 20, 20, 0, 10, 10000, 0});
    LogWidget* b = addChild(box, {0, 20, 20, 0, 10, 10000, 0});
    box.setMainAxisAlign(MainAxisAlign::Start);
    box.validateLayout();
    EXPECT_EQ(box.getCalculatedSpacing(), 10);
    EXPECT_EQ(b->getRect().x, a->getRect().x + a->getRect().w + 10);

    box.invokeUIScaleUpdate(2.0f, false);
    box.invalidateLayout(3);
    box.validateLayout();
    // The setting stays in design units; only the calculated value doubles, 10 * 2 = 20.
    EXPECT_EQ(box.getSpacing(), 10);
    EXPECT_EQ(box.getCalculatedSpacing(), 20);
    // Measured from a's actual right edge, so the check doesn't depend on how wide a is at the new
    // scale.
    EXPECT_EQ(b->getRect().x, a->getRect().x + a->getRect().w + 20);
}

TEST_F(BoxLayoutTest, ChildQueriesAlongTheMainAxis) {
    ZRBoxLayout box;
    box.setSpacing(10);
    box.setRect(0, 0, 200, 20);
    LogWidget* a = addChild(box, {0, 20, 10000, 0, 10, 10000, 0});
    LogWidget* gone = addChild(box, {0, 20, 10000, 0, 10, 10000, 0});
    LogWidget* b = addChild(box, {0, 20, 10000, 0, 10, 10000, 0});
    LogWidget* c = addChild(box, {0, 20, 10000, 0, 10, 10000, 0});
    gone->setVisibility(Visibility::Gone);
    box.validateLayout(); // a 0..20, b 30..50, c 60..80

    EXPECT_EQ(box.getFirstNonCollapsedWidget(), a);
    EXPECT_EQ(box.getNextNonCollapsedWidget(a), b);
    EXPECT_EQ(box.getPrevNonCollapsedWidget(b), a);
    // The queries follow the new order c, b, a at once, without a layout pass, and still skip the
    // gone child.
    box.setReverseLayoutOrder(true);
    EXPECT_EQ(box.getFirstNonCollapsedWidget(), c);
    EXPECT_EQ(box.getNextNonCollapsedWidget(b), a);
    box.setReverseLayoutOrder(false);
    box.validateLayout();

    // The area from 25 to 35 meets b, which starts at 30, but not a, which ends at 20. An area
    // starting at 81 lies past c's end at 80.
    EXPECT_EQ(box.getFirstVisibleWidget({25, 0, 10, 10}), b);
    EXPECT_EQ(box.getFirstVisibleWidget({81, 0, 10, 10}), nullptr);

    EXPECT_EQ(box.findClosestInteractableWidget(35, 0), b);
    EXPECT_EQ(box.findClosestInteractableWidget(24, 0), a);   // 4 from a, 6 from b
    EXPECT_EQ(box.findClosestInteractableWidget(25, 0), a);   // a tie keeps the earlier child
    EXPECT_EQ(box.findClosestInteractableWidget(500, 0), c);
    // With b ignored, x = 40 lies 20 past a's end and 20 before c's start, and the earlier child
    // is the answer.
    b->setIgnoreInput(true);
    EXPECT_EQ(box.findClosestInteractableWidget(40, 0), a);   // stops at c's start, a is nearer
}

class BoxLayoutStyleTest : public test::StyledFrameFixture {};

TEST_F(BoxLayoutStyleTest, TextAlignFromTheSheetSteersMainAxisAlignment) {
    useSheet(".l { text-align: left } .c { text-align: center } .r { text-align: right }"
             " .j { text-align: justify } .n { color: red }");
    struct Case {
        const char* cls;
        MainAxisAlign before;
        MainAxisAlign after;
    };
    // The first three start from a different alignment, so a match shows that the style was
    // applied. The last two keep the value set in code: justify has no counterpart among the
    // alignments, and a style without text-align doesn't bring in a default.
    const Case cases[] = {
        {"l", MainAxisAlign::End, MainAxisAlign::Start},
        {"c", MainAxisAlign::Start, MainAxisAlign::Center},
        {"r", MainAxisAlign::Start, MainAxisAlign::End},
        {"j", MainAxisAlign::Center, MainAxisAlign::Center},
        {"n", MainAxisAlign::End, MainAxisAlign::End},
    };
    std::vector<ZRBoxLayout*> boxes;
    for (const Case& c : cases) {
        auto* box = new ZRBoxLayout();
        box->setRect(0, 0, 100, 20);
        box->setMainAxisAlign(c.before);
        root->addChildRelative(box, WidgetZRel::Before, nullptr);
        box->setCSSClassString(qk::ImmutableString(c.cls));
        boxes.push_back(box);
    }
    settle();
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i]->getMainAxisAlign(), cases[i].after) << cases[i].cls;
        EXPECT_FALSE(boxes[i]->applyCSSLayoutAffecting(boxes[i]->cssCurrentStyle()))
            << cases[i].cls << ": the style already applied changes nothing";
    }
}

} // namespace
} // namespace zr

namespace zr {
namespace {

TEST_F(BoxLayoutTest, PredictedRectOfANewChildMovesNothing) {
    struct Case {
        const char* name;
        int index;
        Rect expected;
    };
    // Three children of 40 with spacing 10 in a vertical box 100 wide; the
    // middle one is gone, but still counts for the index.
    const Case cases[] = {
        {"first", 0, {25, 0, 50, 30}},
        {"after the gone child", 2, {25, 50, 50, 30}},
        {"appended", 7, {25, 100, 50, 30}},
        {"negative", -1, {}},
    };
    ZRBoxLayout box(LayoutAxis::Y);
    box.setSpacing(10);
    box.setRect(0, 0, 100, 300);
    for (int i = 0; i < 3; ++i)
        addChild(box, {0, 20, 10000, 0, 40, 10000, 0});
    box.getFirstChild()->getNextSibling()->setVisibility(Visibility::Gone);
    box.validateLayout();
    // Taken after the pass, to show that predicting leaves the real children and the dirty mark
    // alone.
    const std::vector<Rect> before = rects(box);
    // The visible children take 0..40 and 50..90, and the new one is centred across at (100 - 50)
    // / 2 = 25. Index 2 puts it in front of the third child at 40 + 10 = 50; index 7, past the
    // end, appends it at 90 + 10 = 100. A negative index gives an empty rectangle.
    const PreferredSize size{0, 50, 10000, 0, 30, 10000, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(box.predictChildRect(size, Gravity(0), c.index, 0), c.expected);
    }
    EXPECT_EQ(rects(box), before);
    EXPECT_FALSE(box.isLayoutDirty());

    // In a box without width even the valid index 0 gives an empty rectangle.
    box.setRect(0, 0, 0, 300);
    EXPECT_EQ(box.predictChildRect(size, Gravity(0), 0, 0), Rect());
}

TEST_F(BoxLayoutTest, PropertyTableKeywordsAndTheUnsetSpacing) {
    const WidgetTypeProperties& props = ZRBoxLayout::staticTypeProperties();
    test::expectPropertyTable(
        props, ZRWidget::staticTypeProperties(),
        {{"spacing", "Spacing", "Spacing between child widgets. Uses skin spacing when set to default.",
          PropertyKind::Int, HintShowEffective},
         {"cross-axis-size", "Cross-Axis Size", "Cross-axis sizing of child widgets.", PropertyKind::Enum},
         {"cross-axis-align", "Cross-Axis Align", "Cross-axis alignment of child widgets.", PropertyKind::Enum},
         {"overflow", "Overflow", "Behavior when children don't fit, even at minimum size.", PropertyKind::Enum},
         {"overflow-fadeout", "Paint Fadeout", "Paint a fadeout when content overflows.", PropertyKind::Bool},
         {"paint-spaces", "Paint Spaces", "Paint spaces between children using the skin element.",
          PropertyKind::Bool},
         {"distribution", "Distribution", "Main-axis size distribution mode for child widgets.", PropertyKind::Enum},
         {"main-axis-align", "Main-Axis Align", "Main-axis alignment when extra space is available.",
          PropertyKind::Enum},
         {"reverse-order", "Reverse Order", "Reverse the layout order.", PropertyKind::Bool},
         {"ignore-max-main", "Ignore Max Main",
          "Report an unrestricted main-axis max preferred size instead of the combined max of the children.",
          PropertyKind::Bool},
         {"ignore-max-cross", "Ignore Max Cross",
          "Report an unrestricted cross-axis max preferred size instead of the combined max of the children.",
          PropertyKind::Bool},
         {"drag-resize", "Gap Dragging", "Allow resizing children by dragging between them.", PropertyKind::Enum}},
        "ZRBoxLayout");
    EXPECT_EQ(props.valueKind, WidgetTypeProperties::None);
    EXPECT_TRUE(props.inflateTargets.empty());
    constexpr int kU32 = test::kUnsigned32;
    // Each pair is a keyword and the number behind it, so renaming a word or reordering an enum
    // shows up here.
    test::expectKeywords(VirtualEnumInfoT<CrossAxisSize>::instance(),
                         {{"gravity", 0}, {"preferred", 1}, {"available", 2}}, kU32);
    test::expectKeywords(VirtualEnumInfoT<CrossAxisAlign>::instance(),
                         {{"center", 0}, {"start", 1}, {"end", 2}, {"gravity", 3}}, kU32);
    test::expectKeywords(VirtualEnumInfoT<LayoutOverflow>::instance(),
                         {{"scroll", 0}, {"scroll-end", 1}, {"clip", 2}, {"clip-end", 3}, {"squeeze", 4}}, kU32);
    test::expectKeywords(
        VirtualEnumInfoT<LayoutDistribution>::instance(),
        {{"preferred", 0}, {"available", 1}, {"gravity", 2}, {"equal", 3}, {"equal-available", 4}}, kU32);
    test::expectKeywords(VirtualEnumInfoT<MainAxisAlign>::instance(),
                         {{"start", 0}, {"center", 1}, {"parent-center", 2}, {"end", 3}}, kU32);
    test::expectKeywords(VirtualEnumInfoT<LayoutGapDrag>::instance(), {{"off", 0}, {"adaptive", 1}, {"fixed", 2}},
                         kU32);

    ZRBoxLayout box;
    const PropertyBase* spacing = props.ownProps.getProp("spacing");
    const PropertyContext ctx(&box, spacing, 0);
    // The second argument asks for the effective value. Unset spacing reads as empty text and a
    // null variant without it, and as the calculated spacing with it.
    EXPECT_TRUE(spacing->getString(ctx, false).empty());
    EXPECT_TRUE(spacing->getVariant(ctx, false).isNull());
    EXPECT_EQ(spacing->getString(ctx, true).toString(), std::to_string(box.getCalculatedSpacing()));
    EXPECT_TRUE(spacing->setFromVariant(ctx, test::intValue(8)));
    EXPECT_EQ(box.getSpacing(), 8);
    EXPECT_EQ(spacing->getString(ctx, false).view(), "8");
    // Writing kUnset takes the property back to the unset state, so its text is empty again rather
    // than a number.
    EXPECT_TRUE(spacing->setFromVariant(ctx, test::intValue(ZRBoxLayout::kUnset)));
    EXPECT_TRUE(spacing->getString(ctx, false).empty());

    const PropertyBase* overflow = props.ownProps.getProp("overflow");
    const PropertyContext overflowCtx(&box, overflow, 0);
    EXPECT_TRUE(overflow->setFromVariant(overflowCtx, test::textValue("clip-end")));
    EXPECT_EQ(box.getLayoutOverflow(), LayoutOverflow::ClipEnd);
    overflow->setFromVariant(overflowCtx, test::textValue("clip_end"));
    EXPECT_EQ(box.getLayoutOverflow(), LayoutOverflow::ClipEnd);
    const PropertyBase* drag = props.ownProps.getProp("drag-resize");
    const PropertyContext dragCtx(&box, drag, 0);
    // 1 is the number of Adaptive, yet this property refuses a number and accepts the keyword.
    EXPECT_FALSE(drag->setFromVariant(dragCtx, test::intValue(1)));
    EXPECT_TRUE(drag->setFromVariant(dragCtx, test::textValue("adaptive")));
    EXPECT_EQ(box.getGapDragMode(), LayoutGapDrag::Adaptive);
}

} // namespace
} // namespace zr
