#include "editor/orv_keys.h"
#include "editor/orv_root.h"
#include "editor/orv_slider.h"
#include "support/scoped_config_home.h"
#include "vg/vg_context.h"
#include "plugin_app_setup.h"
#include "window_app.h"
#include "zr/graphics/font/font_glyph_baker.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/file/virtual_file_system.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/styling/css/style_environment.h"
#include "zr/runtime/zr_system.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/transport_info.h"
#include "zra/core/process_setup.h"
#include "zr/containers/zr_base_window.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/controls/zr_icon.h"
#include "zr/model/item_source.h"
#include "zra/formats/common/device_buttons.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/presets/preset_field.h"
#include "zra/presets/preset_manager.h"
#include "zra/widgets/cpu_meter.h"
#include "zra/widgets/status_strip.h"
#include "zra/widgets/strip_choice_button.h"
#include "zra/widgets/glyph_cap.h"
#include "zra/widgets/icon_cap.h"
#include "zra/widgets/strip_menu.h"
#include "zra/widgets/param_keywords.h"
#include "zra/widgets/svg_panel.h"
#include "zra/widgets/zoom_panel.h"
// Last: it brings the Xlib headers, whose macros break later ones.
#include "editor_window.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// The instrument's whole editor, opened by its application object in a real
// window on the tests' Xvfb with a real instance and no JACK server (the
// test plays the audio thread when a case needs sound; where a case needs a
// running stream, the device runs on a scripted sound system).
// Each case runs at screen scale 1, at scale 2 (Xft.dpi 192) and zoomed 2x,
// and looks at named points of the frame; a failure leaves the frame as a PNG.

namespace e2e {
namespace {

constexpr uint32_t kCapRed = 0xA33F45, kCapBlue = 0x2F8FD0;
constexpr uint32_t kLit = 0xF0B030;
constexpr uint32_t kMeterNormal = 0x8A877E, kMeterAlert = 0xE04A2A;
// The strip caps' icon inks, at rest and switched on.
constexpr uint32_t kStripMute = 0x8D8A82, kStripActive = 0xF0B43C, kStripInk = 0xE8E4D8;

constexpr const char* kNoServer = "No JACK server is running";

// A sound system the test switches on: until then it lists and opens nothing
// and, like the JACK driver, gives its reason until an open succeeds; then
// one stereo device at the server's 48 kHz and 256 frames. Blocks never run:
// the test plays the audio thread.
class LateServerDriver : public zr::AudioDriver {
public:
    explicit LateServerDriver(bool up) : serverUp(up) {}
    std::atomic<bool> serverUp;
    const char* status = "";
    std::atomic<bool> failed{false}; // the server went away under a stream
    bool isOpenNow = false;
    bool runningNow = false;

