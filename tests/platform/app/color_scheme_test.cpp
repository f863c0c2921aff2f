#include "app/framework_main.h"
#include "detached/linux/context.h"
#include "detached/linux/standalone.h"
#include "portal_session.h"
#include "saved_environment.h"
#include "support/bounded_wait.h"
#include "window_probe.h"
#include "x_server.h"
#include "register.h"
#include "resource_editor/main_window/resource_editor.h"
#include "resource_editor/pane_widget_registrations.h"
#include "support/scoped_config_home.h"
#include "zr/containers/dock/dock_widget_registrations.h"
#include "zr/controls/compound/compound_widget_registrations.h"
#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/text/text_widget_registrations.h"
#include "zr/tree/tree_widget_registrations.h"
#include "zr/controls/zr_button.h"
#include "zr/devtools/debug_info/zr_debug.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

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

// The factory's program on the shared X server, its first window of the
// given size, on a thread of its own until finish() closes the window.
class StandaloneRun {
public:
    StandaloneRun(zr::ApplicationFactory& factory, int width, int height) : factory(factory) {
        const char* display = detached::test::XServer::shared().display();
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        zr::test::keepGlDriverLoaded(display);
        factory.registerFactory();
        detached::setInitialWindowSize(width, height);
        // Off the window: a hovered button shows another face.
        probe.movePointer(0, 0);
        program = std::thread([this, display] { exitCode = detached::runStandalone(0, nullptr, &zr::_main_, display); });
    }
    ~StandaloneRun() {
        if (program.joinable()) finish();
    }
    StandaloneRun(const StandaloneRun&) = delete;
    StandaloneRun& operator=(const StandaloneRun&) = delete;

    // The program's exit code.
    int finish() {
        probe.requestClose(kTitle);
        program.join();
        detached::setInitialWindowSize(0, 0);
        factory.unregisterFactory();
        return exitCode;
    }

    WindowProbe probe;

private:
    zr::ApplicationFactory& factory;
    std::thread program;
    int exitCode = -1;
};

TEST(DesktopColorSchemeWindow, TheThemeTakesTheDesktopsSchemeAtTheStartAndAgainWhenItChanges) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning());
    detached::test::SavedEnvironment saved{"GTK_THEME"};
    unsetenv("GTK_THEME");
    detached::test::PortalSession session;
    ASSERT_TRUE(session.isRunning());
    ASSERT_TRUE(session.answerWith(0, {}));
    session.portal()->setColorScheme(2);

    SchemeFactory factory;
    StandaloneRun run(factory, 320, 200);
    WindowProbe& probe = run.probe;
    ASSERT_TRUE(probe.isOpen());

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
    EXPECT_EQ(run.finish(), 0);
}

// The same program, whose button opens a tool: Debug Info, or the
// resource editor, which gets an X window of its own as in a program that
// lets its windows have them.
bool s_buttonOpensDebugInfo = false;

