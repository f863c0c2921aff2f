#include "styled_scene.h"
#include "zr/layout/layout_stats.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

// After gtest: the X headers define macros that clash with it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// The styled window over time: idle frames, a resize and closing.

namespace e2e {
namespace {

using WindowStateConcurrent = StyledWindow;

TEST_F(WindowStateConcurrent, IdleFramesDoNoWorkAndLetTheAppThreadSleep) {
    pointerTo(kWidth + 50, kHeight + 50);
    settle(4);
    const uint64_t styles = zr::ZRWidget::ms_stylesRecomputed;
    const uint64_t lists = zr::ZRWidget::ms_drawListsRecorded;
    const uint64_t layouts = zr::LayoutStats::ms_passes;
    const int drawn = framesDrawn;
    settle(5);
    EXPECT_EQ(zr::ZRWidget::ms_stylesRecomputed, styles);
    EXPECT_EQ(zr::ZRWidget::ms_drawListsRecorded, lists);
    EXPECT_EQ(zr::LayoutStats::ms_passes, layouts);
    EXPECT_EQ(framesDrawn, drawn) << "nothing changed, nothing is drawn";
    // With nothing to do the framework waits for events; the backend then
    // sleeps at least a fifth of a second, so it wakes fewer than 5 times a
    // second.
    EXPECT_GE(lastWait, 200);
    passWaits = true;
    // The first pass learns that the window's swaps do not wait for the
    // display and comes back at once, as the program's first does.
    step();
    step();
    EXPECT_GE(native->waitMs(), 200);
}

// How the window was left before the app thread runs on its own.
enum class Left { Untouched, PointerOnAChipAfterItsTransition, AChipFocusedByAClick };

class IdleAppThreadConcurrent : public StyledWindow, public ::testing::WithParamInterface<Left> {
protected:
    void leave(Left how) {
        if (how == Left::Untouched) {
            pointerTo(kWidth + 50, kHeight + 50);
        } else {
            const qk::RectT<int> chip = windowRect(how == Left::AChipFocusedByAClick ? "chip2" : "chip1");
            pointerTo(chip.x + chip.w / 2, chip.y + chip.h / 2);
            if (how == Left::AChipFocusedByAClick) {
                button(1, true);
                button(1, false);
            }
            // The hover transition runs to its end on the clock.
            settle(2);
            step(1.1);
        }
        settle(4);
    }
};

// The app thread left to its own loop for a second of real time with no
// input and nothing animating: it sleeps through it and does no work when
// it does wake.
TEST_P(IdleAppThreadConcurrent, WakesFewerThanFiveTimesASecondAndDoesNoWork) {
    leave(GetParam());
    // The wait a frame allows goes to the backend, as in a real program.
    passWaits = true;
    step();
    const uint64_t styles = zr::ZRWidget::ms_stylesRecomputed;
    const uint64_t lists = zr::ZRWidget::ms_drawListsRecorded;
    const uint64_t layouts = zr::LayoutStats::ms_passes;
    const int drawn = framesDrawn;
    const NativeWindow::LoopRun run = native->runLoopFor(std::chrono::seconds(1));
    ASSERT_GE(run.seconds, 1.0);
    // The last pass took the exit record that ended the run.
    const double wakesPerSecond = double(run.passes - 1) / run.seconds;
    EXPECT_LT(wakesPerSecond, 5.0) << run.passes << " passes, " << run.timeouts << " timed out";
    EXPECT_EQ(zr::ZRWidget::ms_stylesRecomputed, styles);
    EXPECT_EQ(zr::ZRWidget::ms_drawListsRecorded, lists);
    EXPECT_EQ(zr::LayoutStats::ms_passes, layouts);
    EXPECT_EQ(framesDrawn, drawn);
}

std::string leftName(const ::testing::TestParamInfo<Left>& info) {
    const char* const names[] = {"Untouched", "PointerOnAChipAfterItsTransition", "AChipFocusedByAClick"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Window, IdleAppThreadConcurrent,
                         ::testing::Values(Left::Untouched, Left::PointerOnAChipAfterItsTransition,
                                           Left::AChipFocusedByAClick),
                         leftName);

// Frames that keep asking for the next one at once but present nothing (a
// hover transition on a clock that does not move, so the picture never
// changes): the app thread's own loop keeps to about the display's rate
// instead of spinning, as no swap waits for the display.
TEST_F(WindowStateConcurrent, FramesThatPresentNothingKeepTheAppThreadToTheDisplaysRate) {
    const qk::RectT<int> chip = windowRect("chip1");
    pointerTo(chip.x + chip.w / 2, chip.y + chip.h / 2);
    settle(4);
    passWaits = true;
    step();
    ASSERT_EQ(lastWait, 0) << "the running transition asks for the next frame at once";
    const int drawn = framesDrawn;
    const NativeWindow::LoopRun run = native->runLoopFor(std::chrono::seconds(1));
    ASSERT_GE(run.seconds, 1.0);
    EXPECT_EQ(framesDrawn, drawn) << "nothing was presented";
    EXPECT_EQ(lastWait, 0) << "the transition still runs";
    // An upper bound only: a display runs at about 60 frames a second.
    const double passesPerSecond = double(run.passes - 1) / run.seconds;
    EXPECT_LT(passesPerSecond, 200.0) << run.passes << " passes, " << run.timeouts << " timed out";
}

// The pointer moved back and forth between two chips far faster than the
// display shows frames: the moves that come while a frame waits for its
// interval are taken with it, so the app thread wakes about twice a frame
// (to learn that input came, and to draw it), not once a move.
TEST_F(WindowStateConcurrent, PointerMovesFasterThanTheDisplayWakeTheAppThreadAboutTwiceAFrame) {
    Display* display = static_cast<Display*>(xDisplay);
    const auto rootCentreOf = [&](const char* id) {
        const qk::RectT<int> r = windowRect(id);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, Window(viewport->platformHandle), DefaultRootWindow(display), r.x + r.w / 2,
                              r.y + r.h / 2, &x, &y, &child);
        return std::pair{x, y};
    };
    const auto [x1, y1] = rootCentreOf("chip1");
    const auto [x2, y2] = rootCentreOf("chip2");
    pointerTo(kWidth + 50, kHeight + 50);
    settle(4);
    passWaits = true;
    step();
    const int drawn = framesDrawn;
    // A connection of its own: the test's is not used while the loop runs.
    std::atomic<int> moves = 0;
    std::thread hand([&, x1 = x1, y1 = y1, x2 = x2, y2 = y2] {
        Display* own = XOpenDisplay(DisplayString(display));
        if (own == nullptr) return;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
        for (int k = 0; std::chrono::steady_clock::now() < end; ++k) {
            XTestFakeMotionEvent(own, -1, k % 2 == 0 ? x1 : x2, k % 2 == 0 ? y1 : y2, CurrentTime);
            XSync(own, False);
            ++moves;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        XCloseDisplay(own);
    });
    const NativeWindow::LoopRun run = native->runLoopFor(std::chrono::seconds(1));
    hand.join();
    const int frames = framesDrawn - drawn;
    ASSERT_GT(frames, 0) << "the hover changes were drawn";
    // About 60 frames a second against the 500 or more moves of the hand.
    EXPECT_LT(2 * run.passes, uint64_t(moves.load()))
        << run.passes << " passes for " << moves.load() << " moves and " << frames << " frames drawn";
}

TEST_F(WindowStateConcurrent, TheFrameworkKnowsTheScreenItsWindowIsOn) {
    const std::vector<zr::PlatformMonitor>& monitors = zr::ZRSystem::getIO().monitors;
    ASSERT_EQ(monitors.size(), 1u) << "the test server's one screen";
    EXPECT_GT(monitors[0].rect.w, 0);
    EXPECT_GT(monitors[0].rect.h, 0);
    EXPECT_NE(monitors[0].nativeHandle, 0u);
    EXPECT_EQ(zr::ViewportMgr::instance(context)->platformGetMonitor(viewport), &monitors[0]);
}

TEST_F(WindowStateConcurrent, ResizingLaysTheTreeOutAgainAtTheNewSize) {
    native->resize(500, 360);
    settle(4);
    shot = capture();
    ASSERT_EQ(shot.width, 500);
    ASSERT_EQ(shot.height, 360);
    EXPECT_EQ(root->getRect(), (qk::RectT<int>{0, 0, 500, 360}));
    const qk::RectT<int> top = windowRect("top");
    EXPECT_EQ(top.x, (500 - 338) / 2);
    // The wider flex line now holds all three chips.
    EXPECT_EQ(windowRect("chip3").y, windowRect("chip1").y);
    EXPECT_TRUE(nearColour(centreOf("panel"), 0x3060C0)) << std::hex << centreOf("panel");
    EXPECT_TRUE(nearColour(shot.at(499, 359), 0x202020)) << std::hex << shot.at(499, 359);
}

TEST_F(WindowStateConcurrent, ClosingTheWindowEndsTheAppThreadsLoop) {
    sendCloseRequest();
    for (int i = 0; i < 10 && !native->quitting(); ++i)
        step();
    EXPECT_TRUE(closeAsked);
    ASSERT_TRUE(native->quitting()) << "the framework asked to quit";
    // From here the backend runs no frames; the exit record ends its loop.
    const int drawn = framesDrawn;
    EXPECT_TRUE(native->finish());
    EXPECT_EQ(framesDrawn, drawn);
}

} // namespace
} // namespace e2e