    zr::AudioAPIName api() const override { return {"JACK", zr::kAudioApiJack}; }
    void enumerate(std::vector<zr::AudioDeviceInfo>& out, bool) override {
        if (!serverUp) {
            status = kNoServer;
            return;
        }
        zr::AudioDeviceInfo system;
        system.id = 7;
        system.name = "system";
        system.inputChannels = system.outputChannels = 2;
        system.isDefaultInput = system.isDefaultOutput = true;
        system.sampleRates = {48000};
        system.preferredSampleRate = 48000;
        out.push_back(system);
    }
    bool open(zr::AudioDriverStream& s) override {
        if (!serverUp) {
            status = kNoServer;
            if (s.error != nullptr) s.error(s.user, zr::AudioErrorType::StreamOpenFailed, kNoServer);
            return false;
        }
        status = "";
        failed = false;
        s.sampleRate = 48000;
        s.bufferFrames = 256;
        return isOpenNow = true;
    }
    bool start() override { return runningNow = isOpenNow; }
    void stop() override { runningNow = false; }
    void close() override { isOpenNow = runningNow = false; }
    bool isOpen() const override { return isOpenNow; }
    bool isRunning() const override { return runningNow; }
    bool hasFailed() const override { return failed; }
    void* workgroup() const override { return nullptr; }
    void setWatcher(zr::AudioDeviceWatcher*) override {}
    char const* statusText() const override { return status; }
};

// The audio device's retry clock, in nanoseconds.
std::atomic<int64_t> gDeviceNow{0};
int64_t deviceNow() {
    return gDeviceNow.load();
}

TEST_P(EditorWindowConcurrent, CapsAndLightsStandWhereTheValuesPutThem) {
    struct Case {
        const char* slider;
        float value;
        uint32_t cap;
    };
    // All on the panel's left, which stays in view when zoomed from the corner.
    const Case cases[] = {{"tune-1", 0.0f, kCapBlue}, {"voice-1-level", 1.0f, kCapRed}, {"lfo-rate", 0.5f, kCapRed}};
    for (const Case& c : cases) instance->setParamFromHost(paramIndex(c.slider), c.value);
    settle(3);
    const Screenshot shot = capture();
    for (const Case& c : cases) {
        orvane::OrvSlider* s = slider(c.slider);
        EXPECT_DOUBLE_EQ(s->getValueDouble(), double(c.value)) << c.slider;
        const qk::Vec2T<int> at = capCentre(c.slider);
        const qk::RectT<int> r = s->getRectInRoot();
        // The cap's centre runs from 260 of the slot's 300 (value 0) up to 40.
        EXPECT_NEAR(double(at.y - r.y) / r.h, (260.0 - 220.0 * c.value) / 300.0, 0.03) << c.slider;
        EXPECT_TRUE(nearColour(shot.at(at.x, at.y), c.cap, 14))
            << c.slider << " " << std::hex << shot.at(at.x, at.y) << " " << saveLastFrame(c.slider);
    }
    // Voice 1 is on and register 2 chosen by default; voice 2 starts off.
    const auto centrePixel = [&](const char* id) {
        const qk::Vec2T<int> p = centreOf(panel->slotWidget(id));
        return shot.at(p.x, p.y);
    };
    EXPECT_TRUE(nearColour(centrePixel("voice-1-on"), kLit, 12)) << std::hex << centrePixel("voice-1-on");
    EXPECT_TRUE(nearColour(centrePixel("reg-1-2"), kLit, 12)) << std::hex << centrePixel("reg-1-2");
    EXPECT_FALSE(nearColour(centrePixel("reg-1-1"), kLit, 40)) << std::hex << centrePixel("reg-1-1");
    if (HasFailure()) saveLastFrame("lights");
}

// A host closes and reopens the editor many times in one process: every UI
// context after the first must still find its pictures and glyphs, and the
// editor look as it did the first time.
TEST_P(EditorWindowConcurrent, AnEditorReopenedThreeTimesDrawsAsTheFirstDid) {
    const Screenshot first = capture();
    for (int reopen = 0; reopen < 3; ++reopen) {
        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure()) << "reopening " << reopen + 1;
    }
    const Screenshot last = capture();
    ASSERT_EQ(last.width, first.width);
    ASSERT_EQ(last.height, first.height);
    int differing = 0;
    for (size_t i = 0; i < first.rgb.size(); ++i)
        differing += !nearColour(first.rgb[i], last.rgb[i], 8);
    EXPECT_LT(differing, int(first.rgb.size() / 200)) << saveLastFrame("reopened");
    // The slider sprite (a picture) and the readout's text (glyphs).
    const qk::Vec2T<int> cap = capCentre("tune-1");
    EXPECT_TRUE(nearColour(last.at(cap.x, cap.y), kCapRed, 14) || nearColour(last.at(cap.x, cap.y), kCapBlue, 14))
        << std::hex << last.at(cap.x, cap.y);
    EXPECT_TRUE(shows(last, root->cpuMeter, kMeterNormal, 10));
}

// The same editor whose audio device runs on a scripted sound system,
// there from the start unless a fixture says otherwise.
class EditorStreamWindowConcurrent : public EditorWindowConcurrent {
protected:
    void installDriver() override {
        driver = new LateServerDriver(serverAtStart);
        gDeviceNow = 0;
        app->getAudioDevice().setClock(&deviceNow);
        app->getAudioDevice().initialize(zr::audio_api_select::kDefaultOutput, driver);
    }
    // The right-hand cell of the strip that holds the widget.
    double cellWidth(const zr::ZRWidget* w) const {
        for (const kvui::StatusStrip::Cell& cell : root->strip->rightCells())
            if (cell.widget == w) return cell.width;
        return -1;
    }

