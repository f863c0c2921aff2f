#include "glyph_ink.h"
#include "jack_server.h"
#include "support/scoped_config_home.h"
#include "plugin_app_setup.h"
#include "window_app.h"
#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_slider.h"
#include "zr/containers/zr_window.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/file/virtual_file_system.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zra/core/note_event.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/formats/standalone/audio_device_settings_panel.h"
#include "zra/formats/standalone/audio_device_settings_window.h"
#include "zradevice/jack_clients.h"
#include "zraudio/device/audio_device.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The standalone program's audio settings window over a private JACK
// server, in a real window on the tests' Xvfb at scale 1 and 2, opened by
// its button through XTest: an opaque face of its own sheet, a device list
// whose every row shows, and four meters that move while sound plays.

namespace e2e {
namespace {

const char* const kButton = "AudioSettingsButton\n"
                            "\tid settings\n";

// "/resources/zra/audio_settings.css": the window's face, its title bar,
// the page under the rows and the meters' level.
constexpr uint32_t kFace = 0x1D1D1C, kTitle = 0x2A2927, kWell = 0x121211, kMeter = 0x5FAE54;
// Wide enough for the panel, narrow enough for the tests' 1280 pixel screen.
constexpr int kScreenWidth = 1200;

// A test client of two ports, a device of the lists: inputs make it a
// second device the program could play into, outputs carrying a sine of
// amplitude 0.5 an input device. It connects nothing itself.
class TestDevice {
public:
    bool open(const char* base, bool sine) {
        client = zrtest::openTestClient(base);
        if (client == nullptr) return false;
        const unsigned long flags = sine ? JackPortIsOutput : JackPortIsInput;
        for (int c = 0; c < 2; ++c)
            ports[c] = jack_port_register(client, c ? "port_2" : "port_1", JACK_DEFAULT_AUDIO_TYPE, flags, 0);
        if (sine) jack_set_process_callback(client, &TestDevice::writeSineToJackPorts, this);
        return ports[0] != nullptr && ports[1] != nullptr && jack_activate(client) == 0;
    }
    ~TestDevice() { zrtest::closeTestClient(client); }
    std::string name() const { return client != nullptr ? jack_get_client_name(client) : ""; }

private:
    static int writeSineToJackPorts(jack_nframes_t frames, void* self) {
        auto* d = static_cast<TestDevice*>(self);
        for (jack_port_t* port : d->ports) {
            auto* out = static_cast<float*>(jack_port_get_buffer(port, frames));
            for (jack_nframes_t i = 0; i < frames; ++i)
                out[i] = 0.5f * float(std::sin(2.0 * M_PI * 1000.0 * double(d->frame + i) / 48000.0));
        }
        d->frame += frames;
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* ports[2] = {};
    uint64_t frame = 0;
};

// The audio device's retry clock, in nanoseconds.
std::atomic<int64_t> deviceNow{0};
int64_t deviceClock() {
    return deviceNow.load();
}

class AudioSettingsWindowConcurrent : public WindowApp, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(zra::test::preparePluginApp());
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (serverRuns) {
            if (!server.start()) GTEST_SKIP() << "jackd could not be started";
            ASSERT_TRUE(listener.open("listener", false));
            ASSERT_TRUE(sine.open("sine", true));
        }
        scale = GetParam();
        setXftDpi(96 * scale);
        fonts.start();
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        app = zr::typedCast<zra::PluginApp>(context->app);
        ASSERT_NE(app, nullptr);
        // The device's retry delay runs on a clock the test moves.
        deviceNow = 0;
        app->getAudioDevice().setClock(&deviceClock);
        const qk::Vec2T<int> size = windowSize();
        open(size.x, size.y, "", "#root { background-color: #202020 }");
        if (HasFatalFailure()) return;
        fonts.useAtlasOf(vgContext);
        startApp();
    }
    // Starts the application object and finds its settings button.
    void startApp() {
        app->onInitialize();
        ASSERT_NE(app->getContent(), nullptr);
        zr::WidgetsReader reader;
        ASSERT_TRUE(reader.loadStringData(app->getContent(), kButton));
        button = app->getContent()->findWidget<zr::ZRWidget>(zr::makeZRID("settings"));
        ASSERT_NE(button, nullptr);
        // In the window's lower right corner, clear of the settings window.
        const qk::Vec2T<int> size = windowSize();
        button->setRect(size.x - 120 * scale, size.y - 40 * scale, 100 * scale, 30 * scale);
        settle();
    }
    // The window's size in pixels.
    // The window's size in pixels: the editor's smallest (as wide as the
    // tests' screen allows) once `smallest` is set.
    qk::Vec2T<int> windowSize() const {
        if (!smallest) return {600 * scale, 460 * scale};
        const zra::PluginDescriptor& d = zra::thisPlugin().descriptor();
        return {std::min(d.editorMinWidth * scale, kScreenWidth), d.editorMinHeight * scale};
    }
    void TearDown() override {
        if (HasFailure()) saveLastFrame();
        if (app != nullptr && app->getInstance() != nullptr) app->onShutdown();
        WindowApp::TearDown();
        fonts.stop();
        setXftDpi(0);
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
    }
    qk::Vec2T<int> centreOf(const zr::ZRWidget* w) const {
        const qk::RectT<int> r = w->getRectInRoot();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    // The button opens the window; its panel, once the fade has run.
    zr::ZRAudioDeviceSettingsPanel* openSettings() {
        const qk::Vec2T<int> c = centreOf(button);
        click(c.x, c.y);
        for (int i = 0; i < 30; ++i)
            step(1.0 / 30);
        auto* window = zr::typedCast<zr::ZRAudioDeviceSettingsWindow>(app->getAudioSettingsWindow());
        return window != nullptr ? window->getPanel() : nullptr;
    }

    static const zr::ZRTabContainer* tabsOf(const zr::ZRWidget* w) {
        for (; w != nullptr; w = w->getParent())
            if (const zr::ZRTabContainer* t = zr::ZRTabContainer::getTabContainerFromPageWidget(w)) return t;
        return nullptr;
    }
    // The device list's id of a JACK client's device, 0 when not listed.
    uint32_t deviceIdOf(const std::string& client) const {
        for (const zr::AudioDeviceInfo& d : app->getAudioDevice().getAudioDevices())
            if (d.name == client) return d.id;
        return 0;
    }
    // Frames (bounded) until `done` holds: the panel takes up the device
    // list in the frame after the device thread changed it, and a click in
    // between finds the list as it was.
    bool framesUntil(const std::function<bool()>& done) {
        return zrtest::eventually([&] {
            step(1.0 / 30);
            return done();
        });
    }
    // The id once the device thread has listed the client, with frames
    // meanwhile (bounded); on a loaded machine that comes after the window
    // opened. 0 when it never does.
    uint32_t listedDeviceId(const std::string& client) {
        uint32_t id = 0;
        framesUntil([&] { return (id = deviceIdOf(client)) != 0; });
        return id;
    }
    // Chooses the sine as the input in the panel, as its list does, and
    // plays a held note; true once the device meters both (bounded). The
    // sound system's clock drives the wait, without frames, which would
    // only take the audio thread's time. A server on a loaded machine may
    // drop a client that missed its cycles; the program then restarts its
    // stream after its retry delay, and the choice is made again, a few
    // times at most.
    bool playSineInAndANoteOut(zr::ZRAudioDeviceSettingsPanel* panel, uint32_t sine) {
        zr::AudioDevice& device = app->getAudioDevice();
        zra::NoteEvent note;
        note.number = 60;
        note.value = 1.0f;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const bool streaming = zrtest::eventually([&] {
                deviceNow += 2'100'000'000;
                step(1.0 / 30);
                return device.isRunning();
            });
            if (!streaming) break;
            zr::ZRValue tag;
            tag.setInt(int(sine));
            if (!framesUntil([&] { return panel->getInputSelect()->selectByTag(tag, true); })) {
                noteFailure = "the sine is not in the input list";
                return false;
            }
            app->getInstance()->postNoteFromUi(note);
            const bool sounding = zrtest::eventually([&] {
                return device.getInputPeak(0) > 0.3f && device.getInputPeak(1) > 0.3f &&
                       device.getOutputPeak(0) > 0.05f && device.getOutputPeak(1) > 0.05f;
            });
            if (sounding) return true;
        }
        noteFailure = "peaks in " + std::to_string(device.getInputPeak(0)) + ", out " +
                      std::to_string(device.getOutputPeak(0)) + ", running " + std::to_string(device.isRunning());
        return false;
    }
    // How much of the meter's middle row shows the level's colour, 0 to 1.
    static double meterFill(const Screenshot& shot, const zr::ZRWidget* meter) {
        const qk::RectT<int> r = meter->getRectInRoot();
        if (r.w < 1) return 0;
        int lit = 0;
        for (int x = r.x; x < r.x + r.w; ++x)
            lit += nearColour(shot.at(x, r.y + r.h / 2), kMeter, 8);
        return double(lit) / double(r.w);
    }

