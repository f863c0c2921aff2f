/*
 * Drives the widget inspector from the keyboard shortcut to a finished pick and checks both widget
 * state and screen pixels. The fixture places one pick target in a window and connects the widget
 * event signal to the debug shortcut handler, so that real key presses can open the inspector. The
 * test then runs as one sequence in which the steps build on each other: open, arm, hover, pick,
 * move away, reopen. Screenshots taken before and during the hover show where the overlay paints.
 */
#include "page_window.h"

#include "qk/container/signal.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/devtools/debug_info/pages/page_widget_tree.h"
#include "zr/devtools/debug_info/zr_debug.h"
#include "zr/devtools/debug_info/zr_debug_window.h"
#include "zr/input/input_state.h"
#include "zr/widget/widget_event.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string_view>

// The inspector as a user reaches it: Shift+Ctrl+I opens "Debug Info", the
// inspect latch arms picking, the overlay follows the pointer and a click
// picks the widget under it, all through XTest.

namespace e2e {
namespace {

class DebugWindowInspect : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked here before the window is used.
        if (HasFatalFailure()) return;
        // The margin of 6 pixels matters to the test: the overlay's tint is probed 3 pixels below
        // the target, inside the margin, and 12 pixels below, outside it.
        open(1000, 700, "ZRWidget\n\tid spacer\n\tlp\n\t\theight 10\n",
             ".target { margin: 6px; padding: 5px; background-color: #FFFFFF; }");
        if (HasFatalFailure()) return;
        target = addPickTarget(root, 120, 60);
        // What the application's start-up installs, for this test's context.
        shortcuts.setCallback(this, &DebugWindowInspect::onWidgetEvent);
        shortcuts.connect(zr::InputState::current()->widgetEvent);
        settle();
    }
    // The slot is disconnected while the application still stands, before the base class takes it
    // down. GoogleTest runs TearDown even after a failed SetUp, so this can also run before the
    // slot was ever connected.
    void TearDown() override {
        shortcuts.disconnect();
        WindowApp::TearDown();
    }
    // The handled flag is passed on by reference, so the shortcut handler can mark the event as
    // used.
    void onWidgetEvent(zr::ZRWidget*, const zr::WidgetEvent& event, bool& handled) {
        zr::handleDebugShortcut(event, handled);
    }
    // The modifiers must be down before the letter is tapped and are released afterwards, or later
    // clicks would arrive with Shift and Ctrl held.
    void openInspector() {
        holdKey(XK_Shift_L, true);
        holdKey(XK_Control_L, true);
        tapKey(XK_i);
        holdKey(XK_Control_L, false);
        holdKey(XK_Shift_L, false);
        settle();
    }
    // Looks at the direct children of the viewport's root, where the inspector is expected to
    // appear as a top-level widget.
    int debugWindowCount() const {
        int n = 0;
        for (zr::ZRWidget* w = viewport->root->getFirstChild(); w != nullptr; w = w->getNextSibling())
            if (zr::typedCast<zr::ZRDebugWindow>(w) != nullptr) ++n;
        return n;
    }
    zr::ZRDebugWindow* debugWindow() const {
        for (zr::ZRWidget* w = viewport->root->getFirstChild(); w != nullptr; w = w->getNextSibling())
            if (auto* window = zr::typedCast<zr::ZRDebugWindow>(w)) return window;
        return nullptr;
    }
    void clickAt(const qk::RectT<int>& r) {
        click(r.x + r.w / 2, r.y + r.h / 2);
        settle();
    }

    qk::Slot<zr::ZRWidget*, const zr::WidgetEvent&, bool&> shortcuts;
    PickTarget* target = nullptr;
};

TEST_F(DebugWindowInspect, ShortcutLatchHoverAndClickPickTheWidget) {
    EXPECT_EQ(debugWindowCount(), 0);
    openInspector();
    zr::ZRDebugWindow* window = debugWindow();
    ASSERT_NE(window, nullptr) << saveLastFrame("no_window");
    zr::PageWidgetTree* page = window->getWidgetTreePage();
    ASSERT_NE(page, nullptr);
    const qk::RectT<int> targetRect = target->getRectInRoot(false);
    // If the inspector covered the target, the pointer would reach the inspector instead and the
    // pixel comparisons below would sample the wrong widget.
    ASSERT_FALSE(window->getRectInRoot(false).intersects(targetRect)) << "the target stays in sight";
    // Taken with the inspector already open but not yet armed, so the difference to the hover
    // picture comes from the steps in between.
    const Screenshot before = capture();

    clickAt(window->inspectLatch()->getRectInRoot(false));
    ASSERT_TRUE(page->isArmed()) << saveLastFrame("latch");
    EXPECT_EQ(window->inspectLatch()->getValue(), 1);

    pointerTo(targetRect.x + targetRect.w / 2, targetRect.y + targetRect.h / 2);
    settle();
    zr::InspectOverlay* overlay = page->getOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getTarget(), target);
    EXPECT_EQ(overlay->getVisibility(), zr::Visibility::Visible);
    const Screenshot hovered = capture();
    const int cx = targetRect.x + targetRect.w / 2;
    EXPECT_NE(hovered.at(cx, targetRect.y + targetRect.h / 2), before.at(cx, targetRect.y + targetRect.h / 2))
        << "content tinted " << saveLastFrame("hover");
    EXPECT_NE(hovered.at(cx, targetRect.bottom() + 3), before.at(cx, targetRect.bottom() + 3))
        << "margin tinted";
    EXPECT_EQ(hovered.at(cx, targetRect.bottom() + 12), before.at(cx, targetRect.bottom() + 12))
        << "beyond it";

    clickAt(targetRect);
    EXPECT_EQ(target->mouseEvents, 0) << "the pick is swallowed";
    EXPECT_FALSE(page->isArmed());
    EXPECT_EQ(window->inspectLatch()->getValue(), 0) << "the latch lets go";
    EXPECT_EQ(page->getSelectedWidget(), target) << "the tree selects it " << saveLastFrame("picked");
    EXPECT_NE(page->getHeader()->getText().view().find(".target"), std::string_view::npos);
    // The press that picked never reached the widget: no state of it shows.
    pointerTo(targetRect.right() + 200, targetRect.bottom() + 100);
    settle();
    const std::string_view header = page->getHeader()->getText().view();
    EXPECT_EQ(header.find(":active"), std::string_view::npos) << header;
    EXPECT_EQ(header.find(":hover"), std::string_view::npos) << header;
    EXPECT_EQ(page->getStylesPanel().getWidget(), target);
    EXPECT_EQ(overlay->getVisibility(), zr::Visibility::Gone);

    openInspector();
    EXPECT_EQ(debugWindowCount(), 1) << "one inspector at a time";
    // Disarmed, the application hears its clicks again.
    clickAt(targetRect);
    // The counter was still 0 after the pick, so a value above 0 comes from clicks that now get
    // through.
    EXPECT_GT(target->mouseEvents, 0);
}

} // namespace
} // namespace e2e
