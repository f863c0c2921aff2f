/*
 * Runs scroll containers through layout, scrolling, zooming, input and resource loading, and
 * compares the results with sizes worked out by hand. Most tests place a container of 200 by 100
 * under the fixture's root, lay it out and then read the scroll info, the bars and the content's
 * rectangle. Scroll limits follow from the layout, so a test has to lay out before it scrolls, and
 * has to invalidate content whose size it changes. Always-on bars are 12 thick, which leaves a
 * view of 188 by 88; many of the expected numbers rest on that.
 */
#include "containers_fixture.h"
#include "zr/containers/zr_base_window.h"
#include "zr/containers/zr_scroll_container.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/input/input_types.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Mode = ScrollbarMode;
using Rect = qk::RectT<int>;

// The fixture keeps the content of the container made last, so tests can resize it or read its
// rectangle without asking the container.
class ScrollContainerTest : public ContainersFixture {
protected:
    // A container of 200 by 100 holding content of a fixed size.
    ZRScrollContainer* make(int contentW, int contentH, const ScrollAxisOptions& x, const ScrollAxisOptions& y) {
        // Options and content are in place before the first layout, so the limits and bars that a
        // test reads come from a single pass with the final settings.
        auto* sc = new ZRScrollContainer();
        sc->setScrollAxisOptionsX(x);
        sc->setScrollAxisOptionsY(y);
        content = new SizedWidget(contentW, contentH, false);
        sc->setContent(content);
        add(sc, {0, 0, 200, 100});
        sc->validateLayout({200, 100});
        return sc;
    }
    // Looks at visibility alone. Bars that hide by fading are checked through their opacity in the
    // overlay tests.
    static bool shown(const ZRWidget& w) { return w.getVisibility() == Visibility::Visible; }

    // Replaced by each call of make, so it does not refer to the content of earlier containers.
    SizedWidget* content = nullptr;
};