    // Opens the settings, plays the sine in and a note out, and checks that
    // all four meters show it, by their value and on screen.
    void expectTheFourMetersMove() {
        zr::ZRAudioDeviceSettingsPanel* panel = openSettings();
        ASSERT_NE(panel, nullptr);
        const Screenshot quiet = capture();
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(meterFill(quiet, panel->getMeter(i)), 0.05) << "meter " << i << " in silence";

        const uint32_t sineId = listedDeviceId(sine.name());
        ASSERT_NE(sineId, 0u) << "the sine is in the device list";
        ASSERT_TRUE(playSineInAndANoteOut(panel, sineId)) << noteFailure;
        settle(2);
        for (int i = 0; i < 4; ++i)
            EXPECT_GT(panel->getMeter(i)->getValueDouble(), 0.3) << "meter " << i << "'s value";
        const Screenshot playing = capture();
        for (int i = 0; i < 4; ++i)
            EXPECT_GT(meterFill(playing, panel->getMeter(i)), 0.25) << "meter " << i << " while sound plays";
    }

    // Whether a press at the widget's centre lands on it (or inside it),
    // with its whole rectangle inside the window and the settings window,
    // below the latter's title bar.
    bool reachable(const zr::ZRWidget* w) const {
        const qk::RectT<int> r = w->getRectInRoot();
        auto* window = zr::typedCast<zr::ZRWindow>(app->getAudioSettingsWindow());
        const qk::RectT<int> frame = window->getRectInRoot();
        const qk::RectT<int> bar = window->getMover().getRectInRoot();
        const qk::Vec2T<int> size = windowSize();
        if (r.w < 1 || r.h < 1 || r.x < 0 || r.y < 0 || r.x + r.w > size.x || r.y + r.h > size.y) return false;
        if (r.y < bar.y + bar.h || r.y + r.h > frame.y + frame.h) return false;
        const zr::ZRWidget* hit = zr::ZRSystem::getMainRoot()->getWidgetAt(centreOf(w), true, nullptr);
        for (; hit != nullptr; hit = hit->getParent())
            if (hit == w) return true;
        return false;
    }
    // The panel's lowest control, the sample rate list, reached as a user
    // would: the settings window ends inside the editor's window, the tabs
    // above the rows are in reach, and the list shows inside both and opens
    // at a click; the meters under it show once the wheel has scrolled them
    // into view.
    void expectTheLowestControlReachable(zr::ZRAudioDeviceSettingsPanel* panel) {
        zr::ZRBaseWindow* window = app->getAudioSettingsWindow();
        ASSERT_NE(window, nullptr);
        const qk::Vec2T<int> size = windowSize();
        const qk::RectT<int> frame = window->getRectInRoot();
        EXPECT_GE(frame.y, 0);
        EXPECT_LE(frame.y + frame.h, size.y) << "the settings window ends inside the editor's window";
        EXPECT_LE(frame.x + frame.w, size.x);
        // The tab bar stays whole above the rows.
        const zr::ZRTabContainer* tabs = tabsOf(panel->getOutputSelect());
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->getNumPages(); ++i)
            EXPECT_TRUE(reachable(tabs->getTabButtonAtIndex(i))) << "tab " << i;
        zr::ZRComboBox* rate = panel->getRateSelect();
        ASSERT_TRUE(reachable(rate)) << "the rate list at " << rate->getRectInRoot().y << " + "
                                     << rate->getRectInRoot().h << " in a window " << size.y << " tall, "
                                     << saveLastFrame("lowest-control");
        const Screenshot shot = capture();
        const qk::RectT<int> r = rate->getRectInRoot();
        int ink = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                ink += (shot.at(x, y) >> 8 & 0xFF) > 0x90 && shot.at(x, y) != 0xFFFFFFFFu;
        EXPECT_GT(ink, 10 * scale * scale) << "the list's text is drawn where it is";
        // Without a server there is no rate to choose; with one, the click
        // waits until the list shows its rate, which on a loaded machine
        // may come after the window opened.
        if (serverRuns) {
            ASSERT_TRUE(framesUntil([&] { return rate->getNumRows() > 0; })) << "the list has a rate";
        }
        const qk::Vec2T<int> c = centreOf(rate);
        click(c.x, c.y);
        for (int i = 0; i < 30; ++i)
            step(1.0 / 30);
        // Escape with no list open would close the settings window.
        ASSERT_EQ(rate->getMenuIfOpen() != nullptr, serverRuns) << "a click on it opens its list of rates";
        if (serverRuns) {
            tapKey(XK_Escape);
            for (int i = 0; i < 30; ++i)
                step(1.0 / 30);
            ASSERT_EQ(rate->getMenuIfOpen(), nullptr) << "Escape closes the list";
            ASSERT_EQ(app->getAudioSettingsWindow(), window) << "and leaves the settings open";
        }

