#include "x_server.h"
#include "xwayland_desktop.h"

#include <X11/Xlib.h>
// X.h's macros clash with names of GoogleTest's.
#undef None
#undef Bool

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The X servers the desktop tests start: Xvfb, and weston's Xwayland with
// the Xvfb its seat reads. XTest's press of a key and its release reach a
// loaded server far apart; a server that repeated held keys would then run
// a shortcut twice. Each keyboard the server lists says whether it repeats.

namespace orvane::e2e {
namespace {

using Connection = std::unique_ptr<Display, int (*)(Display*)>;

// The keyboards the server lists, masters and the devices behind them, by
// name, and those of them that repeat held keys.
struct Keyboards {
    std::vector<std::string> all, repeating;
};

Keyboards keyboardsOf(Display* display) {
    Keyboards found;
    for (const detached::test::KeyboardRepeat& keyboard : detached::test::keyboardRepeats(display)) {
        found.all.push_back(keyboard.name);
        if (keyboard.repeats) found.repeating.push_back(keyboard.name);
    }
    // The core protocol's switch, which a server's -r turns off alone.
    XKeyboardState core{};
    XGetKeyboardControl(display, &core);
    if (core.global_auto_repeat != AutoRepeatModeOff) found.repeating.push_back("the core keyboard's auto-repeat");
    return found;
}

// On `name`'s server no keyboard repeats; with a KeyRepeat every one does,
// and once it goes none again.
void expectRepeatOnlyWhenAsked(const char* name) {
    SCOPED_TRACE(name);
    const Connection display(XOpenDisplay(name), &XCloseDisplay);
    ASSERT_NE(display, nullptr);
    const Keyboards before = keyboardsOf(display.get());
    ASSERT_FALSE(before.all.empty()) << "the server lists no keyboard";
    EXPECT_EQ(before.repeating, std::vector<std::string>{}) << "held keys repeat";
    {
        const detached::test::KeyRepeat repeating(display.get(), 200, 50);
        ASSERT_TRUE(repeating.isOn());
        std::vector<std::string> every = before.all;
        every.push_back("the core keyboard's auto-repeat");
        EXPECT_EQ(keyboardsOf(display.get()).repeating, every) << "a test's repeat reaches every keyboard";
    }
    EXPECT_EQ(keyboardsOf(display.get()).repeating, std::vector<std::string>{}) << "held keys repeat on";
}

TEST(TestServers, KeysRepeatOnTheSharedXvfbOnlyWhenATestAsks) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    expectRepeatOnlyWhenAsked(detached::test::XServer::shared().display());
}

TEST(TestServers, KeysRepeatOnAnXvfbOfATestsOwnOnlyWhenATestAsks) {
    detached::test::XServer own("640x480x24");
    ASSERT_TRUE(own.isRunning()) << "Xvfb did not start";
    expectRepeatOnlyWhenAsked(own.display());
}

TEST(TestServers, KeysRepeatOnXwaylandAndItsSeatOnlyWhenATestAsks) {
    detached::test::XwaylandDesktop desktop(640, 480);
    if (!desktop.isRunning()) GTEST_SKIP() << desktop.whyNot();
    expectRepeatOnlyWhenAsked(desktop.display());
    expectRepeatOnlyWhenAsked(desktop.seatDisplay());
}

} // namespace
} // namespace orvane::e2e