TEST_F(ScrollContainerTest, PlacesContentAndBarsByOptions) {
    // The default options: the bar is always on, and content smaller than the view grows to fill
    // it.
    const ScrollAxisOptions on;
    const ScrollAxisOptions autoBar = on.withScrollbar(Mode::Auto);
    const ScrollAxisOptions centred = autoBar.withAdaptContent(AdaptContent::None).withAlignContent(AlignContent::Center);
    const ScrollAxisOptions atEnd = autoBar.withAdaptContent(AdaptContent::None).withAlignContent(AlignContent::End);
    // The limits are content size minus view size: 400 - 188 = 212 and 300 - 88 = 212. With
    // automatic bars one bar can call for the other. Content of 201 by 80 needs the horizontal
    // bar, and the 88 left in height still hold 80, so the limit is 1. Content of 201 by 95 no
    // longer fits into 88, so the vertical bar appears too and narrows the view to 188: the limits
    // become 13 and 7.
    struct Case {
        const char* name;
        int w, h;
        ScrollAxisOptions x, y;
        bool showX, showY;
        Rect contentRect;
        int64_t maxX, maxY;
    } const cases[] = {
        // Bars always on (12 px each): small content grows to the view.
        {"on, small content grows", 50, 30, on, on, true, true, {0, 0, 188, 88}, 0, 0},
        {"on, large content scrolls", 400, 300, on, on, true, true, {0, 0, 400, 300}, 212, 212},
        {"auto, fits", 150, 80, autoBar, autoBar, false, false, {0, 0, 200, 100}, 0, 0},
        {"auto, only wider", 201, 80, autoBar, autoBar, true, false, {0, 0, 201, 88}, 1, 0},
        {"auto, wider then taller", 201, 95, autoBar, autoBar, true, true, {0, 0, 201, 95}, 13, 7},
        {"centred small content", 50, 30, centred, centred, false, false, {75, 35, 50, 30}, 0, 0},
        {"small content at the end", 50, 30, atEnd, atEnd, false, false, {150, 70, 50, 30}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZRScrollContainer* sc = make(c.w, c.h, c.x, c.y);
        EXPECT_EQ(shown(sc->getHorizontalScrollBar()), c.showX);
        EXPECT_EQ(shown(sc->getVerticalScrollBar()), c.showY);
        // Without growing, alignment decides the place: centred content of 50 by 30 starts at (200
        // - 50) / 2 = 75 and (100 - 30) / 2 = 35, content at the end starts at 150 and 70.
        EXPECT_EQ(content->getRect(), c.contentRect);
        EXPECT_EQ(sc->getScrollInfo().x.max, c.maxX);
        EXPECT_EQ(sc->getScrollInfo().y.max, c.maxY);
        // The bars' thumbs cover the page.
        if (c.showY) {
            EXPECT_EQ(sc->getVerticalScrollBar().getVisibleAmount(), sc->getScrollRoot()->getRect().h);
        }
        root->removeChild(sc);
        delete sc;
    }
}

TEST_F(ScrollContainerTest, ScrollsByPositionBarAndKeepsOverscroll) {
    ZRScrollContainer* sc = make(400, 300, {}, {});
    ASSERT_EQ(sc->getScrollInfo().y.max, 212);

    // The second argument asks for clamping: 1000 stops at the limit of 212 and -50 at 0.
    sc->scrollTo({1000, -50}, true);
    EXPECT_EQ(sc->getScrollInfo().x.position, 212);
    EXPECT_EQ(sc->getScrollInfo().y.position, 0);
    // The content moves opposite to the position.
    EXPECT_EQ(sc->getScrollRoot()->getChildTranslation(), (qk::Vec2T<int>{-212, 0}));
    EXPECT_EQ(sc->getHorizontalScrollBar().getValueDouble(), 212);

    // A bar that the user moves scrolls the content; bars that the
    // container moves itself do not feed back (the position above stuck).
    sc->getVerticalScrollBar().setValueDouble(99.6);
    // The bar holds a fractional value and the position is whole: 99.6 is rounded to 100, not cut
    // to 99.
    EXPECT_EQ(sc->getScrollInfo().y.position, 100);

    // Unclamped, the position may pass the end; the thumb shrinks by it and
    // a later layout keeps the distance.
    sc->scrollTo({0, 232}, false);
    EXPECT_EQ(sc->getScrollInfo().y.position, 232);
    // The view is 88 high and the position is 232 - 212 = 20 past the end, so the thumb stands for
    // 68.
    EXPECT_EQ(sc->getVerticalScrollBar().getVisibleAmount(), 88 - 20);
    content->h = 500;
    content->invalidateLayout(3);
    sc->invalidateLayout(3);
    sc->validateLayout({200, 100});
    // The limit is now 500 - 88 = 412. Position 232 lies inside that range and keeps its value.
    EXPECT_EQ(sc->getScrollInfo().y.max, 412);
    EXPECT_EQ(sc->getScrollInfo().y.position, 232);
}

TEST_F(ScrollContainerTest, WheelIsLeftToOthersWhenItCannotScroll) {
    using S = ZRScrollContainerBase::WheelScrolling;
    // The result of onEvent is the point here: false means that the container did not use the
    // event. A positive delta scrolls down or to the right, so with the position at 0 a negative
    // one has nowhere to go. In the shift cases the content is 50 by 300, so x has no range: On
    // gives up after mapping the movement to x, while FlipAuto tries y as well.
    struct Case {
        const char* name;
        S mode;
        ModifierKeys mods;
        float dx, dy;
        int contentW, contentH;
        bool handled;
    } const cases[] = {
        {"nothing to scroll", S::On, modifier::kNone, 0, 1, 50, 30, false},
        {"upwards at the top", S::On, modifier::kNone, 0, -1, 400, 300, false},
        {"wheel off", S::Off, modifier::kNone, 0, 1, 400, 300, false},
        {"Ctrl is not a scroll modifier", S::On, modifier::kCtrl, 0, 1, 400, 300, false},
        {"zoom without a zoom range", S::On, modifier::kSuper, 0, 1, 400, 300, false},
        // Shift turns a vertical movement horizontal; here only y can move.
        {"shift maps to x, only y scrolls", S::On, modifier::kShift, 0, 1, 50, 300, false},
        {"flip-auto falls back to y", S::FlipAuto, modifier::kShift, 0, 1, 50, 300, true},
        {"flip maps vertical to x, only x scrolls", S::Flip, modifier::kNone, 0, 1, 400, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZRScrollContainer* sc = make(c.contentW, c.contentH, {}, {});
        sc->setWheelScrolling(c.mode);
        WidgetEvent e = WidgetEvent::at(EventType::Wheel, 10, 10, c.mods);
        e.wheelDeltaX = c.dx;
        e.wheelDeltaY = c.dy;
        // The event goes straight to the container, so the answer is its own and no child or
        // parent has a part in it.
        EXPECT_EQ(sc->onEvent(e), c.handled);
        root->removeChild(sc);
        delete sc;
    }
}

TEST_F(ScrollContainerTest, KeysAtTheLimitsAreNotTaken) {
    ZRScrollContainer* sc = make(400, 300, {}, {});
    // Gives the key straight to the container and returns whether it was taken.
    auto key = [&](Key k) {
        WidgetEvent e(EventType::KeyDown);
        e.key = k;
        return sc->onEvent(e);
    };
    EXPECT_FALSE(key(Key::Up));
    EXPECT_FALSE(key(Key::PageUp));
    EXPECT_FALSE(key(Key::Left));
    // 212 is the limit on both axes (400 - 188 and 300 - 88), so this is the far corner, where the
    // opposite keys have nothing left to do.
    sc->scrollTo({212, 212}, true);
    EXPECT_FALSE(key(Key::Down));
    EXPECT_FALSE(key(Key::PageDown));
    EXPECT_FALSE(key(Key::Right));
    EXPECT_FALSE(key(Key::End)); // already at the end
}

TEST_F(ScrollContainerTest, DeletingAllChildrenKeepsTheOwnParts) {
    ZRScrollContainer* sc = make(400, 300, {}, {});
    auto* extra = new ZRWidget();
    sc->addChildRelative(extra, WidgetZRel::Before, nullptr);
    // Counted with the extra child in place, so minus one gives the number of parts that the
    // container made for itself.
    const int parts = sc->getChildCount() - 1;
    sc->deleteAllChildren();
    EXPECT_EQ(sc->getChildCount(), parts);
    EXPECT_EQ(sc->getLastChild(), sc->getScrollRoot()) << "the scroll root stays on top";
    sc->invalidateLayout(3);
    sc->validateLayout({200, 100});
    // The limit is still 300 - 88, so the content, which sits inside the scroll root and is no
    // direct child, outlived the call.
    EXPECT_EQ(sc->getScrollInfo().y.max, 212);
}

TEST_F(ScrollContainerTest, ResizeKeepsTheRelativePositionUnlessOverscrolled) {
    // The content grows while the container narrows: half-way stays half-way.
    auto* sc = new ZRScrollContainer();
    auto* text = new SizedWidget(0, 0, false);
    sc->setContent(text);
    // Without a horizontal bar the view keeps its full height of 100, so the first limit is 600 -
    // 100 = 500.
    sc->setScrollAxisOptionsX(ScrollAxisOptions().withScrollbar(Mode::Off));
    text->w = 100;
    text->h = 600;
    add(sc, {0, 0, 200, 100});
    sc->validateLayout({200, 100});
    const int64_t max = sc->getScrollInfo().y.max;
    ASSERT_GT(max, 0);
    sc->scrollTo({0, max / 2}, true);
    text->h = 1200;
    // The content is invalidated before the container is resized, so the layout that follows from
    // setRect works with the new height. No call of validateLayout is needed after it.
    text->invalidateLayout(3);
    sc->setRect(0, 0, 150, 100);
    const ScrollInfo after = sc->getScrollInfo();
    EXPECT_EQ(after.y.max, 1200 - 100);
    // Half of 500 is 250, and half of the new limit of 1100 is about 550. The tolerance leaves
    // room for rounding to whole positions.
    EXPECT_NEAR(double(after.y.position) / double(after.y.max), 0.5, 0.01);

    // In overscroll the position is not remapped: it stays 40 past the end.
    sc->scrollTo({0, after.y.max + 40}, false);
    // The position is 1100 + 40 = 1140 before this. With the limit down to 600 - 100 = 500,
    // keeping the distance gives 540, whereas keeping the ratio would give about 518.
    text->h = 600;
    text->invalidateLayout(3);
    sc->setRect(0, 0, 200, 100);
    EXPECT_EQ(sc->getScrollInfo().y.max, 500);
    EXPECT_EQ(sc->getScrollInfo().y.position, 540);
}

TEST_F(ScrollContainerTest, PreferredSizeFollowsTheContentOnlyWhereAsked) {
    // Content 300 by 40 (minimum 10 by 10); bars 12 thick; no constraints.
    const ScrollAxisOptions on;
    const ScrollAxisOptions off = on.withScrollbar(Mode::Off);
    // Without bars or a request to follow the content, the size is 50 at least and 100 preferred
    // on each axis, whatever the content asks for. Always-on bars add 12 to both figures: 62 and
    // 112. Pref takes over the preferred width of 300 and leaves the minimum at 50, while All
    // takes the minimum of 10 as well as the preferred 40.
    struct Case {
        const char* name;
        ScrollAxisOptions x, y;
        int minW, prefW, minH, prefH;
    } const cases[] = {
        // The default size plus both always-on bars.
        {"defaults", on, on, 62, 112, 62, 112},
        {"no bars", off, off, 50, 100, 50, 100},
        {"width from the content's preferred", off.withAdaptToContent(AdaptToContent::Pref), off, 50, 300, 50, 100},
        {"height from all of the content", off, off.withAdaptToContent(AdaptToContent::All), 50, 100, 10, 40},
        {"overlay bars take no room", on.withOverlay(true), on.withOverlay(true), 50, 100, 50, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* sc = new ZRScrollContainer();
        sc->setScrollAxisOptionsX(c.x);
        sc->setScrollAxisOptionsY(c.y);
        sc->setContent(new SizedWidget(300, 40, false));
        // Asks for the size directly, so the container needs neither a parent nor a layout here.
        const PreferredSize p = sc->onCalculatePreferredContentSize({});
        EXPECT_EQ(p.minWidth, c.minW);
        EXPECT_EQ(p.prefWidth, c.prefW);
        EXPECT_EQ(p.minHeight, c.minH);
        EXPECT_EQ(p.prefHeight, c.prefH);
        delete sc;
    }
}

// Content whose size is the zoom times 400 by 300, zooming between 1 and 4.
class ZoomingContainer : public ZRScrollContainer {
public:
    // Reports the range and the present factor. Both axes give the same factor because onZoom
    // keeps a single one.
    ZoomInfo getZoomInfo() const override {
        ZoomInfo z;
        z.x = {1.0, 4.0, zoom};
        z.y = {1.0, 4.0, zoom};
        return z;
    }
    // Stores the factor and resizes the content to match, 800 by 600 at zoom 2. The content has to
    // be invalidated here, since new scroll limits can come only from a new layout. The y factor
    // is not used, so callers should pass the same value for both axes.
    void onZoom(const qk::Vec2T<double>& z, qk::Vec2T<int>, bool, bool& adjusted) override {
        zoom = z.x;
        auto* c = static_cast<SizedWidget*>(getContent());
        c->w = int(400 * zoom);
        c->h = int(300 * zoom);
        c->invalidateLayout(3);
        adjusted = true;
    }
    double zoom = 1.0;
};

TEST_F(ScrollContainerTest, ZoomKeepsThePointUnderTheAnchorAndStaysInRange) {
    auto* sc = new ZoomingContainer();
    sc->setScrollAxisOptions(ScrollAxisOptions().withScrollbar(Mode::Off));
    sc->setContent(new SizedWidget(400, 300, false));
    add(sc, {0, 0, 200, 100});
    sc->validateLayout({200, 100});
    sc->scrollTo({100, 50}, true);

    // The content point under (50, 20) is (150, 70); at zoom 2 it is
    // (300, 140), so the view starts at (250, 120).
    sc->setZoom({2.0, 2.0}, {50, 20}, false);
    EXPECT_EQ(sc->zoom, 2.0);
    // With the bars off the view is 200 wide, so at zoom 2 the limit is 800 - 200 = 600.
    EXPECT_EQ(sc->getScrollInfo().x.max, 600);
    EXPECT_EQ(sc->getScrollInfo().x.position, 250);
    EXPECT_EQ(sc->getScrollInfo().y.position, 120);

    // Past the range it stops at the maximum; at the maximum nothing changes.
    sc->setZoom({10.0, 10.0}, {0, 0}, false);
    EXPECT_EQ(sc->zoom, 4.0);
    const ScrollInfo at4 = sc->getScrollInfo();
    // The factor is already 4, so a request for 5 is cut back to the present value. The position
    // must not move either, or repeated zooming at the limit would make the content drift.
    sc->setZoom({5.0, 5.0}, {0, 0}, false);
    EXPECT_EQ(sc->getScrollInfo().x.position, at4.x.position);

    // A plain container has no zoom range: nothing happens.
    ZRScrollContainer* plain = make(400, 300, {}, {});
    plain->setZoom({2.0, 2.0}, {0, 0}, false);
    // make has set the fixture's content to that of the plain container, so this is not the zoomed
    // content from above.
    EXPECT_EQ(content->getRect().w, 400);
}

TEST_F(ScrollContainerTest, OverlayBarsTakeNoRoomAndCarryTheirClass) {
    const ScrollAxisOptions overlay = ScrollAxisOptions().withOverlay(true);
    ZRScrollContainer* sc = make(400, 300, overlay, overlay.withAutoHide(true));
    // The bars are on, yet the scroll root has the full 200 by 100, where ordinary bars would
    // leave 188 by 88.
    EXPECT_EQ(sc->getScrollRoot()->getRect(), (Rect{0, 0, 200, 100}));
    EXPECT_EQ(sc->getHorizontalScrollBar().getOpacity(), 1.0f);
    EXPECT_EQ(sc->getVerticalScrollBar().getOpacity(), 0.0f) << "auto-hiding bars wait for a scroll";
    const ZRID overlayClass = makeZRID("overlay");
    EXPECT_TRUE(sc->getHorizontalScrollBar().getCSSNode().hasClass(overlayClass));
    // Overlay bars paint above the content.
    EXPECT_EQ(sc->getLastChild(), &sc->getVerticalScrollBar());
    // Default options turn overlay off again, and the class has to go with it, or the bar would
    // keep the overlay style.
    sc->setScrollAxisOptions({});
    EXPECT_FALSE(sc->getHorizontalScrollBar().getCSSNode().hasClass(overlayClass));
}

TEST_F(ScrollContainerTest, AutoHidingOverlayBarsShowOnScrollAndFadeAfterTheDelay) {
    struct Case {
        const char* what;
        int fadeDelayMs; // the container's; -1 takes the context's 1500 ms
        double opaqueAt, fadingAt; // seconds after the scroll (the fade takes 0.4)
    };
    // The last time of each row lies inside the fade, which runs from the delay to 0.4 s after it:
    // 1.6 in 1.5 to 1.9, 0.3 in 0.2 to 0.6, and 0.15 in 0 to 0.4.
    const Case cases[] = {
        {"the context's delay", -1, 1.4, 1.6}, {"its own delay", 200, 0.15, 0.3}, {"no delay", 0, 0.0, 0.15}};
    const ScrollAxisOptions overlay = ScrollAxisOptions().withOverlay(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZRScrollContainer* sc = make(400, 300, overlay, overlay.withAutoHide(true));
        sc->setScrollbarFadeDelay(c.fadeDelayMs);
        // The test drives the clock itself, so the fade does not depend on real time. Each case
        // starts again at 10.
        context->renderTime = 10.0;
        auto animate = [&](double seconds) {
            context->renderTime += seconds;
            AnimationManager::current().update();
        };
        ZRScrollBar& v = sc->getVerticalScrollBar();
        ASSERT_EQ(v.getOpacity(), 0.0f);
        sc->scrollTo({0, 50}, true);
        // No animation update has run yet, so the scroll itself has to make the bar opaque.
        EXPECT_EQ(v.getOpacity(), 1.0f) << "opaque right after the scroll";
        // One update with the clock still at the moment of the scroll; the times in the table
        // count from here.
        animate(0);
        animate(c.opaqueAt);
        EXPECT_EQ(v.getOpacity(), 1.0f);
        // animate adds to the clock, so the step is the difference: 1.6 - 1.4 = 0.2 s in the first
        // case.
        animate(c.fadingAt - c.opaqueAt);
        EXPECT_GT(v.getOpacity(), 0.0f);
        EXPECT_LT(v.getOpacity(), 1.0f) << "fading";
        // Takes the three cases to 2.1, 0.8 and 0.65 s, each past the end of its fade at 1.9, 0.6
        // and 0.4.
        animate(0.5);
        EXPECT_EQ(v.getOpacity(), 0.0f);
        // A bar that does not hide on its own stays as it is.
        EXPECT_EQ(sc->getHorizontalScrollBar().getOpacity(), 1.0f);
        // Flashing again starts from opaque.
        sc->flashOverlayScrollbars();
        EXPECT_EQ(v.getOpacity(), 1.0f);
        delete sc;
    }
}

TEST_F(ScrollContainerTest, ResourceKeysSetOptionsAndUnknownWordsKeepThem) {
    registerDefaultWidgets();
    auto* w = add(new ZRBaseWindow(), {0, 0, 200, 100});
    // The scroll-axis key sets both axes, and the later scroll-axis-y changes y alone. Its unknown
    // word "sometimes" leaves the bar at the "auto" set just before, so y differs from x in its
    // alignment only. The second container shows the same for wheel-scroll, where "sideways"
    // leaves the default.
    const qk::ImmutableString text("ZRScrollContainer\n"
                                   "\tscroll-axis\n\t\tscrollbar auto\n\t\toverlay true\n"
                                   "\tscroll-axis-y\n\t\talign end\n\t\tscrollbar sometimes\n"
                                   "\twheel-scroll flip-auto\n"
                                   "\tscrollbar-fade-delay 250\n"
                                   "\toverflow-fadeout false\n"
                                   "\tresize-scroll false\n"
                                   "\tdisable-overscroll true\n"
                                   "\tscroll-predominant-axis true\n"
                                   "\tZRWidget\n\t\tid content\n"
                                   "ZRScrollContainer\n"
                                   "\twheel-scroll sideways\n");
    ASSERT_TRUE(w->loadResourceString(text));
    ASSERT_EQ(w->getChildCount(), 2);
    auto* sc = typedCast<ZRScrollContainer>(w->getFirstChild());
    ASSERT_NE(sc, nullptr);
    const ScrollAxisOptions both = ScrollAxisOptions().withScrollbar(Mode::Auto).withOverlay(true);
    EXPECT_EQ(sc->getScrollAxisOptionsX(), both);
    EXPECT_EQ(sc->getScrollAxisOptionsY(), both.withAlignContent(AlignContent::End));
    EXPECT_EQ(sc->getWheelScrolling(), ZRScrollContainerBase::WheelScrolling::FlipAuto);
    EXPECT_EQ(sc->getScrollbarFadeDelay(), 250);
    EXPECT_FALSE(sc->getPaintOverflowFadeout());
    EXPECT_FALSE(sc->getResizeAutoScroll());
    EXPECT_TRUE(sc->getDisableOverscroll());
    EXPECT_TRUE(sc->getScrollPredominantAxis());
    // A child in the resource becomes the content, inside the scroll root.
    ASSERT_NE(sc->getContent(), nullptr);
    EXPECT_EQ(sc->getContent()->getID(), makeZRID("content"));
    // Two of the keys reach the scrolling code as flags, and they go into different fields of the
    // options.
    const ScrollOptions so = sc->getScrollOptions();
    EXPECT_TRUE(so.optionFlags & ScrollOptions::kNoOverscroll);
    EXPECT_TRUE(so.lockFlags & ScrollOptions::kLockDominantAxis);

    auto* plain = typedCast<ZRScrollContainer>(w->getLastChild());
    ASSERT_NE(plain, nullptr);
    // The second container also shows that the keys of the first did not carry over to it:
    // resize-scroll is still on and the axis options are the defaults.
    EXPECT_EQ(plain->getWheelScrolling(), ZRScrollContainerBase::WheelScrolling::On);
    EXPECT_TRUE(plain->getResizeAutoScroll());
    EXPECT_EQ(plain->getScrollAxisOptionsX(), ScrollAxisOptions());
}

} // namespace
} // namespace zr::test