        // The meters under it, where the window is too short for them, come
        // into view by the wheel over the captions' column.
        const zr::ZRWidget* meter = panel->getMeter(3);
        const int bottom = std::min(frame.y + frame.h, size.y);
        auto meterShows = [&] {
            const qk::RectT<int> m = meter->getRectInRoot();
            return m.y >= frame.y && m.y + m.h <= bottom;
        };
        const zr::ZRWidget* caption = rate->getParent()->getFirstChild();
        for (int turn = 0; turn < 100 && !meterShows(); ++turn) {
            const qk::Vec2T<int> at = centreOf(caption);
            pointerTo(at.x, std::min(at.y, bottom - 4 * scale));
            WindowApp::button(5, true); // the wheel turned down
            WindowApp::button(5, false);
            for (int i = 0; i < 6; ++i)
                step(1.0 / 30); // a smooth scroll runs on the test's clock
        }
        EXPECT_TRUE(meterShows()) << "the last meter at " << meter->getRectInRoot().y << " + "
                                  << meter->getRectInRoot().h << ", the window's bottom at " << bottom;
    }

    std::string noteFailure;
    zr::test::ScopedConfigHome configHome;
    zrtest::JackServer server;
    TestDevice listener;
    TestDevice sine;
    ApplicationFonts fonts;
    int scale = 1;
    bool smallest = false;
    // Without a server (the test's own server name, never started) the
    // panel says why above its rows, which pushes them down.
    bool serverRuns = true;
    zra::PluginApp* app = nullptr;
    zr::ZRWidget* button = nullptr;
};

