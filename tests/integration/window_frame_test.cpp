/*
 * Drives framed windows through moving, resizing, maximizing and closing, and a message dialog and
 * a popup through the keyboard. The fixture opens a 400 by 300 window and keeps its content root,
 * where addWindow places the framed window under test. Input goes to the X server first, so the
 * widgets have seen it only once settle or step has run frames; the tests therefore settle before
 * they read a rectangle, a flag or the focus. Maximizing and closing take time as well, which
 * passes when step is given seconds.
 */
#include "sized_popup.h"
#include "window_app.h"
#include "zr/containers/message_dialog.h"
#include "zr/containers/zr_message_dialog.h"
#include "zr/containers/zr_popup_window.h"
#include "zr/containers/zr_window.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_root.h"
#include "zr/widget/widget_listener.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <vector>

// Framed windows, dialogs and popups in a real X window: XTest plays the
// user's hand and the framework's answer is read from the widgets.

namespace e2e {
namespace {

using Rect = qk::RectT<int>;
using zr::ZRWindow;
using namespace zr::window_setting;

// The popup test looks this widget up by its id and gives it the focus before the popup opens.
constexpr const char* kResource = "ZRWidget\n"
                                  "\tid base\n";
// Flat colours let one pixel tell what is painted there: the tests look for the window body's
// #3060c0 in a screenshot.
constexpr const char* kSheet = "ZRWindow { background-color: #3060c0; }\n"
                               ".mover { background-color: #c0c000; }\n"
                               ".close-btn { background-color: #c00000; }\n"
                               "ZRMessageDialog { background-color: #208020; }\n";

// A framed window that asks its owner before it closes: the answer waits
// until the test gives it.
class AskingWindow : public ZRWindow {
public:
    AskingWindow() {
        setOnCloseRequest([this](zr::CloseRequest& request) {
            ++requests;
            // The continuation is kept instead of called, so the close stays undecided until
            // answer(). Another request before that would replace the one kept here.
            request.defer([this](zr::CloseRequest::Continuation next) { pending = std::move(next); });
        });
    }
    void answer(bool closeIt) {
        // Moved out and cleared before the call: agreeing may end this window, so no member is
        // touched afterwards, and a second answer() finds nothing to call. With nothing pending
        // this does nothing.
        zr::CloseRequest::Continuation next = std::move(pending);
        pending = {};
        if (next) next(closeIt);
    }
    int requests = 0;
    zr::CloseRequest::Continuation pending;
};

class WindowFrameConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        open(400, 300, kResource, kSheet);
        panel = viewport->root->getContentRoot();
        settle(4);
    }
    // Adds a framed window at r under the content root. The pointer dangles once the window has
    // closed, so tests that close it watch it through a WidgetSafePtrT.
    template <typename W = ZRWindow> W* addWindow(Rect r) {
        auto* w = new W();
        zr::LayoutParams bar;
        // The title may shrink to nothing or stretch to 10000, and is 20 high: with the window at
        // y 40, a press at y 50 lands halfway down it.
        bar.minWidth = 0, bar.prefWidth = 60, bar.maxWidth = 10000;
        bar.setHeight(20);
        w->getTitleLabel().setLayoutParams(bar);
        zr::LayoutParams button;
        button.setWidth(16);
        button.setHeight(16);
        w->getCloseButton().setLayoutParams(button);
        w->getMaximizeButton().setLayoutParams(button);
        w->setOwnStyleContext(&styles);
        w->setRect(r);
        {
            // The blocker lives for this scope only, so it covers the insertion and not the
            // maximizing or closing a test does later.
            zr::AnimationBlocker shown(true);
            panel->addChildRelative(w, zr::WidgetZRel::Before, nullptr);
        }
        settle(3);
        return w;
    }
    // Presses at from, moves there in steps and lets go; a frame after each.
    void drag(int fromX, int fromY, int toX, int toY) {
        pointerTo(fromX, fromY);
        settle(1);
        button(1, true);
        settle(1);
        for (int i = 1; i <= 4; ++i) {
            // Multiplying before dividing makes the last step land exactly on the target: x from
            // 120 to 180 goes 135, 150, 165, 180.
            pointerTo(fromX + (toX - fromX) * i / 4, fromY + (toY - fromY) * i / 4);
            settle(1);
        }
        button(1, false);
        settle(2);
        lastFrame = capture();
    }
    static qk::Vec2T<int> centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