    bool serverAtStart = true;
    LateServerDriver* driver = nullptr; // owned by the app's audio device
};

class LateServerWindowConcurrent : public EditorStreamWindowConcurrent {
protected:
    void SetUp() override {
        serverAtStart = false;
        EditorStreamWindowConcurrent::SetUp();
    }
};

// The columns of a rectangle of the black strip that hold some text: a
// pixel at least a third of the way from black to the meter's ink (small
// glyphs reach the full ink in few pixels).
int inkedColumns(const Screenshot& shot, const qk::RectT<int>& r) {
    const auto brightness = [](uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    const uint32_t threshold = brightness(kMeterNormal) / 3;
    int columns = 0;
    for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, shot.width); ++x) {
        bool inked = false;
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, shot.height) && !inked; ++y)
            inked = brightness(shot.at(x, y)) >= threshold;
        columns += inked;
    }
    return columns;
}

TEST_P(EditorWindowConcurrent, WithoutASoundServerTheLoadCellSaysWhyInAWiderCell) {
    kvui::CpuMeter* meter = root->cpuMeter;
    ASSERT_FALSE(app->getAudioDevice().isRunning());
    EXPECT_STREQ(meter->text(), kNoServer) << "the JACK driver's reason";
    // The cell grows into the strip's free middle, leaving its neighbours
    // where they were.
    const std::vector<kvui::StatusStrip::Cell>& right = root->strip->rightCells();
    ASSERT_EQ(right.size(), 4u);
    EXPECT_EQ(right[3].widget, meter);
    EXPECT_GT(right[3].width, 110.0);
    const qk::RectT<int> at = meter->getRectInRoot();
    EXPECT_LE(at.x + at.w, right[2].widget->getRectInRoot().x) << "clear of the audio settings button";
    const zr::ZRWidget* lastLeft = root->strip->leftCells().back().widget;
    EXPECT_GE(at.x, lastLeft->getRectInRoot().x + lastLeft->getRectInRoot().w) << "clear of the preset row";
    // The whole sentence shows: its ink runs far wider than a load's would.
    const Screenshot shot = capture();
    const int load = int(std::lround(110.0 * at.w / right[3].width));
    EXPECT_GT(inkedColumns(shot, at), load) << saveLastFrame("no-server");
}

