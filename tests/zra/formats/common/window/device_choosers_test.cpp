#include "support/scoped_config_home.h"
#include "plugin_app_setup.h"
#include "window_app.h"
#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/list/zr_list_box.h"
#include "zr/file/virtual_file_system.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/zr_system.h"
#include "zra/core/data_folders.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/formats/common/audio_device_select.h"
#include "zra/formats/common/device_buttons.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/formats/standalone/audio_device_settings_panel.h"
#include "zra/formats/standalone/audio_device_settings_window.h"
#include "zra/core/window_fit.h"
#include "zra/formats/standalone/window_settings.h"
#include "zr/platform/platform_monitor.h"
#include "zr/runtime/viewport_mgr.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The standalone host's device widgets in a real window on the tests' Xvfb,
// driven through XTest: the audio settings button opens the settings window,
// whose output list restarts the stream on the device thread, and a device
// chooser switches the device on a worker of the process's pool, while the
// UI keeps drawing frames.

namespace e2e {
namespace {

// Once armed, holds the next opens inside the driver until the test lets
// them go; every wait gives up after a few seconds.
class OpenGate {
public:
    void arm() {
        std::lock_guard lock(mutex);
        armed = true;
    }
    void holdHere() {
        std::unique_lock lock(mutex);
        if (!armed) return;
        inside = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(5), [this] { return released; });
    }
    bool waitUntilInside() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [this] { return inside; });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool inside = false;
    bool released = false;
};

// Three devices; opens wait at the gate once it is armed, and those made on
// `uiThread` are counted.
class GatedDriver : public zr::AudioDriver {
public:
    std::vector<zr::AudioDeviceInfo> list;
    std::atomic<uint32_t> lastOutput{0};
    std::atomic<int> opens{0};
    std::atomic<int> opensOnUiThread{0};
    OpenGate gate;
    std::thread::id uiThread = std::this_thread::get_id();
    bool isOpenNow = false;
    bool runningNow = false;

    GatedDriver() {
        const char* names[3] = {"system", "hdmi", "usb interface"};
        for (uint32_t i = 0; i < 3; ++i) {
            zr::AudioDeviceInfo d;
            d.id = 10 + i;
            d.name = names[i];
            d.outputChannels = 2;
            d.inputChannels = i == 0 ? 2 : 0;
            d.isDefaultOutput = d.isDefaultInput = i == 0;
            d.sampleRates = {48000};
            d.preferredSampleRate = 48000;
            list.push_back(d);
        }
    }
    zr::AudioAPIName api() const override { return {"JACK", zr::kAudioApiJack}; }
    void enumerate(std::vector<zr::AudioDeviceInfo>& out, bool) override {
        out.insert(out.end(), list.begin(), list.end());
    }
    bool open(zr::AudioDriverStream& s) override {
        if (std::this_thread::get_id() == uiThread) ++opensOnUiThread;
        gate.holdHere();
        s.sampleRate = 48000;
        s.bufferFrames = 256;
        lastOutput = s.outputDeviceId;
        ++opens;
        return isOpenNow = true;
    }
    bool start() override { return runningNow = isOpenNow; }
    void stop() override { runningNow = false; }
    void close() override { isOpenNow = runningNow = false; }
    bool isOpen() const override { return isOpenNow; }
    bool isRunning() const override { return runningNow; }
    bool hasFailed() const override { return false; }
    void* workgroup() const override { return nullptr; }
    void setWatcher(zr::AudioDeviceWatcher*) override {}
    char const* statusText() const override { return ""; }
};

const char* const kWidgets = "AudioSettingsButton\n"
                             "\tid settings\n"
                             "AudioOutputSelect\n"
                             "\tid chooser\n";

