#include "zr/animation/scroll_into_view.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using Align = ScrollIntoViewAlign;

TEST(ScrollIntoView, AxisDeltaPerAlignment) {
    const qk::RectT<int> view{0, 100, 300, 200}; // vertical span 100..300
    struct Case {
        const char* name;
        Align align;
        int y, h;
        int expected;
    };
    const Case cases[] = {
        {"start above", Align::Start, 40, 20, -60},
        // Start only scrolls as far as needed, preferring the start edge.
        {"start below", Align::Start, 350, 20, 70},
        {"start inside", Align::Start, 150, 20, 0},
        // Taller than the view: the start wins over the end.
        {"start tall", Align::Start, 50, 400, -50},
        {"end below", Align::End, 350, 20, 70},
        {"end above", Align::End, 40, 20, -60},
        {"end inside", Align::End, 150, 20, 0},
        {"nearest inside", Align::Nearest, 150, 20, 0},
        {"nearest below", Align::Nearest, 350, 20, 70},
        {"nearest above", Align::Nearest, 40, 20, -60},
        {"nearest covers view", Align::Nearest, 50, 400, 0},
        {"center", Align::Center, 350, 20, 160},
        {"center truncates", Align::Center, 351, 21, 162},
        {"center negative truncates", Align::Center, 0, 1, -199},
        {"none", Align::None, 900, 20, 0},
        {"unknown value", Align(17), 900, 20, 0},
    };
    for (const auto& c : cases) {
        qk::RectT<int> target{5, c.y, 10, c.h};
        EXPECT_EQ(internalCalculateScrollToDelta(c.align, true, target, view), c.expected) << c.name;
        // The same geometry on the other axis gives the same answer.
        qk::RectT<int> flipped{c.y, 5, c.h, 10};
        qk::RectT<int> flippedView{100, 0, 200, 300};
        EXPECT_EQ(internalCalculateScrollToDelta(c.align, false, flipped, flippedView), c.expected) << c.name;
    }
}

TEST(ScrollIntoView, MarginFollowsDpi) {
    const std::pair<int, int> cases[] = {{96, 15}, {192, 30}, {144, 23}, {120, 19}, {72, 11}};
    for (auto [dpi, margin] : cases)
        EXPECT_EQ(scrollIntoViewMargin(dpi), margin) << dpi;
}

TEST(ScrollIntoView, MarginOnlyWhereTheViewHasRoom) {
    const qk::RectT<int> view{0, 0, 200, 100};
    // Fully visible and Nearest: nothing moves.
    EXPECT_EQ(calculateScrollToDeltaInView({50, 40, 20, 20}, view, 15, Align::Nearest, Align::Nearest),
              (qk::Vec2T<int>{0, 0}));
    // Just inside the edge, the margin brings it further in.
    EXPECT_EQ(calculateScrollToDeltaInView({190, 95, 5, 5}, view, 15, Align::Nearest, Align::Nearest),
              (qk::Vec2T<int>{10, 15}));
    // A target nearly as large as the view gets only the room there is.
    EXPECT_EQ(calculateScrollToDeltaInView({0, 150, 200, 96}, view, 15, Align::None, Align::Start),
              (qk::Vec2T<int>{0, 146}));
    // Centring ignores the symmetric margin.
    EXPECT_EQ(calculateScrollToDeltaInView({500, 300, 20, 20}, view, 15, Align::Center, Align::Center),
              (qk::Vec2T<int>{410, 260}));
    // A negative margin adds nothing.
    EXPECT_EQ(calculateScrollToDeltaInView({190, 95, 5, 5}, view, -4, Align::End, Align::End),
              (qk::Vec2T<int>{0, 0}));
}

} // namespace
} // namespace zr