// A refused file's notice takes the strip's whole free middle, and a name
// too long even for that gives way in its middle: the reason shows whole.
TEST_P(EditorWindowConcurrent, ARefusedFilesNoticeShowsItsWholeReasonInTheFreeMiddle) {
    kvui::CpuMeter* meter = root->cpuMeter;
    const std::string reason = ": skipped, not a preset this version can load";
    const std::string name = "Strings - Slow Attack Ensemble With A Long Name (Copy 2).orvanepreset";
    const std::string longer = "Strings - Slow Attack Ensemble, Doubled - " + name + " - " + name;
    struct Case {
        std::string file;
        bool whole;
    };
    for (const Case& c : {Case{name, true}, Case{longer, false}}) {
        SCOPED_TRACE(c.file);
        meter->addNotice(c.file + reason, "/home/a/" + c.file + reason);
        settle(3);
        const std::string shown(meter->getText().view());
        EXPECT_TRUE(shown.ends_with(".orvanepreset" + reason)) << "the strip reads \"" << shown << "\"";
        if (c.whole) {
            EXPECT_EQ(shown, c.file + reason) << "there is room for all of it";
        } else {
            EXPECT_NE(shown.find("..."), std::string::npos) << shown;
        }
        // Up to the preset row, keeping the cell's gap.
        const std::vector<kvui::StatusStrip::Cell>& right = root->strip->rightCells();
        ASSERT_EQ(right.back().widget, meter);
        const zr::ZRWidget* lastLeft = root->strip->leftCells().back().widget;
        const qk::RectT<int> at = meter->getRectInRoot(), row = lastLeft->getRectInRoot();
        const double k = double(root->strip->getRect().h) / kvui::StatusStrip::kRowUnits;
        EXPECT_GE(at.x, row.x + row.w);
        EXPECT_NEAR(at.x - (row.x + row.w), right.back().gap * k, 2.0);
        // A click puts the notice away.
        clickAt(centreOf(meter));
    }
}

TEST_P(LateServerWindowConcurrent, TheReasonGoesOnceTheServerAppearsAndTheStreamRuns) {
    kvui::CpuMeter* meter = root->cpuMeter;
    EXPECT_STREQ(meter->text(), kNoServer);
    const qk::RectT<int> wide = meter->getRectInRoot();
    // The device retries at most every two seconds of its clock.
    driver->serverUp = true;
    settle(2);
    EXPECT_FALSE(app->getAudioDevice().isRunning()) << "not before the retry is due";
    EXPECT_STREQ(meter->text(), kNoServer);
    gDeviceNow += 2'500'000'000;
    settle(3);
    ASSERT_TRUE(app->getAudioDevice().isRunning());
    EXPECT_STREQ(meter->text(), "CPU 0%") << "the load shows at once";
    EXPECT_DOUBLE_EQ(cellWidth(meter), 110.0);
    const qk::RectT<int> narrow = meter->getRectInRoot();
    EXPECT_EQ(narrow.x + narrow.w, wide.x + wide.w) << "the cell keeps its right edge";
    EXPECT_LT(narrow.w, wide.w);
    // Nothing of the sentence is left where the wider cell was.
    const Screenshot shot = capture();
    EXPECT_GT(inkedColumns(shot, narrow), 0) << saveLastFrame("load");
    const qk::RectT<int> vacated{wide.x, wide.y, narrow.x - wide.x, wide.h};
    EXPECT_EQ(inkedColumns(shot, vacated), 0) << saveLastFrame("vacated");
}

TEST_P(EditorStreamWindowConcurrent, AServerThatGoesAwayBringsTheReasonBackInTheNormalInk) {
    kvui::CpuMeter* meter = root->cpuMeter;
    ASSERT_TRUE(app->getAudioDevice().isRunning());
    instance->averageLoad = 0.9f;
    step(1.1);
    settle(2);
    ASSERT_TRUE(meter->alert());
    driver->serverUp = false;
    driver->failed = true;
    gDeviceNow += 2'500'000'000;
    settle(3);
    ASSERT_FALSE(app->getAudioDevice().isRunning());
    EXPECT_STREQ(meter->text(), kNoServer);
    // The reason is no load: it never takes the load's alert colour.
    const Screenshot shot = capture();
    EXPECT_TRUE(shows(shot, meter, kMeterNormal, 10)) << saveLastFrame("gone");
    EXPECT_FALSE(shows(shot, meter, kMeterAlert, 30)) << saveLastFrame("gone-alert");
}

