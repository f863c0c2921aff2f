/*
 * Puts something over the test window, takes it away and counts the pixels in which the screen
 * then differs from a full repaint; zero is expected. The fixture opens one scene at the UI scale
 * given by the test parameter, turns the server's backing store off for that window and checks
 * that the first picture already matches. The tests then bring a tooltip, a plain X window or a
 * menu as the cover. For the two popups the X window id is read while they are up, so that their
 * leaving can be awaited before pixels are compared.
 */
#include "tooltip_window_app.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <string>

// Another window over ours, then gone, on a server that keeps nothing under
// other windows: the pixels it covered are lost, and the window shows them
// again from the picture it keeps, at UI scale 1 and 2. Popups have X
// windows of their own.

namespace e2e {
namespace {

// The items are appended last because they nest by tabs under the closing "items" line; the first
// pass adds an item with the text Row0, the last one Row29.
std::string exposeScene() {
    std::string scene = "ZRWidget\n"
                        "\tid target\n"
                        "\ttooltip: \"FILTER RANGE sets the cutoff of the filter\"\n"
                        "\tlp\n\t\twidth 160\n\t\theight 40\n"
                        "ZRMenuButton\n"
                        "\tid menu\n"
                        "\tlp\n\t\twidth 80\n\t\theight 24\n"
                        "\titems\n";
    // Taller than the window: the menu opens in a window of its own.
    for (int i = 0; i < 30; ++i)
        scene += "\t\titem\n\t\t\ttext Row" + std::to_string(i) + "\n";
    return scene;
}

const char* const kSheet = "#root { background-image: linear-gradient(to bottom, #203040, #402010) }"
                           "#target { background-color: #808080; border-radius: 8px }"
                           "ZRMenuWindow { background-color: #3060c0 }"
                           "ZRTooltip { background-color: #c0c040; color: #000000; padding: 6px 10px;"
                           " font-family: \"DejaVu Sans\"; font-size: 16px }";

class ExposeConcurrent : public TooltipWindowApp, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // asked for here before the display is used.
        if (IsSkipped() || HasFatalFailure()) return;
        zr::registerMenuWidgets();
        openAt(GetParam(), true, exposeScene(), kSheet);
        if (HasFatalFailure()) return;
        // Xvfb would keep them for the window; it is told not to.
        Display* display = static_cast<Display*>(xDisplay);
        XSetWindowAttributes keepNothing{};
        keepNothing.backing_store = NotUseful;
        // The CWBackingStore mask makes the server read that one member; the zeroed rest of the
        // structure changes nothing.
        XChangeWindowAttributes(display, Window(viewport->platformHandle), CWBackingStore, &keepNothing);
        XSync(display, False);
        XWindowAttributes now{};
        XGetWindowAttributes(display, Window(viewport->platformHandle), &now);
        ASSERT_EQ(now.backing_store, NotUseful);
        // A baseline: if the picture differed before anything covered it, the later comparisons
        // would prove nothing.
        ASSERT_EQ(pixelsUnlikeAFullRepaint("start"), 0);
    }
    std::string tag(const char* what) const { return std::string(what) + "-x" + std::to_string(scale); }
    void awayFromTheWindow() {
        Display* display = static_cast<Display*>(xDisplay);
        // Screen -1 is the one the pointer is on, and the target is its last pixel at the bottom
        // right.
        XTestFakeMotionEvent(display, -1, DisplayWidth(display, 0) - 1, DisplayHeight(display, 0) - 1,
                             CurrentTime);
        XSync(display, False);
        settle();
    }
    // Waits until the popup's window has left the screen.
    void waitUntilGone(uintptr_t window) {
        // Six steps of 0.05 advance 0.3 before the first look at the X window.
        for (int i = 0; i < 6; ++i)
            step(0.05);
        EXPECT_TRUE(stepUntil([&] { return !viewable(window); })) << "the popup's X window stays";
    }
};

