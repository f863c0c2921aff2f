// The bundle's editor in the in-process host, the host's window holding the
// keyboard focus: the keys the host offers to the view are the editor's
// only while one of its fields holds them. A click on the browse cap opens
// the preset browser with its search field focused (the click gives the
// editor's window the X focus); Escape empties, then closes it, and the
// focus goes back to the host's window.
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
// X.h's macros clash with names of GoogleTest's.
#undef None
#undef Bool

#include <gtest/gtest.h>

#include "../vst3/test_host.h"
#include "../x11_host/host_windows.h"

#include <thread>

namespace zra::test {
namespace {

using namespace vst3;

constexpr int kWidth = 1400, kHeight = 449;
// The middle of the browse cap at the panel's design size.
constexpr int kCapX = 20, kCapY = 434;

void tapKey(Display* display, const char* keysym) {
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

void click(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

Window focusWindow(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

TEST(Vst3EditorKeys, TheViewTakesOfferedKeysOnlyWhileAFieldHoldsThem) {
    HostWindows windows;
    if (!windows.open()) GTEST_SKIP() << "no Xvfb";
    Bundle bundle(true);
    ASSERT_TRUE(bundle.loaded());
    RunLoop loop;
    PlugFrame frame;
    frame.loop = &loop;
    const Window parent = windows.makeHostWindow(kWidth, kHeight);
    XSetInputFocus(windows.display, parent, RevertToParent, CurrentTime);
    XSync(windows.display, False);
    {
        HostedPlugin plugin(bundle);
        ASSERT_TRUE(plugin.ok());
        IPlugView* view = plugin.controller->createView("editor");
        ASSERT_NE(view, nullptr);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(HostWindows::asParent(parent), kPlatformTypeX11EmbedWindowID), result::kOk);
        const auto spin = [&] { loop.spinOnce(5); };
        ASSERT_TRUE(waitUntil([&] { return windows.drawnOver(parent); }, spin)) << "the editor never showed";
        const auto taken = [&] { return view->onKeyDown(TChar('a'), 0, 0) == result::kTrue; };
        // Bounded, the host's loop running meanwhile.
        const auto within = [&](std::chrono::seconds limit, const std::function<bool()>& done) {
            const auto end = std::chrono::steady_clock::now() + limit;
            while (!done() && std::chrono::steady_clock::now() < end) spin();
            return done();
        };
        EXPECT_FALSE(taken()) << "no field has the keys yet";

        // A panel that has just drawn may not take the first click yet.
        for (int attempt = 0; attempt < 5 && !taken(); ++attempt) {
            click(windows.display, kCapX, kCapY);
            within(std::chrono::seconds(10), taken);
        }
        ASSERT_TRUE(taken()) << "the search field did not take the keys";
        EXPECT_EQ(view->onKeyUp(TChar('a'), 0, 0), result::kTrue);
        EXPECT_NE(focusWindow(windows.display), parent) << "the editor's window has the keys";

        for (int press = 0; press < 3 && taken(); ++press) {
            tapKey(windows.display, "Escape");
            within(std::chrono::seconds(10), [&] { return !taken(); });
        }
        EXPECT_FALSE(taken()) << "Escape closed the browser; the host's keys are its own again";
        EXPECT_TRUE(within(std::chrono::seconds(20), [&] { return focusWindow(windows.display) == parent; }))
            << "the focus went back to the host's window";
        EXPECT_EQ(view->removed(), result::kOk);
        EXPECT_EQ(view->release(), 0u);
    }
}

} // namespace
} // namespace zra::test