    zr::ZRWidget* panel = nullptr;
};

TEST_F(WindowFrameConcurrent, DraggingTheTitleBarMovesTheWindow) {
    ZRWindow* w = addWindow({40, 40, 200, 150});
    drag(120, 50, 180, 90);
    // The drag went 60 right and 40 down, so 40,40 becomes 100,80 and the size stays.
    EXPECT_EQ(w->getRect(), (Rect{100, 80, 200, 150}));
    EXPECT_TRUE(nearColour(lastFrame.at(150, 180), 0x3060c0)) << std::hex << lastFrame.at(150, 180);
}

TEST_F(WindowFrameConcurrent, DraggingEachEdgeResizesTheWindow) {
    ZRWindow* w = addWindow({100, 80, 200, 150});
    // The window covers x 100 to 300 and y 80 to 230, and each press lands 2 pixels outside one
    // edge. The opposite edge must stay: pulling the left one by 20 gives x 80 and width 220,
    // still ending at 300.
    struct Case {
        int fromX, fromY, toX, toY;
        Rect after;
    } cases[] = {
        {302, 150, 332, 150, {100, 80, 230, 150}}, // right
        {98, 150, 78, 150, {80, 80, 220, 150}},    // left
        {200, 78, 200, 58, {100, 60, 200, 170}},   // top
        {200, 232, 200, 262, {100, 80, 200, 180}}, // bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromX << "," << c.fromY);
        // Every case counts from the same rectangle, so the previous resize is undone and laid out
        // first.
        w->setRect(100, 80, 200, 150);
        settle(2);
        drag(c.fromX, c.fromY, c.toX, c.toY);
        EXPECT_EQ(w->getRect(), c.after);
    }
}

TEST_F(WindowFrameConcurrent, DoubleClickingTheTitleMaximizesOverTheWholeWindowAndBack) {
    ZRWindow* w = addWindow({40, 40, 200, 150});
    pointerTo(120, 50);
    settle(1);
    // The clock stands still between the two presses, so they fall within the double-click time.
    for (int i = 0; i < 2; ++i) {
        button(1, true);
        button(1, false);
    }
    settle(2);
    ASSERT_TRUE(w->hasWindowSetting(kMaximized));
    // The animation runs on the test's clock.
    step(0.1);
    const Rect moving = w->getRect();
    EXPECT_LT(moving.x, 40);
    step(0.5);
    settle(2);
    EXPECT_EQ(w->getRect(), viewport->root->getPaddingRect());
    lastFrame = capture();
    // This corner lies far outside the original window, which ended at 240,190, so it is blue only
    // if the larger size was painted too.
    EXPECT_TRUE(nearColour(lastFrame.at(390, 290), 0x3060c0)) << std::hex << lastFrame.at(390, 290);

    // The maximized window's title bar is now at the top of the viewport, hence y 10.
    pointerTo(120, 10);
    settle(1);
    for (int i = 0; i < 2; ++i) {
        button(1, true);
        button(1, false);
    }
    settle(2);
    step(0.6);
    settle(2);
    EXPECT_FALSE(w->hasWindowSetting(kMaximized));
    EXPECT_EQ(w->getRect(), (Rect{40, 40, 200, 150}));
    // The same rectangle is not enough: the window must be back under its first parent with no
    // placeholder left behind.
    EXPECT_EQ(w->getParent(), panel);
    EXPECT_EQ(w->getPlaceholder(), nullptr);
}