// The load only means something while a stream runs.
TEST_P(EditorStreamWindowConcurrent, TheLoadReadoutShowsItsTextAndTurnsToTheAlertColour) {
    kvui::CpuMeter* meter = root->cpuMeter;
    EXPECT_EQ(instance->measureLoad, 1) << "the editor switched the measurement on";
    EXPECT_STREQ(meter->text(), "CPU 0%");
    Screenshot shot = capture();
    EXPECT_TRUE(shows(shot, meter, kMeterNormal, 10)) << saveLastFrame("normal");
    EXPECT_FALSE(shows(shot, meter, kMeterAlert, 30));

    // Written by the audio thread; read at most once a second.
    instance->averageLoad = 0.8f;
    settle(2);
    EXPECT_STREQ(meter->text(), "CPU 0%") << "within the second the text stays";
    step(1.1);
    settle(2);
    EXPECT_STREQ(meter->text(), "CPU 80%");
    shot = capture();
    EXPECT_TRUE(shows(shot, meter, kMeterAlert, 10)) << saveLastFrame("alert");
    EXPECT_FALSE(shows(shot, meter, kMeterNormal, 8));
}

TEST_P(EditorWindowConcurrent, ATypedNoteLightsItsKeyOnceItSounds) {
    zra::ProcessSetup setup;
    setup.sampleRate = 48000;
    setup.maxBlockFrames = 256;
    setup.mainOutputs = 2;
    ASSERT_TRUE(instance->prepare(setup));
    auto* keys = findFirst<orvane::OrvKeys>(panel);
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(root->keyboard.enabled()) << "the typing keyboard starts on";
    std::vector<float> left(256), right(256);
    float* outs[2] = {left.data(), right.data()};
    // "a" is the octave's C; the audio thread takes the note in its next block.
    holdKey(XK_a, true);
    settle(2);
    ASSERT_EQ(root->keyboard.heldCount(), 1);
    const int note = root->keyboard.heldNote(0);
    instance->process(nullptr, outs, 256, zra::TransportInfo{}, nullptr, 0, nullptr, 0);
    settle(3);
    EXPECT_EQ(keys->sounding, note) << "polled in the frame";
    // The lit colour shows on the sounding key and on no other (where the
    // keyboard is in view; zoomed from the corner it lies below).
    const qk::RectT<int> k = keys->getRectInRoot();
    const Screenshot shot = capture();
    int litOnNote = 0, litElsewhere = 0;
    for (int y = std::max(k.y, 0); y < std::min(k.y + k.h, shot.height); ++y)
        for (int x = std::max(k.x, 0); x < std::min(k.x + k.w, shot.width); ++x) {
            if (!nearColour(shot.at(x, y), kLit, 30)) continue;
            (keys->keyAt({x - k.x, y - k.y}) == note - keys->lowest ? litOnNote : litElsewhere)++;
        }
    const bool inView = k.y < shot.height && k.y + k.h > 0;
    if (inView) {
        EXPECT_GT(litOnNote, 0) << saveLastFrame("lit");
    }
    // A few edge pixels may round into the neighbour.
    EXPECT_LE(litElsewhere, litOnNote / 50) << saveLastFrame("lit-elsewhere");
    holdKey(XK_a, false);
    settle(2);
    EXPECT_EQ(root->keyboard.heldCount(), 0);
}

TEST_P(EditorWindowConcurrent, ADragIsOneGestureAndMarksThePresetEdited) {
    const unsigned index = paramIndex("tune-1");
    const float before = instance->params.plainValue(index);
    EXPECT_EQ(std::string(field->shownText().view()).find(" *"), std::string::npos);
    dragCap("tune-1", -8, 6);
    orvane::OrvSlider* s = slider("tune-1");
    EXPECT_NE(instance->params.plainValue(index), before);
    EXPECT_FLOAT_EQ(instance->params.normalizedValue(index), float(s->getValueDouble()));
    expectOneGesture(drainEdits(), index);
    settle(2);
    const std::string shown(field->shownText().view());
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.substr(shown.size() - 2), " *") << shown;
}