class DeviceWidgetsConcurrent : public WindowApp {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(zra::test::preparePluginApp());
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        app = zr::typedCast<zra::PluginApp>(context->app);
        ASSERT_NE(app, nullptr);
        open(640, 480, "", "#root { background-color: #202020 }");
        if (HasFatalFailure()) return;
        // With platform windows on, the host may size and place the main window.
        if (resizableWindow) allowPopupWindows();
        driver = new GatedDriver;
        app->getAudioDevice().initialize(zr::audio_api_select::kDefaultOutput, driver);
        app->onInitialize();
        ASSERT_NE(app->getContent(), nullptr);
        // The devices start on the device thread.
        for (int i = 0; i < 1000 && !app->devicesIdle(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(app->devicesIdle());
        zr::WidgetsReader reader;
        ASSERT_TRUE(reader.loadStringData(app->getContent(), kWidgets));
        settingsButton = zr::typedCast<zra::AudioSettingsButton>(app->getContent()->findWidget<zr::ZRWidget>(
            zr::makeZRID("settings")));
        chooser = app->getContent()->findWidget<zra::AudioOutputSelect>(zr::makeZRID("chooser"));
        ASSERT_NE(settingsButton, nullptr);
        ASSERT_NE(chooser, nullptr);
        settingsButton->setRect(20, 20, 160, 30);
        chooser->setRect(20, 80, 240, 30);
        settle();
    }
    void TearDown() override {
        if (driver != nullptr) driver->gate.release();
        if (HasFailure()) saveLastFrame();
        if (app != nullptr && app->getInstance() != nullptr) app->onShutdown();
        WindowApp::TearDown();
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
    }
    qk::Vec2T<int> centreOf(zr::ZRWidget* w) const {
        const qk::RectT<int> r = w->getRectInRoot();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }

    zr::test::ScopedConfigHome configHome;
    bool resizableWindow = false;
    zra::PluginApp* app = nullptr;
    GatedDriver* driver = nullptr; // owned by the app's audio device
    zra::AudioSettingsButton* settingsButton = nullptr;
    zra::AudioOutputSelect* chooser = nullptr;
};

TEST_F(DeviceWidgetsConcurrent, TheChooserSwitchesTheDeviceOnAWorkerWhileFramesGoOn) {
    ASSERT_TRUE(chooser->isPopulated());
    EXPECT_EQ(chooser->getSelectedTag().getInt(), -2) << "the stream follows the system default";
    const int opensBefore = driver->opens.load();
    driver->gate.arm();

    // The user opens the list and picks the next row: "System Default
    // (system)" -> "system".
    const qk::Vec2T<int> c = centreOf(chooser);
    click(c.x, c.y);
    settle(3);
    tapKey(XK_Down);
    settle(2);
    tapKey(XK_Return);
    settle(2);
    ASSERT_TRUE(driver->gate.waitUntilInside()) << "the change runs on a worker";
    // The UI thread is not waiting for the sound system: frames keep coming.
    const uint32_t frames = zr::ProcessFrameState::instance().frameCounter;
    settle(3);
    EXPECT_GT(zr::ProcessFrameState::instance().frameCounter, frames);
    EXPECT_EQ(driver->opens.load(), opensBefore);

    driver->gate.release();
    for (int i = 0; i < 200 && driver->opens.load() == opensBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(driver->opens.load(), opensBefore);
    EXPECT_EQ(driver->lastOutput.load(), 10u);
    for (int i = 0; i < 50 && chooser->getSelectedTag().getInt() != 10; ++i)
        settle(1); // the promise comes back through the UI thread's post list
    EXPECT_EQ(chooser->getSelectedTag().getInt(), 10) << "the chooser shows what the device chose";
    EXPECT_FALSE(app->getAudioDevice().getStreamParameters().useDefaultOutput);
}

TEST_F(DeviceWidgetsConcurrent, TheSettingsButtonOpensThePanelWhoseOutputListRestartsTheStream) {
    const qk::Vec2T<int> c = centreOf(settingsButton);
    click(c.x, c.y);
    settle(3);
    zr::ZRBaseWindow* window = app->getAudioSettingsWindow();
    ASSERT_NE(window, nullptr);
    auto* settings = zr::typedCast<zr::ZRAudioDeviceSettingsWindow>(window);
    ASSERT_NE(settings, nullptr);
    zr::ZRAudioDeviceSettingsPanel* panel = settings->getPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getOutputSelect()->getSelectedTag().getInt(), -2);
    // The devices on the first of two tabs, its captions in a column and
    // the combo boxes in the next one, 15 apart.
    zr::ZRTabContainer* tabs = nullptr;
    zr::ZRWidget* page = panel->getOutputSelect();
    zr::ZRListBox* grid = nullptr;
    for (; page != nullptr && tabs == nullptr; page = tabs == nullptr ? page->getParent() : page) {
        tabs = zr::ZRTabContainer::getTabContainerFromPageWidget(page);
        if (grid == nullptr) grid = zr::typedCast<zr::ZRListBox>(page);
    }
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(grid, nullptr);
    // The tabs ask for 500 x 350 and the window fits them; the device rows
    // take what they need, with no scroll bars.
    const zr::PreferredSize asked = tabs->getPreferredSize(zr::SizeConstraints());
    EXPECT_EQ(asked.prefWidth, 500);
    EXPECT_EQ(asked.prefHeight, 350);
    EXPECT_GE(tabs->getRect().w, 500);
    EXPECT_GE(tabs->getRect().h, 350);
    EXPECT_LE(window->getRect().w, 500 + 100) << "fitted, not stretched";
    for (const zr::ScrollAxisOptions& axis : {grid->getScrollAxisOptionsX(), grid->getScrollAxisOptionsY()}) {
        EXPECT_EQ(axis.scrollbar, zr::ScrollbarMode::Off);
        EXPECT_EQ(axis.align, zr::AlignContent::Start);
        EXPECT_EQ(axis.adaptToContent, zr::AdaptToContent::All);
    }
    EXPECT_FALSE(grid->getVerticalScrollBar().isVisibleCombined());
    EXPECT_FALSE(grid->getHorizontalScrollBar().isVisibleCombined());
    EXPECT_EQ(grid->getCSSClassString().view(), "padding");
    // The box around the tabs and the device page share their length out
    // anew when the user drags a gap.
    for (const zr::ZRWidget* w : {tabs->getParent(), static_cast<zr::ZRWidget*>(page)}) {
        const auto* box = zr::typedCast<zr::ZRBoxLayout>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getGapDragMode(), zr::LayoutGapDrag::Adaptive);
    }
    ASSERT_EQ(tabs->getNumPages(), 2);
    EXPECT_EQ(tabs->getCurrentPage(), 0);
    EXPECT_EQ(tabs->getTabButtonAtIndex(0)->getText().view(), "Audio Device");
    EXPECT_EQ(tabs->getTabButtonAtIndex(1)->getText().view(), "Midi");
    zr::ZRComboBox* const combos[] = {panel->getApiSelect(), panel->getOutputSelect(), panel->getInputSelect(),
                                      panel->getRateSelect()};
    int captionsRight = 0;
    for (zr::ZRComboBox* combo : combos) {
        const zr::ZRWidget* caption = combo->getParent()->getFirstChild();
        ASSERT_NE(caption, combo);
        const qk::RectT<int> at = caption->getRectInRoot();
        const qk::RectT<int> control = combo->getRectInRoot();
        EXPECT_NEAR(at.y + at.h / 2, control.y + control.h / 2, 1) << "caption and control on one row";
        EXPECT_GT(at.w, 0);
        captionsRight = std::max(captionsRight, at.x + at.w);
    }
    for (zr::ZRComboBox* combo : combos) {
        EXPECT_EQ(combo->getRectInRoot().x, combos[0]->getRectInRoot().x) << "controls line up";
        EXPECT_GE(combo->getRectInRoot().x - captionsRight, 15);
        EXPECT_GT(combo->getRectInRoot().w, 0);
    }

