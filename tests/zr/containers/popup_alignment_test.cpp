/*
 * Checks the rectangle a PopupAlignment works out for a popup of known size, mostly from tables
 * with one case per rule. The side is chosen first, flipping where the other side serves better,
 * then the size is fitted, and then the position is clamped to the area less its margin. Other
 * tests narrow the area with a bounds widget, swap the anchor for the alignment's own target and
 * convert the values to another DPI. Results are in the coordinates of the root.
 */
#include "containers_fixture.h"
#include "zr/containers/popup_alignment.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Rect = qk::RectT<int>;
using V2 = qk::Vec2T<int>;
using Tweak = void (*)(PopupAlignment&);

class PopupAlignmentTest : public ContainersFixture {};

// With the margin, the usable area runs from 4 to 396 across and from 4 to 296 down. For the
// target at y 140 with height 20 there are 296 - 160 = 136 pixels below and 140 - 4 = 136 above,
// so the two sides tie. A popup whose content cannot shrink then goes above, cut to 136; one that
// can shrink stays below with the same height.
TEST_F(PopupAlignmentTest, PlacesFlipsShrinksAndClampsInTheArea) {
    // The area is the root, 400 by 300, with the default margin of 4.
    struct Case {
        const char* name;
        // The side asked for; the expected rectangle shows whether the popup kept it or flipped.
        Align align;
        Rect target;
        // The size the popup would like, before it is widened to the anchor, capped by maxWidth or
        // cut to the room.
        V2 popup;
        // Whether the popup's content can get by with less height than it asks for. This decides
        // if it stays on the wanted side when neither side has enough room.
        bool shrinks;
        // Changes the alignment for this case. Null leaves the defaults, and being a plain
        // function pointer it takes only lambdas that capture nothing.
        Tweak tweak;
        // Some sums behind the table: a popup to the right ending at 250 + 70 + 80 = 400 still
        // fits, and the clamp then moves it to 400 - 4 - 80 = 316. One that is 420 wide ends at
        // 396 and so starts at -24, past the left margin. Paddings of 2 and 3 put the anchor's
        // lower end at 10 + 20 + 5 = 35. An inset of 5 counts at both ends: 10 + 40 - 10 = 40.
        Rect expected;
    } const cases[] = {
        {"below when it fits", Align::Bottom, {10, 10, 50, 20}, {100, 50}, true, nullptr, {10, 30, 100, 50}},
        {"above when there is more room there", Align::Bottom, {10, 250, 50, 20}, {100, 100}, true, nullptr,
         {10, 150, 100, 100}},
        {"too tall for both sides, equal room: above and shrunk", Align::Bottom, {10, 140, 50, 20}, {100, 290}, false,
         nullptr, {10, 4, 100, 136}},
        {"too tall, content shrinks to the room below", Align::Bottom, {10, 140, 50, 20}, {100, 290}, true, nullptr,
         {10, 160, 100, 136}},
        {"top when it fits", Align::Top, {10, 100, 50, 20}, {100, 50}, true, nullptr, {10, 50, 100, 50}},
        {"top flips below with more room there", Align::Top, {10, 20, 50, 20}, {100, 50}, true, nullptr,
         {10, 40, 100, 50}},
        {"right flips left past the area's edge", Align::Right, {350, 10, 40, 20}, {80, 50}, true, nullptr,
         {270, 10, 80, 50}},
        {"right fits to the edge, clamp keeps the margin", Align::Right, {250, 10, 70, 20}, {80, 50}, true, nullptr,
         {316, 10, 80, 50}},
        {"left flips right at the area's edge", Align::Left, {50, 100, 40, 20}, {80, 50}, true, nullptr,
         {90, 100, 80, 50}},
        {"horizontal popups never shrink, y is clamped", Align::Right, {10, 280, 40, 20}, {80, 100}, true, nullptr,
         {50, 196, 80, 100}},
        {"offset away from the anchor and cross offset", Align::Bottom, {10, 10, 50, 20}, {100, 50}, true,
         [](PopupAlignment& a) { a.offset = 5, a.crossOffset = 3; }, {13, 35, 100, 50}},
        {"offset away when flipped above", Align::Bottom, {10, 250, 50, 20}, {100, 100}, true,
         [](PopupAlignment& a) { a.offset = 5; }, {10, 145, 100, 100}},
        {"no offset: y is not clamped", Align::Bottom, {10, -30, 50, 20}, {100, 50}, true, nullptr,
         {10, -10, 100, 50}},
        {"a popup offset: y is clamped", Align::Bottom, {10, -30, 50, 20}, {100, 50}, true,
         [](PopupAlignment& a) { a.crossOffset = 1; }, {11, 4, 100, 50}},
        {"at least the anchor's width", Align::Bottom, {10, 10, 200, 20}, {100, 50}, true, nullptr,
         {10, 30, 200, 50}},
        {"not widened when asked not to", Align::Bottom, {10, 10, 200, 20}, {100, 50}, true,
         [](PopupAlignment& a) { a.atLeastTargetWidth = false; }, {10, 30, 100, 50}},
        {"maximum width", Align::Bottom, {10, 10, 50, 20}, {300, 50}, true, [](PopupAlignment& a) { a.maxWidth = 120; },
         {10, 30, 120, 50}},
        {"wider than the area: the upper bound wins", Align::Bottom, {0, 10, 420, 20}, {100, 50}, true, nullptr,
         {-24, 30, 420, 50}},
        {"explicit anchor rectangle, not widened", Align::Bottom, {100, 100, 50, 20}, {30, 40}, true,
         [](PopupAlignment& a) { a.position = {5, 5}, a.size = {10, 10}; }, {105, 115, 30, 40}},
        {"one unset component leaves the anchor the target", Align::Bottom, {100, 100, 50, 20}, {30, 40}, true,
         [](PopupAlignment& a) { a.position = {5, PopupAlignment::kUnset}, a.size = {10, 10}; }, {100, 120, 50, 40}},
        {"padding grows the anchor", Align::Bottom, {10, 10, 50, 20}, {100, 50}, true,
         [](PopupAlignment& a) { a.targetPadding = {0, 2, 0, 3}; }, {10, 35, 100, 50}},
        {"axis inset narrows a horizontal anchor", Align::Right, {10, 10, 40, 20}, {80, 50}, true,
         [](PopupAlignment& a) { a.axisInset = 5; }, {40, 10, 80, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* target = add(new ZRWidget(), c.target);
        SizedWidget popup(c.popup.x, c.popup.y, c.shrinks);
        PopupAlignment a(c.align);
        if (c.tweak != nullptr) c.tweak(a);
        EXPECT_EQ(a.getAlignedRect(&popup, target, {400, 300}, {0, 0}), c.expected);
        // The overload without an area has to agree with the explicit one, because the target's
        // root is 400 by 300 as well.
        EXPECT_EQ(a.getAlignedRect(&popup, target), c.expected) << "the root's size by default";
        // Removed in each round, so that targets of earlier cases do not gather in the root.
        delete target;
    }
}

// The bounds widget replaces the root as the area. In the right half the left limit is 200 + 4 =
// 204, so a popup that would start at 10 moves there. A width of 8 is used up by the two margins
// of 4; such bounds are ignored and the root counts again.
TEST_F(PopupAlignmentTest, ABoundsWidgetNarrowsTheAreaUnlessItIsTooSmall) {
    struct Case {
        const char* name;
        Rect bounds;
        Rect expected;
    } const cases[] = {
        // In the right half the popup is pushed in from the left margin and
        // y is clamped as well.
        {"right half", {200, 0, 200, 300}, {204, 30, 100, 50}},
        {"too narrow: ignored", {200, 0, 8, 300}, {10, 30, 100, 50}},
        {"no size: ignored", {200, 0, 0, 300}, {10, 30, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* target = add(new ZRWidget(), {10, 10, 50, 20});
        auto* limits = add(new ZRWidget(), c.bounds);
        SizedWidget popup(100, 50);
        PopupAlignment a(Align::Bottom);
        a.bounds = limits;
        EXPECT_EQ(a.getAlignedRect(&popup, target, {400, 300}, {0, 0}), c.expected);
        delete limits;
        delete target;
    }
}

TEST_F(PopupAlignmentTest, TheAlignmentsOwnTargetAndTheBoundsOffsetMoveTheResult) {
    auto* given = add(new ZRWidget(), {10, 10, 50, 20});
    auto* other = add(new ZRWidget(), {200, 100, 50, 20});
    SizedWidget popup(100, 50);
    PopupAlignment a(Align::Bottom);
    // The alignment's own target wins over the one passed to the call: the popup goes below other,
    // at 100 + 20 = 120, and not below given.
    a.target = other;
    EXPECT_EQ(a.getAlignedRect(&popup, given, {400, 300}, {0, 0}), (Rect{200, 120, 100, 50}));
    // A monitor-sized area whose origin lies 100, 50 before the root's.
    EXPECT_EQ(a.getAlignedRect(&popup, given, {1000, 800}, {100, 50}), (Rect{200, 120, 100, 50}));
    delete other; // the reference empties: the given target anchors
    EXPECT_EQ(a.getAlignedRect(&popup, given, {400, 300}, {0, 0}), (Rect{10, 30, 100, 50}));
    delete given;
}

// From 96 to 144 DPI is a factor of 1.5. An offset of 3 gives 4.5 and becomes 4, -5 gives -7.5 and
// becomes -7, and an inset of 7 gives 10.5 and becomes 10: fractions are cut towards zero.
TEST_F(PopupAlignmentTest, RescalingConvertsPixelValuesButNotPaddingOrUnsetOnes) {
    PopupAlignment a({20, PopupAlignment::kUnset}, Align::Right);
    a.size = {10, 30};
    a.offset = 3, a.crossOffset = -5, a.axisInset = 7, a.maxWidth = -1;
    a.targetPadding = {1, 2, 3, 4};
    a.rescaleDpi(144, 96);
    // The unset component has to come through unchanged. If it were scaled it would no longer
    // equal kUnset and would be taken for a real position.
    EXPECT_EQ(a.position, (V2{30, PopupAlignment::kUnset}));
    EXPECT_EQ(a.size, (V2{15, 45}));
    EXPECT_EQ(a.offset, 4) << "truncated";
    EXPECT_EQ(a.crossOffset, -7);
    EXPECT_EQ(a.axisInset, 10);
    EXPECT_EQ(a.maxWidth, -1);
    EXPECT_EQ(a.targetPadding.left, 1);
    // An old DPI of 0 gives no usable factor. The call must cope with it and not divide by it.
    a.rescaleDpi(96, 0);
    EXPECT_EQ(a.offset, 0) << "an unknown old DPI zeroes them";
}

} // namespace
} // namespace zr::test