TEST_P(EditorWindowConcurrent, ClickedCapsAndRadiosStoreTheirValueInOneGesture) {
    struct Case {
        const char* id;
        const char* param;
        float plain;
    };
    // voice-1-on starts on; reg-1-0 chooses register 0.
    const Case cases[] = {{"voice-1-on", "voice-1-on", 0.0f}, {"reg-1-0", "reg-1", 0.0f}};
    for (const Case& c : cases) {
        const unsigned index = paramIndex(c.param);
        clickAt(centreOf(panel->slotWidget(c.id)));
        EXPECT_EQ(instance->params.plainValue(index), c.plain) << c.id;
        expectOneGesture(drainEdits(), index);
    }
    const Screenshot shot = capture();
    const qk::Vec2T<int> on = centreOf(panel->slotWidget("voice-1-on"));
    EXPECT_FALSE(nearColour(shot.at(on.x, on.y), kLit, 40)) << "switched off: unlit " << saveLastFrame("off");
}

TEST_P(EditorWindowConcurrent, AutomationFromAnotherThreadShowsWithinAFrameWithoutEcho) {
    const unsigned index = paramIndex("voice-1-level");
    for (float value : {1.0f, 0.0f, 0.5f}) {
        std::thread host([&] { instance->setParamFromHost(index, value); });
        host.join();
        step(); // one frame of the framework's loop
        step(); // and the one that draws it
        EXPECT_DOUBLE_EQ(slider("voice-1-level")->getValueDouble(), double(value));
        const Screenshot shot = capture();
        const qk::Vec2T<int> at = capCentre("voice-1-level");
        EXPECT_TRUE(nearColour(shot.at(at.x, at.y), kCapRed, 14))
            << value << ": " << std::hex << shot.at(at.x, at.y) << " " << saveLastFrame("automated");
        EXPECT_TRUE(drainEdits().empty()) << "a shown host value goes nowhere";
    }
}

// No menu bar on Linux: the strip's button is the way to the devices.
TEST_P(EditorWindowConcurrent, TheStripsAudioSettingsButtonOpensTheWindowAndASecondClickClosesIt) {
    auto* button = findFirst<zra::AudioSettingsButton>(root->strip);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisibleCombined());
    EXPECT_EQ(app->getAudioSettingsWindow(), nullptr);
    clickAt(centreOf(button));
    ASSERT_NE(app->getAudioSettingsWindow(), nullptr);
    const auto shown = [this] {
        zr::ZRBaseWindow* window = app->getAudioSettingsWindow();
        return window != nullptr && window->isVisibleCombined() && !window->isDying();
    };
    EXPECT_TRUE(shown());
    EXPECT_EQ(root->getWidgetAt(centreOf(button), true, nullptr), button)
        << "the window leaves the button free";
    clickAt(centreOf(button));
    for (int i = 0; i < 300 && shown(); ++i) step(0.01);
    EXPECT_FALSE(shown());
}

TEST_P(EditorWindowConcurrent, PreviousAndNextLoadTheNeighbouringPrograms) {
    ASSERT_GE(root->presets.factoryCount(), 3);
    root->presets.apply(1);
    settle(2);
    ASSERT_EQ(instance->presetRow, 1);
    struct Step {
        zr::ZRWidget* cap;
        int row;
    };
    const Step steps[] = {{root->presets.next, 2}, {root->presets.previous, 1}, {root->presets.previous, 0}};
    for (const Step& s : steps) {
        clickAt(centreOf(s.cap));
        EXPECT_EQ(instance->presetRow, s.row);
        EXPECT_EQ(std::string(field->shownText().view()), std::string(root->presets.presetName(s.row).view()));
    }
    EXPECT_NE(zr::ZRWidget::getFocusedWidget(), nullptr);
    EXPECT_TRUE(root->keyboard.enabled()) << "clicks on the strip leave the keys with the root";
}