    // The panel changes the device on the device thread while the frames
    // go on, and shows the device's choice once it is made.
    const int opensBefore = driver->opens.load();
    driver->gate.arm();
    zr::ZRValue tag;
    panel->getOutputSelect()->selectByTag(tag.setInt(12), true);
    ASSERT_TRUE(driver->gate.waitUntilInside()) << "the open runs on the device thread";
    EXPECT_TRUE(panel->changePending());
    const uint32_t frames = zr::ProcessFrameState::instance().frameCounter;
    settle(3);
    EXPECT_GT(zr::ProcessFrameState::instance().frameCounter, frames) << "frames while the open is held";
    EXPECT_EQ(driver->opens.load(), opensBefore);
    driver->gate.release();
    for (int i = 0; i < 200 && panel->changePending(); ++i)
        settle(1);
    EXPECT_FALSE(panel->changePending());
    EXPECT_EQ(driver->lastOutput.load(), 12u);
    EXPECT_EQ(panel->getOutputSelect()->getSelectedTag().getInt(), 12);
    EXPECT_EQ(driver->opensOnUiThread.load(), 0) << "no open on the frame's thread";

    app->openAudioSettings(); // what the button does a second time: close it
    for (int i = 0; i < 10; ++i)
        step(0.1); // the closing animation runs on the test's clock
    EXPECT_EQ(app->getAudioSettingsWindow(), nullptr);
    EXPECT_EQ(chooser->getSelectedTag().getInt(), 12) << "the chooser follows the device's change count";
}

class StartUpWindowConcurrent : public DeviceWidgetsConcurrent {
protected:
    void SetUp() override {
        resizableWindow = true;
        DeviceWidgetsConcurrent::SetUp();
    }
};

TEST_F(StartUpWindowConcurrent, TheWindowFitsTheMonitorAndKeepOnTopIsSavedOncePerChange) {
    zr::ViewportMgr& viewports = context->viewportMgr();
    zr::Viewport* main = viewports.getMainViewport();
    ASSERT_NE(main, nullptr);
    const zr::PlatformMonitor* monitor = viewports.platformGetMonitor(main);
    ASSERT_NE(monitor, nullptr);
    const qk::RectT<int> area = monitor->workRect.w >= 1 && monitor->workRect.h >= 1 ? monitor->workRect : monitor->rect;
    // The tests' screen is 1280 wide: 1400 x 449 shrinks to 90 % of it.
    ASSERT_LT(area.w, 1400 * 10 / 9);
    const zra::MainWindowPlacement expected = zra::placeMainWindow(*app->getInstance(), &area);
    ASSERT_TRUE(expected.hasSize);
    EXPECT_LT(expected.width, 1400);
    settle(2);
    const Screenshot shot = capture(); // the X window's own size
    EXPECT_EQ(shot.width, expected.width);
    EXPECT_EQ(shot.height, expected.height);

    const std::filesystem::path file = std::filesystem::path(configHome.path()) / "Orvane" / "window.zra";
    EXPECT_FALSE(std::filesystem::exists(file));
    viewports.platformSetWindowTopMost(main, true);
    viewports.platformSetWindowTopMost(main, false);
    settle(2);
    EXPECT_FALSE(std::filesystem::exists(file)) << "on and off again between two frames writes nothing";
    viewports.platformSetWindowTopMost(main, true);
    settle(2);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 12u);
    EXPECT_EQ(zra::loadWindowSettingsFile(zra::dataFolderName(*app->getInstance()->descriptor)), std::optional<bool>(true));
}

} // namespace
} // namespace e2e