class ToolsApp : public SchemeApp {
public:
    using SchemeApp::SchemeApp;
    void onInitialize() override {
        SchemeApp::onInitialize();
        zr::ZRSystem::getOptions().enableViewports = true;
        zr::registerTextWidgets();
        zr::registerTreeWidgets();
        zr::registerDockWidgets();
        zr::registerCompoundWidgets();
        zr::registerDevtoolsWidgets();
        zr::registerPaneWidgets();
        zr::registerExtrasWidgets();
        zr::ZRWidget* content = zr::ZRSystem::getMainRoot()->getContentRoot();
        zr::ZRButton* button = findButton(content);
        if (button == nullptr) return;
        button->addEventHandler(
            [](zr::ZRWidget* self, const zr::WidgetEvent& event) {
                if (event.type != zr::EventType::Click || event.target != self) return false;
                if (s_buttonOpensDebugInfo)
                    zr::showDebugWindow(nullptr);
                else
                    zr::ResourceEditor::createEditor(nullptr, "ZRLabel\n\ttext: \"Edited\"\n", "");
                return true;
            },
            1);
    }

private:
    static zr::ZRButton* findButton(zr::ZRWidget* in) {
        if (auto* button = zr::typedCast<zr::ZRButton>(in)) return button;
        for (zr::ZRWidget* c = in->getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (zr::ZRButton* found = findButton(c)) return found;
        return nullptr;
    }
};

class ToolsFactory : public zr::ApplicationFactory {
public:
    zr::TypedObject* createApp(zr::Context* context) override { return new ToolsApp(context); }
};

// Most of the shot in a light (or dark) tone; a light one shows next to
// none of the dark theme's pane colour.
bool mostly(const WindowProbe::Shot& shot, bool light) {
    if (shot.pixels.empty()) return false;
    int toned = 0, darkPane = 0;
    for (uint32_t pixel : shot.pixels) {
        const uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
        toned += light ? (r > 0xC0 && g > 0xC0 && b > 0xC0) : (r < 0x50 && g < 0x50 && b < 0x50);
        darkPane += orvane::e2e::nearColour(pixel, 0x26282B, 2) ? 1 : 0;
    }
    const int size = int(shot.pixels.size());
    return toned > size * 6 / 10 && (light ? darkPane < size / 100 : true);
}

// Where the desktop's light scheme comes from (the portal, or GTK_THEME
// when no portal answers) and which tool the program's button opens.
struct LaterWindow {
    const char* name;
    bool portal;
    bool debugInfo;
};

class ToolWindowScheme : public ::testing::TestWithParam<LaterWindow> {};

// A tool opened after the desktop's light scheme reached the program comes
// up light like the main window, and with a portal follows its change to
// dark. Debug Info covers the whole of the small window.
TEST_P(ToolWindowScheme, AWindowOpenedLaterComesUpInTheSchemeOfTheStart) {
    const LaterWindow later = GetParam();
    ASSERT_TRUE(detached::test::XServer::shared().isRunning());
    detached::test::SavedEnvironment saved{"GTK_THEME"};
    // The resource editor keeps its recent files there.
    zr::test::ScopedConfigHome config;
    detached::test::PortalSession session;
    ASSERT_TRUE(session.isRunning());
    if (later.portal) {
        unsetenv("GTK_THEME");
        ASSERT_TRUE(session.answerWith(0, {}));
        session.portal()->setColorScheme(2);
    } else {
        setenv("GTK_THEME", "Adwaita:light", 1);
        session.dropPortal();
    }

    s_buttonOpensDebugInfo = later.debugInfo;
    ToolsFactory factory;
    StandaloneRun run(factory, later.debugInfo ? 320 : 1000, later.debugInfo ? 200 : 700);
    WindowProbe& probe = run.probe;
    ASSERT_TRUE(probe.isOpen());

    WindowProbe::Shot shot;
    const char* shown = kTitle;
    const auto seen = [&](const std::function<bool()>& judge) {
        return zrtest::within(std::chrono::seconds(20), [&] {
            shot = probe.capture(shown);
            return judge();
        });
    };
    const auto failed = [&](const char* what) {
        orvane::e2e::writePng(std::string(ZR_APP_TEST_OUTPUT "/ToolWindowScheme.") + later.name + "." + what +
                                  ".failed.png",
                              shot);
        return what;
    };
    ASSERT_TRUE(seen([&] { return shows(shot, kLight); })) << failed("main");
    const WindowProbe::Shot main = shot;
    int left = main.width, top = main.height, right = -1, bottom = -1;
    for (int y = 0; y < main.height; ++y)
        for (int x = 0; x < main.width; ++x)
            if (orvane::e2e::nearColour(main.at(x, y), kLight.face, 2)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << failed("button");
    probe.click(main.x + (left + right) / 2, main.y + (top + bottom) / 2);
    if (!later.debugInfo) {
        shown = "Resource Editor";
        ASSERT_TRUE(probe.waitForTitle(shown, shown)) << probe.describeWindows();
    }
    EXPECT_TRUE(seen([&] { return !shows(shot, kLight) && mostly(shot, true); })) << failed("light");
    if (later.portal) {
        session.portal()->broadcastColorScheme(1);
        EXPECT_TRUE(seen([&] { return mostly(shot, false); })) << failed("dark");
    }
    EXPECT_EQ(run.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolWindowScheme,
                         ::testing::Values(LaterWindow{"DebugInfoFromThePortal", true, true},
                                           LaterWindow{"DebugInfoFromGtkTheme", false, true},
                                           LaterWindow{"ResourceEditorFromThePortal", true, false},
                                           LaterWindow{"ResourceEditorFromGtkTheme", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