// What the window shows: its title bar, its face around the tabs and the
// page under the rows, each the sheet's colour where the editor showed
// something else before it opened.
TEST_P(AudioSettingsWindowConcurrent, ItsFaceIsItsSheetsColoursOverTheEditor) {
    const Screenshot before = capture();
    zr::ZRAudioDeviceSettingsPanel* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    auto* window = zr::typedCast<zr::ZRWindow>(app->getAudioSettingsWindow());
    ASSERT_NE(window, nullptr);
    const zr::ZRTabContainer* tabs = tabsOf(panel->getOutputSelect());
    ASSERT_NE(tabs, nullptr);
    const qk::RectT<int> bar = window->getMover().getRectInRoot();
    const qk::RectT<int> around = tabs->getRectInRoot();
    const qk::RectT<int> page = const_cast<zr::ZRTabContainer*>(tabs)->getContentRootWidget().getRectInRoot();
    const int s = scale;
    struct NamedPoint {
        const char* name;
        qk::Vec2T<int> at;
        uint32_t colour;
    } const points[] = {
        {"title bar right of the title", {bar.x + bar.w - 12 * s, bar.y + bar.h / 2}, kTitle},
        {"face left of the tabs", {around.x - 5 * s, around.y + around.h / 2}, kFace},
        {"face below the tabs", {around.x + around.w / 2, around.y + around.h + 5 * s}, kFace},
        {"page below the rows", {page.x + page.w / 2, page.y + page.h - 10 * s}, kWell},
        {"page left of the captions", {page.x + 4 * s, page.y + page.h / 2}, kWell},
    };
    const Screenshot shot = capture();
    for (const NamedPoint& p : points) {
        SCOPED_TRACE(p.name);
        EXPECT_FALSE(nearColour(before.at(p.at.x, p.at.y), p.colour, 2))
            << "the point shows something else without the window: " << std::hex << before.at(p.at.x, p.at.y);
        EXPECT_TRUE(nearColour(shot.at(p.at.x, p.at.y), p.colour, 2)) << std::hex << shot.at(p.at.x, p.at.y);
    }
}