TEST_P(ExposeConcurrent, WhatAClosedTooltipCoveredIsShownAgain) {
    const qk::RectT<int> r = windowRect("target");
    // The second point lies 2 pixels further along both axes at scale 1 and 14 at scale 2, so the
    // pointer really moves.
    zr::ZRTooltip* tip = hoverAt(r.x + 10, r.y + 10, r.x + 12 * scale, r.y + 12 * scale);
    ASSERT_NE(tip, nullptr) << "no tooltip after the delay";
    const std::vector<zr::Viewport*> popups = popupViewports();
    ASSERT_EQ(popups.size(), 1u);
    const uintptr_t window = native->xWindowOf(popups.front());
    ASSERT_TRUE(waitUntilViewable(window));
    const qk::Vec2T<int> size = xWindowSize(window);
    // Area grows with the square of the scale: more than 1000 pixels at scale 1, more than 4000 at
    // scale 2.
    EXPECT_GT(size.x * size.y, 1000 * scale * scale) << "a tooltip that covers something";
    // The pointer leaves first; resting on the target it could bring up another tooltip.
    awayFromTheWindow();
    zr::TooltipManager::current()->killTooltips();
    waitUntilGone(window);
    EXPECT_EQ(stepUntilAFullRepaintShows(tag("tooltip")), 0);
}

TEST_P(ExposeConcurrent, AWindowPassingOverTheWholeWindowLeavesItAsItWas) {
    awayFromTheWindow();
    Display* display = static_cast<Display*>(xDisplay);
    const Window ours = Window(viewport->platformHandle);
    int x = 0, y = 0;
    Window child = 0;
    // The cover is a child of the root window, so our origin is needed in root coordinates.
    XTranslateCoordinates(display, ours, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    const qk::Vec2T<int> size = xWindowSize(ours);
    // A plain window in a colour the scene has nowhere, over all of ours.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xFF00FF;
    // Ten pixels stick out on every side, hence 20 more in width and height. Override-redirect
    // keeps a window manager from moving or framing it, and the server paints the background
    // itself.
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), x - 10, y - 10, unsigned(size.x + 20),
                                       unsigned(size.y + 20), 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    ASSERT_TRUE(waitUntilViewable(cover));
    settle();
    // Counted once the covered window has settled, so that only drawing after the uncovering can
    // raise it.
    const uint64_t drawn = host->getWindowsDrawn();
    XUnmapWindow(display, cover);
    XDestroyWindow(display, cover);
    XSync(display, False);
    EXPECT_EQ(stepUntilAFullRepaintShows(tag("uncovered")), 0);
    EXPECT_EQ(host->getWindowsDrawn(), drawn) << "shown again without drawing the viewport";
}

TEST_P(ExposeConcurrent, WhatAClosedMenuCoveredIsShownAgain) {
    auto* button = zr::typedCast<zr::ZRMenuButton>(widget("menu"));
    ASSERT_NE(button, nullptr);
    const qk::RectT<int> at = windowRect("menu");
    click(at.x + at.w / 2, at.y + at.h / 2);
    ASSERT_TRUE(stepUntil([&] { return button->findMenuWindow() != nullptr; })) << "the press opens the menu";
    for (int i = 0; i < 40; ++i)
        step(1.0 / 60);
    settle();
    zr::Viewport* own = button->findMenuWindow()->getOwnedViewport();
    ASSERT_NE(own, nullptr) << "the menu stayed inside the window";
    // Read before Escape, because afterwards findMenuWindow() returns null and there is no
    // viewport to ask.
    const uintptr_t window = native->xWindowOf(own);
    ASSERT_TRUE(waitUntilViewable(window));
    tapKey(XK_Escape);
    ASSERT_TRUE(stepUntil([&] { return button->findMenuWindow() == nullptr; })) << "Escape closes the menu";
    waitUntilGone(window);
    EXPECT_EQ(stepUntilAFullRepaintShows(tag("menu")), 0);
}

// Every test runs twice, with the suffix /0 for scale 1 and /1 for scale 2.
INSTANTIATE_TEST_SUITE_P(Scales, ExposeConcurrent, ::testing::Values(1, 2));

} // namespace
} // namespace e2e
