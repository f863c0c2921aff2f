#include "app/framework_main.h"
#include "detached/linux/context.h"
#include "detached/linux/standalone.h"
#include "portal_session.h"
#include "saved_environment.h"
#include "support/bounded_wait.h"
#include "window_probe.h"
#include "x_server.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

// Xlib last: its macros clash with names above.
#include "support/gl_driver_keeper.h"

// A program with no sheet of its own in a real window, while a stand-in
// desktop portal on a private session bus says light, then dark: the
// framework's theme follows, read back from the X server.

namespace {

using orvane::e2e::WindowProbe;

constexpr const char* kTitle = "Colour scheme";

// The theme's page, button face and text in each scheme.
struct Look {
    const char* name;
    uint32_t page, face, text;
};
constexpr Look kLight{"light", 0xECEEF1, 0xE3E5E9, 0x1C1E22};
constexpr Look kDark{"dark", 0x1F2023, 0x3A3D43, 0xDFE0E3};

class SchemeApp : public zr::BaseApplication {
public:
    using BaseApplication::BaseApplication;
    void onInitialize() override {
        zr::ViewportMgr* viewports = zr::ViewportMgr::current();
        viewports->platformSetWindowTitle(viewports->getMainViewport(), kTitle);
        zr::ZRWidget* content = zr::ZRSystem::getMainRoot()->getContentRoot();
        zr::ZRSystem::getWidgetsReader()->loadStringData(content, "ZRBoxLayout\n"
                                                                  "\taxis y\n"
                                                                  "\tZRButton\n"
                                                                  "\t\ttext: \"Press me\"\n"
                                                                  "\t\tlp\n"
                                                                  "\t\t\twidth 140\n"
                                                                  "\t\t\theight 40\n");
    }
    void onShutdown() override {}
    void onClose(bool&) override {}
};

class SchemeFactory : public zr::ApplicationFactory {
public:
    zr::TypedObject* createApp(zr::Context* context) override { return new SchemeApp(context); }
};

int countNear(const WindowProbe::Shot& shot, uint32_t colour, int tolerance) {
    int count = 0;
    for (uint32_t pixel : shot.pixels)
        count += orvane::e2e::nearColour(pixel, colour, tolerance) ? 1 : 0;
    return count;
}

// The page fills most of the window, the button's face a good part of its
// 140 x 40 (less its border and caption), and the caption is drawn in the
// scheme's text colour.
bool shows(const WindowProbe::Shot& shot, const Look& look) {
    if (shot.pixels.empty()) return false;
    return countNear(shot, look.page, 2) > int(shot.pixels.size()) / 2 &&
           countNear(shot, look.face, 2) > 3000 && countNear(shot, look.text, 24) > 20;
}

TEST(DesktopColorSchemeWindow, TheThemeTakesTheDesktopsSchemeAtTheStartAndAgainWhenItChanges) {
    const char* display = detached::test::XServer::shared().display();
    ASSERT_TRUE(detached::test::XServer::shared().isRunning());
    detached::test::SavedEnvironment saved{"GTK_THEME"};
    unsetenv("GTK_THEME");
    detached::test::PortalSession session;
    ASSERT_TRUE(session.isRunning());
    ASSERT_TRUE(session.answerWith(0, {}));
    session.portal()->setColorScheme(2);

    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    zr::test::keepGlDriverLoaded(display);
    SchemeFactory factory;
    factory.registerFactory();
    detached::setInitialWindowSize(320, 200);
    WindowProbe probe;
    ASSERT_TRUE(probe.isOpen());
    // Off the window: a hovered button shows another face.
    probe.movePointer(0, 0);
    int exitCode = -1;
    std::thread program([&] { exitCode = detached::runStandalone(0, nullptr, &zr::_main_, display); });

    WindowProbe::Shot shot;
    auto judged = [&](const Look& look) {
        return zrtest::within(std::chrono::seconds(20), [&] {
            shot = probe.capture(kTitle);
            return shows(shot, look);
        });
    };
    const bool light = judged(kLight);
    EXPECT_TRUE(light) << "the portal's light scheme at the start";
    if (!light) orvane::e2e::writePng(ZR_APP_TEST_OUTPUT "/DesktopColorSchemeWindow.light.failed.png", shot);
    session.portal()->broadcastColorScheme(1);
    const bool dark = judged(kDark);
    EXPECT_TRUE(dark) << "the portal's change to dark";
    if (!dark) orvane::e2e::writePng(ZR_APP_TEST_OUTPUT "/DesktopColorSchemeWindow.dark.failed.png", shot);
    EXPECT_EQ(session.portal()->colorSchemeReads(), 1);

    probe.requestClose(kTitle);
    program.join();
    detached::setInitialWindowSize(0, 0);
    factory.unregisterFactory();
    EXPECT_EQ(exitCode, 0);
}

} // namespace