TEST_P(EditorWindowConcurrent, StripCapsShowTheirIconsInTheStripInk) {
    auto* keys = findFirst<kvui::StripKeysToggle>(root);
    ASSERT_NE(keys, nullptr);
    const auto glyphIcon = [](zr::ZRWidget* cap) {
        auto* glyph = zr::typedCast<zra::GlyphCap>(cap);
        return glyph != nullptr ? &glyph->icon() : nullptr;
    };
    struct Case {
        const char* name;
        zr::ZRIcon* icon;
        uint32_t ink;
    };
    // The keys toggle starts on, so its icon takes the active ink.
    const Case cases[] = {{"browse", glyphIcon(root->presets.browse), kStripMute},
                          {"previous", glyphIcon(root->presets.previous), kStripMute},
                          {"next", glyphIcon(root->presets.next), kStripMute},
                          {"keys", &keys->icon(), kStripActive}};
    // Scalable pictures raster in the background.
    for (const Case& c : cases) {
        ASSERT_NE(c.icon, nullptr) << c.name;
        for (int i = 0; i < 300 && c.icon->getCSSBackgroundFragment() == nullptr; ++i) step(0.01);
    }
    settle(2);
    const Screenshot shot = capture();
    for (const Case& c : cases) {
        EXPECT_NE(c.icon->getCSSBackgroundFragment(), nullptr) << c.name << ": the icon picture loaded";
        // Black around the drawing; the drawing covers a fair share of the
        // icon's square in the ink.
        const qk::RectT<int> r = c.icon->getRectInRoot();
        ASSERT_GT(r.w, 4) << c.name;
        int inked = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) inked += nearColour(shot.at(x, y), c.ink, 24);
        EXPECT_GT(inked, r.w * r.h / 40) << c.name << " " << saveLastFrame(c.name);
    }
    // The previous cap points left: its drawing is the next cap's mirrored,
    // not the same.
    const qk::RectT<int> p = cases[1].icon->getRectInRoot(), n = cases[2].icon->getRectInRoot();
    ASSERT_EQ(p.w, n.w);
    ASSERT_EQ(p.h, n.h);
    int same = 0, mirrored = 0, inkedNext = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const bool next = nearColour(shot.at(n.x + x, n.y + y), kStripMute, 24);
            inkedNext += next;
            same += next && nearColour(shot.at(p.x + x, p.y + y), kStripMute, 24);
            mirrored += next && nearColour(shot.at(p.x + p.w - 1 - x, p.y + y), kStripMute, 24);
        }
    EXPECT_LT(same, inkedNext / 2) << "previous drawn as next; " << saveLastFrame("chevrons");
    EXPECT_GT(mirrored, inkedNext * 2 / 3) << saveLastFrame("chevrons");
}

TEST_P(EditorWindowConcurrent, PresetMenuRowsDrawTheirNamesAsGlyphs) {
    clickAt(centreOf(field));
    for (int i = 0; i < 40; ++i) step(1.0 / 60);
    settle(2);
    zra::StripMenu* menu = findFirst<zra::StripMenu>(viewport->root);
    ASSERT_NE(menu, nullptr) << "the field opens the preset menu " << saveLastFrame("no-menu");
    ASSERT_GE(menu->getNumItems(), 2);
    const Screenshot shot = capture();
    // A row's text is light on the dark menu. A missing glyph draws a box,
    // so a row of boxes has two pixel rows (the boxes' tops and bottoms)
    // far fuller than any other; a row of glyphs has no such pair. The
    // first row's name is too short to tell.
    for (int row = 1; row < 4; ++row) {
        zr::ZRWidget* w = menu->getList().getRowWidget(row);
        ASSERT_NE(w, nullptr) << row;
        const qk::RectT<int> r = w->getRectInRoot();
        std::vector<int> perRow(size_t(std::max(r.h, 0)), 0);
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const uint32_t c = shot.at(x, y);
                if (c != 0xFFFFFFFFu && ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) >= 3 * 150)
                    ++perRow[size_t(y - r.y)];
            }
        ASSERT_GE(perRow.size(), 3u) << row;
        std::sort(perRow.rbegin(), perRow.rend());
        ASSERT_GT(perRow[2], 3) << "row " << row << " shows its name " << saveLastFrame("menu-row");
        EXPECT_LT(double(perRow[1]) / double(perRow[2]), 1.8)
            << "row " << row << ": " << perRow[0] << " " << perRow[1] << " " << perRow[2] << " "
            << saveLastFrame("menu-boxes");
    }
}

