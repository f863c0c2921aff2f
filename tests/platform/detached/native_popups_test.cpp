/*
 * Checks that the platform reports no native menus or message boxes, and that a request for either
 * is still answered, with a closing that carries no choice. PopupApp writes such closings down as
 * text, which the test compares with the lines it expects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detached/linux/app_loop.h"
#include "detached/linux/native_popups.h"
#include "detached/linux/window_ops.h"
#include "main_loop_thread.h"
#include "x_server.h"

namespace detached {
namespace {

class PopupApp : public AppI {
public:
    PopupApp() : AppI("test", "") {}
    void init(int, char**, const AppInitArgs&) override {}
    int shutdown() override { return 0; }
    bool update() override { return false; }
    void onMessageBoxClosed(zr::platform::MessageBoxButton button) override {
        lines.push_back("box " + std::to_string(int(button)));
    }
    void onMenuClosed(const zr::platform::NativeMenuSelection& selection) override {
        lines.push_back("menu " + std::to_string(selection.row) + " " + std::to_string(selection.modifiers));
    }
    std::vector<std::string> lines;
};

TEST(NativePopups, FrameworkDrawsMenusAndMessageBoxesSoTheCapabilitiesSayNo) {
    uint32_t capabilities = getPlatformCapabilities();
    EXPECT_EQ(capabilities & kCapabilityMenu, 0u);
    EXPECT_EQ(capabilities & kCapabilityMessageBox, 0u);
    EXPECT_NE(capabilities & kCapabilityFileDrag, 0u);  // files are dragged out over XDND
    EXPECT_NE(capabilities & 0x80u, 0u);  // file dialogs
}

TEST(NativePopups, RequestsMadeAnywayCloseAtOnceWithoutAnAnswer) {
    ASSERT_TRUE(test::XServer::shared().isRunning());
    test::MainLoopThread mainLoop;
    zr::platform::NativeMenuRow rows[1];
    rows[0].label = "File";
    showMenu(kNoWindow, zr::platform::NativeMenuRequest{rows, 0, 0, 0});
    showMessageBox(4, zr::platform::MessageBoxParams{});
    PopupApp app;
    WindowState state;
    // Ends at two lines, or as soon as processWindowEvents returns true. The comparison below
    // covers the order too: the menu was asked for first, so its closing, with row -1 and no
    // modifiers, has to come before the box's.
    while (app.lines.size() < 2 && !processWindowEvents(&app, state, 20000)) {
    }
    EXPECT_EQ(app.lines, (std::vector<std::string>{"menu -1 0", "box 0"}));
}

} // namespace
} // namespace detached
