#include "zr/containers/scroll_bar_visibility.h"
#include "zr/containers/scroll_geometry.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Mode = ScrollbarMode;
using Geo = ScrollGeometry;

ScrollAxisOptions axis(Mode mode, bool overlay = false) {
    return ScrollAxisOptions().withScrollbar(mode).withOverlay(overlay);
}

TEST(ScrollAxisOptionsTest, DefaultsBuildersAndEquality) {
    const ScrollAxisOptions d;
    EXPECT_EQ(d.scrollbar, Mode::On);
    EXPECT_EQ(d.align, AlignContent::Start);
    EXPECT_EQ(d.adaptContent, AdaptContent::Grow);
    EXPECT_EQ(d.adaptToContent, AdaptToContent::None);
    EXPECT_FALSE(d.overlay);
    EXPECT_FALSE(d.autoHide);
    // Each builder changes its own field only, so a changed copy differs from
    // the original and setting it back makes them equal again.
    const ScrollAxisOptions changed[] = {
        d.withScrollbar(Mode::Off),          d.withAlignContent(AlignContent::End),
        d.withAdaptContent(AdaptContent::Shrink), d.withAdaptToContent(AdaptToContent::Max),
        d.withOverlay(true),                 d.withAutoHide(true),
    };
    for (size_t i = 0; i < std::size(changed); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(changed[i], d);
        for (size_t j = 0; j < std::size(changed); ++j)
            if (i != j) {
                EXPECT_NE(changed[i], changed[j]);
            }
    }
    EXPECT_EQ(d.withOverlay(true).withOverlay(false), d);
    EXPECT_TRUE(d.withAdaptContent(AdaptContent::All).shrinks());
    EXPECT_FALSE(d.shrinks());
    EXPECT_TRUE(d.grows());
}

