/*
 * Checks how touches become coloured strokes on the multi-touch page. Two tests send touches
 * through the platform input and look at both the painter's stroke lists and the pixels in a
 * screenshot; another gives events to the painter directly to pin down the rules for odd
 * sequences. A stroke is active while its finger is down and moves to the finished list on
 * release. Frames must settle between sending touches and reading pixels, since drawing happens
 * later than the input.
 */
#include "page_window.h"

#include "zr/devtools/debug_info/pages/page_multi_touch.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <vector>

// The multi-touch page in a real window. Xvfb has no touch device: touches
// come in through the platform's touch entry points, as the native layer
// delivers them, and what they drew is read back from the window.

namespace e2e {
namespace {

class PageMultiTouchConcurrent : public PageWindow<zr::PageMultiTouch> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        openWithPage(600, 440, kEmptyScene, 420);
    }
    zr::MultiTouchPainter& painter() { return page->getPainter(); }
    // A point of the painter in window pixels.
    qk::Vec2T<int> at(int x, int y) {
        // With the painter at (180, 20) in the window, its point (50, 50) becomes (230, 70).
        const qk::RectT<int> r = painter().getRectInRoot(false);
        return {r.x + x, r.y + y};
    }
    zr::PlatformIO& io() { return zr::ZRSystem::getIO(); }
    void down(qk::Vec2T<int> p, uint64_t id) { io().invokeTouchDown(viewport, p, id, 0); }
    void move(qk::Vec2T<int> p, uint64_t id) { io().invokeTouchMove(viewport, p, id, 0); }
    void up(qk::Vec2T<int> p, uint64_t id) { io().invokeTouchUp(viewport, p, id, 0); }
    // Whether the window shows the dot colour of that touch at p.
    bool dotAt(qk::Vec2T<int> p, uint32_t touchId) {
        const Screenshot shot = capture();
        // Dots are drawn lighter than the stroke's own colour, so the same lightening is applied
        // here. The mask drops the alpha byte.
        const uint32_t want = painter().strokeColor(touchId).lighten(0.2f).value & 0xFFFFFFu;
        const uint32_t seen = shot.at(p.x, p.y) & 0xFFFFFFu;
        // Exchanges red and blue, so 0x112233 becomes 0x332211. Either byte order is accepted, as
        // the colour value and the screenshot need not agree on it; a false result therefore means
        // that neither matched.
        const uint32_t swapped = (want & 0xFF00u) | (want >> 16 & 0xFFu) | (want & 0xFFu) << 16;
        return nearColour(seen, want, 6) || nearColour(seen, swapped, 6);
    }
};

TEST_F(PageMultiTouchConcurrent, TwoTouchesDrawStrokesInTheirColours) {
    // Makes sure the painter has been laid out, as its width is the divisor for the stored points.
    ASSERT_GT(painter().getRect().w, 100);
    down(at(50, 50), 101);
    down(at(200, 60), 202);
    // The moves of the two fingers are interleaved, so points must be sorted to their strokes by
    // touch and not by order of arrival.
    move(at(80, 70), 101);
    move(at(230, 90), 202);
    up(at(80, 70), 101);
    settle();
    ASSERT_EQ(painter().getActive().size(), 1u) << "the second finger is still down";
    ASSERT_EQ(painter().getFinished().size(), 1u);
    const zr::MultiTouchPainter::Points& first = painter().getFinished()[0];
    const zr::MultiTouchPainter::Points& second = painter().getActive()[0];
    // The strokes carry other identifiers than the 101 and 202 sent in: the painter refuses those
    // above 9, yet both touches were drawn. Colours are therefore looked up with the identifier
    // read from the stroke.
    EXPECT_NE(first.touchId, second.touchId);
    EXPECT_EQ(first.points.size(), 2u) << "down and move; the release adds none";
    EXPECT_EQ(second.points.size(), 2u);
    const float w = float(painter().getRect().w);
    // Points are kept as fractions of the width. In a painter 400 wide, (80, 70) is stored as
    // (0.2, 0.175), and one divisor for both axes keeps a stroke's proportions when the size
    // changes.
    EXPECT_FLOAT_EQ(first.points[1].x * w, 80.0f);
    EXPECT_FLOAT_EQ(first.points[1].y * w, 70.0f) << "y is divided by the width too";

    EXPECT_TRUE(dotAt(at(50, 50), first.touchId)) << saveLastFrame("touch-strokes");
    EXPECT_TRUE(dotAt(at(230, 90), second.touchId));

    zr::ZRWidget* clear = page->findWidget<zr::ZRWidget>(zr::makeZRID("clear_button"));
    ASSERT_NE(clear, nullptr);
    const qk::RectT<int> r = clear->getRectInRoot(false);
    click(r.x + r.w / 2, r.y + r.h / 2);
    settle();
    EXPECT_TRUE(painter().getFinished().empty());
    EXPECT_TRUE(painter().getActive().empty());
    EXPECT_FALSE(dotAt(at(50, 50), first.touchId));
}

// Touch events straight to the painter, for the stroke rules.
TEST_F(PageMultiTouchConcurrent, StrokeRules) {
    // Goes past the platform input, so the identifier reaches the painter exactly as given. The
    // result tells whether the painter took the event.
    auto send = [&](zr::EventType type, uint32_t id, int x, int y) {
        zr::WidgetEvent e = zr::WidgetEvent::at(type, x, y, 0);
        e.touchId = id;
        e.touch = true;
        return painter().invokeEvent(e);
    };
    // The steps build on one another: the stroke that this release leaves active is the one the
    // following press continues.
    EXPECT_TRUE(send(zr::EventType::TouchUp, 3, 10, 10));
    ASSERT_EQ(painter().getActive().size(), 1u) << "a release without a press starts a one-point stroke";
    EXPECT_EQ(painter().getActive()[0].points.size(), 1u);

    send(zr::EventType::TouchDown, 3, 20, 20);
    EXPECT_EQ(painter().getFinished().size(), 1u) << "a second press finishes a copy";
    EXPECT_EQ(painter().getActive()[0].points.size(), 2u) << "and goes on in the same stroke";

    EXPECT_FALSE(send(zr::EventType::TouchDown, 10, 20, 20)) << "identifiers above 9 are not taken";
    // The move counts as handled although it changes nothing, unlike the refused press above.
    EXPECT_TRUE(send(zr::EventType::TouchMove, 4, 20, 20));
    EXPECT_EQ(painter().getActive().size(), 1u) << "a move without a stroke starts none";
}

TEST_F(PageMultiTouchConcurrent, OnePointStrokesStayDotsWithDotsOff) {
    // With both kinds of drawing off, whatever still shows is the special case of a stroke that
    // has a single point.
    painter().drawDots = false;
    painter().drawLines = false;
    down(at(60, 60), 7);
    settle();
    const uint32_t id = painter().getActive().at(0).touchId;
    EXPECT_TRUE(dotAt(at(60, 60), id)) << saveLastFrame("touch-one-point");
    move(at(160, 60), 7);
    settle();
    // The second point ends that special case, so even the place where the dot was is empty again.
    EXPECT_FALSE(dotAt(at(60, 60), id)) << "two points, neither lines nor dots";
    // Lifts the finger so that the touch is not left down when the window closes.
    up(at(160, 60), 7);
}

} // namespace
} // namespace e2e