TEST_P(EditorWindowConcurrent, TheOversamplingMenuMarksTheCurrentChoiceOnly) {
    auto* os = findFirst<kvui::StripChoiceButton>(root);
    ASSERT_NE(os, nullptr);
    clickAt(centreOf(os));
    for (int i = 0; i < 40; ++i) step(1.0 / 60);
    zr::ZRMenuWindow* menu = os->openWordMenu();
    ASSERT_NE(menu, nullptr) << saveLastFrame("no-os-menu");
    zr::ItemSource* source = menu->getSource();
    ASSERT_NE(source, nullptr);
    const int rows = menu->getNumItems();
    ASSERT_GE(rows, 2);
    std::vector<zr::ZRIcon*> icons;
    for (int row = 0; row < rows; ++row) icons.push_back(findFirst<zr::ZRIcon>(menu->getList().getRowWidget(row)));
    for (zr::ZRIcon* icon : icons) {
        ASSERT_NE(icon, nullptr);
        for (int i = 0; i < 300 && icon->getCSSBackgroundFragment() == nullptr; ++i) step(0.01);
    }
    settle(2);
    const Screenshot shot = capture();
    int marked = 0;
    for (int row = 0; row < rows; ++row) {
        const bool checked = (source->getFlags(source->getIndexChild(row, source->getRootIndex())) & zr::Checked) != 0;
        marked += checked;
        const qk::RectT<int> r = icons[size_t(row)]->getRectInRoot();
        int inked = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) inked += nearColour(shot.at(x, y), kStripInk, 40);
        if (checked) EXPECT_GT(inked, 4) << "row " << row << " is the current choice " << saveLastFrame("os-mark");
        else EXPECT_EQ(inked, 0) << "row " << row << " " << saveLastFrame("os-mark");
    }
    EXPECT_EQ(marked, 1);
}

TEST_P(EditorWindowConcurrent, ATapOnTheFavouritesChipTurnsItOnAndDrawsItLit) {
    clickAt(centreOf(root->presets.browse));
    for (int i = 0; i < 40; ++i) step(1.0 / 60);
    settle(2);
    auto* manager = findFirst<zra::PresetManager>(viewport->root);
    ASSERT_NE(manager, nullptr) << saveLastFrame("no-browser");
    zr::ZRButton* chip = manager->favouritesFilter;
    ASSERT_NE(chip, nullptr);
    const auto litPixels = [&] {
        const Screenshot shot = capture();
        const qk::RectT<int> r = chip->getRectInRoot();
        int lit = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) lit += nearColour(shot.at(x, y), kStripActive, 40);
        return lit;
    };
    EXPECT_EQ(litPixels(), 0);
    // XTest presses and releases at once, as a quick tap does.
    clickAt(centreOf(chip));
    for (int i = 0; i < 20; ++i) step(1.0 / 60);
    settle(2);
    EXPECT_EQ(chip->getValue(), 1) << "the tap turned the filter on";
    EXPECT_GT(litPixels(), 4) << "the chip shows it is on " << saveLastFrame("fav-chip");
}

INSTANTIATE_TEST_SUITE_P(Modes, EditorWindowConcurrent, kModes, modeName);
INSTANTIATE_TEST_SUITE_P(Modes, EditorStreamWindowConcurrent, kModes, modeName);
INSTANTIATE_TEST_SUITE_P(Modes, LateServerWindowConcurrent, kModes, modeName);

} // namespace
} // namespace e2e