TEST_F(WindowFrameConcurrent, TheCloseButtonWaitsForADeferredAnswerAndAVetoKeepsTheWindow) {
    auto* w = addWindow<AskingWindow>({40, 40, 200, 150});
    zr::WidgetSafePtrT<zr::ZRWidget> alive(w);
    // Taken once for both clicks, as a vetoed window stays where it was.
    const Rect close = w->getCloseButton().getRectInRoot();
    ASSERT_GT(close.w, 0);
    click(centre(close).x, centre(close).y);
    settle(3);
    EXPECT_EQ(w->requests, 1);
    ASSERT_NE(alive.get(), nullptr);
    EXPECT_TRUE(static_cast<bool>(w->pending)) << "the answer is pending";
    EXPECT_FALSE(w->isDying());
    w->answer(false);
    settle(2);
    ASSERT_NE(alive.get(), nullptr) << "vetoed";
    EXPECT_FALSE(w->isClosing());
    EXPECT_FALSE(w->isDying());
    // Asked again, it goes.
    click(centre(close).x, centre(close).y);
    settle(3);
    EXPECT_EQ(w->requests, 2);
    w->answer(true);
    settle(2);
    step(0.5);
    settle(2);
    EXPECT_EQ(alive.get(), nullptr);
}

TEST_F(WindowFrameConcurrent, QuittingWaitsForADeferringWindowAndGoesOnWhenItAgrees) {
    auto* asking = addWindow<AskingWindow>({40, 40, 200, 150});
    zr::WidgetSafePtrT<zr::ZRWidget> alive(asking);
    // The window manager's close of the main window closes the app.
    sendCloseRequest();
    settle(4);
    EXPECT_TRUE(closeAsked);
    ASSERT_NE(alive.get(), nullptr);
    EXPECT_EQ(asking->requests, 1);
    EXPECT_FALSE(native->quitting()) << "waiting for the window's answer";
    asking->answer(true);
    // Once the framework asks to quit the backend runs no more frames.
    for (int i = 0; i < 10 && !native->quitting(); ++i)
        step(0.3);
    // Frames stop once quitting starts, so the window may be marked as dying without having been
    // destroyed yet.
    EXPECT_TRUE(alive.get() == nullptr || alive->isDying());
    ASSERT_TRUE(native->quitting()) << "the last window gone, the app closes";
    EXPECT_TRUE(native->finish());
}

TEST_F(WindowFrameConcurrent, EnterPressesTheDialogsDefaultButton) {
    std::vector<zr::ZRID> answers;
    zr::MessageDialog request(zr::MessageDialogKind::YesNo);
    request.title = qk::ImmutableString("Replace the preset?");
    request.defaultButton = zr::message_button::kNo;
    request.show(root, [&](zr::ZRID id, zr::ZRMessageDialog*) { answers.push_back(id); });
    settle(4);
    step(0.3);
    settle(2);
    lastFrame = capture();
    tapKey(XK_Return);
    settle(3);
    // Comparing the whole list also proves that the callback ran exactly once.
    EXPECT_EQ(answers, std::vector<zr::ZRID>{zr::message_button::kNo});
}

TEST_F(WindowFrameConcurrent, EscapeClosesAPopupAndTheFocusComesBack) {
    zr::ZRWidget* field = widget("base");
    field->setIsFocusable(true);
    // Focused before the popup opens, so that there is a place for the focus to return to.
    zr::ZRWidget::setFocusedWidget(field, 2);
    // A popup below a focused widget, its inner widget focused.
    auto* popup = new SizedPopup(field);
    zr::WidgetSafePtrT<zr::ZRWidget> alive(popup);
    auto* inner = new zr::ZRWidget();
    inner->setIsFocusable(true);
    inner->setRect(0, 0, 40, 20);
    popup->addChildRelative(inner, zr::WidgetZRel::Before, nullptr);
    ASSERT_TRUE(popup->show(zr::PopupAlignment(zr::Align::Bottom)));
    zr::ZRWidget::setFocusedWidget(inner, 2);
    settle(3);
    // Without the focus inside the popup first, finding it on the field at the end would prove
    // nothing.
    ASSERT_EQ(zr::ZRWidget::getFocusedWidget(), inner);
    tapKey(XK_Escape);
    settle(3);
    step(0.5);
    settle(2);
    EXPECT_EQ(alive.get(), nullptr) << "Escape closes the popup";
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), field) << "the focus goes back where it was";
}

} // namespace
} // namespace e2e