// The output list holds the system's default, the system and the second
// device; opened by a click, its menu shows all three rows whole, each with
// its name drawn, and needs no scrolling.
TEST_P(AudioSettingsWindowConcurrent, EveryRowOfATwoDeviceOutputListShows) {
    zr::ZRAudioDeviceSettingsPanel* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(listedDeviceId(listener.name()), 0u) << "the second device is in the device list";
    zr::ZRComboBox* outputs = panel->getOutputSelect();
    ASSERT_TRUE(framesUntil([&] { return outputs->getNumRows() == 3; })) << "and in the panel's";
    const qk::Vec2T<int> c = centreOf(outputs);
    click(c.x, c.y);
    for (int i = 0; i < 30; ++i)
        step(1.0 / 30);
    zr::ZRMenuWindow* menu = outputs->getMenuIfOpen();
    ASSERT_NE(menu, nullptr) << "a click opens the list";
    zr::ZRListViewVirtual& list = menu->getList();
    const qk::RectT<int> view = list.getScrollRoot()->getPaddingRectInRoot();
    const Screenshot shot = capture();
    const std::string names[] = {"System Default (system)", "system", listener.name()};
    std::vector<zr::ZRWidget*> rows;
    for (zr::ZRWidget* r = list.getContainer().getFirstChild(); r != nullptr; r = r->getNextSibling())
        if (r->getVisibility() == zr::Visibility::Visible) rows.push_back(r);
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const zr::ZRWidget* text = rows[i]->getFirstChild();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getText().view(), names[i]);
        const qk::RectT<int> r = rows[i]->getRectInRoot();
        EXPECT_GE(r.y, view.y);
        EXPECT_LE(r.y + r.h, view.y + view.h) << "the row ends inside the menu";
        int ink = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                ink += (shot.at(x, y) >> 8 & 0xFF) > 0x90 && shot.at(x, y) != 0xFFFFFFFFu;
        EXPECT_GT(ink, 10 * scale * scale) << "its name is drawn";
    }
    EXPECT_FALSE(list.getVerticalScrollBar().isVisibleCombined()) << "nothing to scroll";
}

// Silence first: the stream has no input and the instrument is still. Then
// the second client's sine comes in as the input and a held note plays out.
TEST_P(AudioSettingsWindowConcurrent, TheFourMetersMoveWhileSoundPlays) {
    expectTheFourMetersMove();
}

// An application object that ends and starts again in one process, after
// the end's wait for the sound system has run out, plays as the first did.
TEST_P(AudioSettingsWindowConcurrent, ItPlaysAgainWhenStartedAfterAnEnd) {
    app->onShutdown();
    std::this_thread::sleep_for(std::chrono::milliseconds(zr::kJackEndWaitMs + 200));
    ASSERT_NO_FATAL_FAILURE(startApp());
    expectTheFourMetersMove();
}

// A window the user made as small as the editor allows, after the settings
// were opened in a larger one: they follow it, and every control stays in reach.
TEST_P(AudioSettingsWindowConcurrent, AfterTheWindowShrinksToTheEditorsSmallestSizeTheLowestControlIsInReach) {
    zr::ZRAudioDeviceSettingsPanel* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    const zr::ZRWidget* rate = panel->getRateSelect();
    ASSERT_TRUE(reachable(rate)) << "in reach at first";
    smallest = true;
    const qk::Vec2T<int> size = windowSize();
    native->resize(size.x, size.y);
    settle(4);
    ASSERT_EQ(capture().height, size.y);
    expectTheLowestControlReachable(panel);
}

INSTANTIATE_TEST_SUITE_P(Scales, AudioSettingsWindowConcurrent, ::testing::Values(1, 2));

// The editor's smallest window, 289 points tall; its 900 points of width
// at scale 2 are more than the tests' screen, and the panel needs far less
// than the narrowest window's width.
class SmallestWindowAudioSettingsConcurrent : public AudioSettingsWindowConcurrent {
protected:
    void SetUp() override {
        smallest = true;
        AudioSettingsWindowConcurrent::SetUp();
    }
};

TEST_P(SmallestWindowAudioSettingsConcurrent, ItsLowestControlIsInReach) {
    zr::ZRAudioDeviceSettingsPanel* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    expectTheLowestControlReachable(panel);
}

INSTANTIATE_TEST_SUITE_P(Scales, SmallestWindowAudioSettingsConcurrent, ::testing::Values(1, 2));

class SmallestWindowNoServerAudioSettingsConcurrent : public SmallestWindowAudioSettingsConcurrent {
protected:
    void SetUp() override {
        serverRuns = false;
        SmallestWindowAudioSettingsConcurrent::SetUp();
    }
};

TEST_P(SmallestWindowNoServerAudioSettingsConcurrent, ItsLowestControlIsInReachUnderTheReasonWhyNothingPlays) {
    zr::ZRAudioDeviceSettingsPanel* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(zrtest::eventually([&] {
        step(1.0 / 30);
        return panel->getServersLabel(1)->getVisibility() == zr::Visibility::Visible;
    })) << "the panel says there is no server";
    settle(2);
    expectTheLowestControlReachable(panel);
}

INSTANTIATE_TEST_SUITE_P(Scales, SmallestWindowNoServerAudioSettingsConcurrent, ::testing::Values(1, 2));

} // namespace
} // namespace e2e