TEST(ScrollBarVisibilityTest, DecidesBarsAndViewportForEveryModePair) {
    // Bars are 10 thick (horizontal) and 12 thick (vertical); the space is 100 by 80.
    struct Case {
        const char* name;
        ScrollAxisOptions x, y;
        int contentW, contentH;
        ScrollBarVisibility expected;
    } const cases[] = {
        {"on/on always both", axis(Mode::On), axis(Mode::On), 10, 10, {true, true, 88, 70}},
        {"on/auto fits", axis(Mode::On), axis(Mode::Auto), 10, 80, {true, false, 100, 70}},
        // The always-shown horizontal bar is not counted against the height.
        {"on/auto taller", axis(Mode::On), axis(Mode::Auto), 10, 81, {true, true, 88, 70}},
        {"on/off", axis(Mode::On), axis(Mode::Off), 500, 500, {true, false, 100, 70}},
        {"auto/on fits", axis(Mode::Auto), axis(Mode::On), 100, 10, {false, true, 88, 80}},
        {"auto/on wider", axis(Mode::Auto), axis(Mode::On), 101, 10, {true, true, 88, 70}},
        {"auto/auto fits exactly", axis(Mode::Auto), axis(Mode::Auto), 100, 80, {false, false, 100, 80}},
        {"auto/auto 1 px wider, height still fits", axis(Mode::Auto), axis(Mode::Auto), 101, 70,
         {true, false, 100, 70}},
        {"auto/auto 1 px wider takes height from content", axis(Mode::Auto), axis(Mode::Auto), 101, 71,
         {true, true, 88, 70}},
        // Only the vertical bar is needed at first, and it then pushes the width over.
        {"auto/auto vertical forces horizontal", axis(Mode::Auto), axis(Mode::Auto), 90, 81, {true, true, 88, 70}},
        {"auto/auto overlay takes no room", axis(Mode::Auto, true), axis(Mode::Auto, true), 101, 81,
         {true, true, 100, 80}},
        {"auto/off", axis(Mode::Auto), axis(Mode::Off), 101, 500, {true, false, 100, 70}},
        {"off/on", axis(Mode::Off), axis(Mode::On), 500, 10, {false, true, 88, 80}},
        {"off/auto taller", axis(Mode::Off), axis(Mode::Auto), 500, 81, {false, true, 88, 80}},
        {"off/off", axis(Mode::Off), axis(Mode::Off), 500, 500, {false, false, 100, 80}},
        {"on/on overlay x only", axis(Mode::On, true), axis(Mode::On), 10, 10, {true, true, 88, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScrollBarVisibility got = ScrollBarVisibility::solve(c.x, c.y, c.contentW, c.contentH, 100, 80, 10, 12);
        EXPECT_EQ(got.showX, c.expected.showX);
        EXPECT_EQ(got.showY, c.expected.showY);
        EXPECT_EQ(got.viewportWidth, c.expected.viewportWidth);
        EXPECT_EQ(got.viewportHeight, c.expected.viewportHeight);
    }
}

TEST(ScrollGeometryTest, AdaptsTheContainerSizeToTheContent) {
    // Container 50/100/1000, content 20/300/400 on the adapted axis.
    struct Case {
        unsigned mode;
        int min, pref, max;
    } const cases[] = {
        {0, 50, 100, 1000}, {1, 20, 100, 1000}, {2, 50, 300, 1000}, {3, 20, 300, 1000},
        {4, 50, 100, 400},  {5, 20, 100, 400},  {6, 50, 300, 400},  {7, 20, 300, 400},
    };
    const PreferredSize content{20, 300, 400, 20, 300, 400, 0};
    for (const Case& c : cases) {
        for (Geo::Axis a : {Geo::Axis::X, Geo::Axis::Y}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " axis " << int(a));
            PreferredSize r{50, 100, 1000, 50, 100, 1000, 0};
            Geo::adaptPreferredSizeToContent(r, content, AdaptToContent(c.mode), a);
            const bool x = a == Geo::Axis::X;
            EXPECT_EQ(x ? r.minWidth : r.minHeight, c.min);
            EXPECT_EQ(x ? r.prefWidth : r.prefHeight, c.pref);
            EXPECT_EQ(x ? r.maxWidth : r.maxHeight, c.max);
            // The other axis is never touched.
            EXPECT_EQ(x ? r.minHeight : r.minWidth, 50);
            EXPECT_EQ(x ? r.maxHeight : r.maxWidth, 1000);
        }
    }
    // Min and max clamp a preferred size above the content's maximum.
    PreferredSize r{50, 900, 1000, 0, 0, 0, 0};
    Geo::adaptPreferredSizeToContent(r, content, AdaptToContent(5), Geo::Axis::X);
    EXPECT_EQ(r.prefWidth, 400);
}

TEST(ScrollGeometryTest, LimitsKeepOverscrollAndThumbShrinksByIt) {
    struct Case {
        const char* name;
        ScrollInfo::Axis before;
        int64_t content, page;
        ScrollInfo::Axis after;
        Geo::Thumb thumb;
    } const cases[] = {
        {"inside stays", {0, 100, 40}, 300, 100, {0, 200, 40}, {40, 100}},
        {"clamped when the content shrinks", {0, 500, 400}, 300, 100, {0, 200, 200}, {200, 100}},
        {"content smaller than page", {0, 100, 50}, 80, 100, {0, 0, 0}, {0, 100}},
        // A rubber band past the end keeps its 30 px while the content changes.
        {"overscroll past the end", {0, 100, 130}, 500, 100, {0, 400, 130}, {130, 100}},
        {"overscroll past the end, content shrinks", {0, 400, 430}, 200, 100, {0, 100, 130}, {130, 70}},
        {"overscroll before the start", {0, 100, -25}, 300, 100, {0, 200, -25}, {0, 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollInfo::Axis a = c.before;
        Geo::updateLimits(a, c.content, c.page);
        EXPECT_EQ(a.min, c.after.min);
        EXPECT_EQ(a.max, c.after.max);
        EXPECT_EQ(a.position, c.after.position);
        EXPECT_EQ(Geo::thumb(a, c.page), c.thumb);
    }
}

TEST(ScrollGeometryTest, ResizeAndZoomKeepTheirPlace) {
    EXPECT_EQ(Geo::keepRelativePosition({0, 400, 200}, {0, 1000, 0}), 500);
    EXPECT_EQ(Geo::keepRelativePosition({0, 3, 1}, {0, 4, 0}), 1); // 1.33 rounds down
    EXPECT_EQ(Geo::keepRelativePosition({0, 2, 1}, {0, 3, 0}), 2); // 1.5 rounds away from zero
    EXPECT_EQ(Geo::keepRelativePosition({0, 0, 0}, {0, 300, 0}), 0);
    EXPECT_EQ(Geo::roundHalfAway(-2.5), -3);

    // Content 400 in a page of 100 (max 300) scrolled to 100; doubling the
    // zoom makes it 800 (max 700). The point under anchor 50 was at 150 and
    // is at 300 afterwards, so the position becomes 250.
    EXPECT_EQ(Geo::keepAnchorAcrossZoom({0, 300, 100}, 700, 0, 100, 100, 50), 250);
    // The page origin is subtracted from the anchor.
    EXPECT_EQ(Geo::keepAnchorAcrossZoom({0, 300, 100}, 700, 20, 100, 100, 70), 250);
    // A collapsed page counts as one pixel rather than dividing by zero.
    EXPECT_EQ(Geo::keepAnchorAcrossZoom({0, 0, 0}, 0, 0, 0, 0, 0), 0);
}

} // namespace
} // namespace zr::test
