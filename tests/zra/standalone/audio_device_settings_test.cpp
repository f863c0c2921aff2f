/*
 * Checks how audio devices become rows, tags and widgets, over a scripted driver. A test fills the
 * driver's list, an AudioDevice takes the driver over, and the row builders or a settings panel
 * read that device. Rows and stream parameters meet in one integer tag: a device id, 0 for no
 * input, -1 for loopback, -2 for the system default. A choice in the panel runs the other way,
 * through the device to the driver's open(), which records it. Changing the list under a live
 * panel takes a fixed order: list, watcher notice, device pump, panel frame.
 */
#include "support/runtime_fixture.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/zr_slider.h"
#include "zr/model/string_item.h"
#include "zr/widget/process_props.h"
#include "zra/formats/standalone/audio_device_lists.h"
#include "zra/formats/standalone/audio_device_settings_panel.h"
#include "zra/formats/standalone/audio_device_settings_window.h"
#include "zraudio/device/audio_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zr {
namespace {

// A sound system whose device list the test writes; it opens what it is
// asked for, except the devices it is told to refuse.
class ScriptedDriver : public AudioDriver {
public:
    std::vector<AudioDeviceInfo> list;
    // One entry for each accepted open, so a growing size shows that the stream was opened again.
    std::vector<AudioDriverStream> opened;
    // Zero refuses nothing, so a refusal can be scripted for nonzero ids alone.
    uint32_t refuseOutput = 0;
    bool isOpenNow = false;
    bool runningNow = false;

    AudioAPIName api() const override { return {"JACK", kAudioApiJack}; }
    void enumerate(std::vector<AudioDeviceInfo>& out, bool) override { out.insert(out.end(), list.begin(), list.end()); }
    // A refusal goes out through the stream's error callback, if it has one, and leaves neither an
    // entry in opened nor a change to isOpenNow.
    bool open(AudioDriverStream& s) override {
        if (refuseOutput != 0 && s.outputDeviceId == refuseOutput) {
            if (s.error) s.error(s.user, AudioErrorType::StreamOpenFailed, "refused");
            return false;
        }
        // Copied before the zeros below are filled in: the record holds what was asked for, not
        // what was granted.
        opened.push_back(s);
        // A zero leaves the choice to the driver. The answer is written back into the caller's
        // stream, so a request of 0 and 0 comes back as 48000 Hz and 256 frames.
        if (s.sampleRate == 0) s.sampleRate = 48000;
        if (s.bufferFrames == 0) s.bufferFrames = 256;
        return isOpenNow = true;
    }
    // Starting a driver that is not open fails and leaves it stopped, since both flags take the
    // value of isOpenNow.
    bool start() override { return runningNow = isOpenNow; }
    void stop() override { runningNow = false; }
    void close() override { isOpenNow = runningNow = false; }
    bool isOpen() const override { return isOpenNow; }
    bool isRunning() const override { return runningNow; }
    bool hasFailed() const override { return false; }
    void* workgroup() const override { return nullptr; }
    void setWatcher(AudioDeviceWatcher* w) override { watcher = w; }
    AudioDeviceWatcher* watcher = nullptr;
    // Tied to the list: an empty one stands for a missing server, and filling it clears the text
    // without a further switch.
    char const* statusText() const override { return list.empty() ? "No JACK server is running" : ""; }
};

AudioDeviceInfo device(uint32_t id, const char* name, uint32_t in, uint32_t out, std::vector<uint32_t> rates,
                       uint32_t preferred) {
    AudioDeviceInfo d;
    d.id = id;
    d.name = name;
    d.inputChannels = in;
    d.outputChannels = out;
    d.sampleRates = std::move(rates);
    d.preferredSampleRate = preferred;
    return d;
}

using Rows = std::vector<std::pair<std::string, int>>;

// Reads the root's direct children in order. A separator yields 999 in place of its tag, so it
// cannot pass for a row that carries a real choice.
Rows rowsOf(StringItemSource& items) {
    Rows rows;
    const ItemIndex root = items.getRootIndex();
    for (int i = 0; i < items.getNumChildren(root); ++i) {
        const StringItem* item = items.itemOf(items.getIndexChild(i, root));
        rows.emplace_back(std::string(item->string.view()), item->getFlag(StringItem::Separator) ? 999 : item->tag.getInt());
    }
    return rows;
}

// An audio device over the scripted driver, in a UI context for the widgets.
class DeviceLists : public test::RuntimeFixture {
protected:
    void open(std::vector<AudioDeviceInfo> list) {
        driver = new ScriptedDriver;
        // The list is in place before initialize, so an enumeration made there already sees it.
        driver->list = std::move(list);
        audio.initialize(audio_api_select::kDefaultOutput | audio_api_select::kDefaultInput |
                             audio_api_select::kLoopback,
                         driver);
    }
    AudioDevice audio;
    ScriptedDriver* driver = nullptr; // owned by audio
};

// The ids are out of order on purpose of the checks: rows must follow the driver's order (7, 3,
// 2), not the ids. "hdmi" has no inputs and "usb mic" no outputs, so each belongs to one list,
// while "system" belongs to both.
std::vector<AudioDeviceInfo> studio() {
    AudioDeviceInfo system = device(7, "system", 2, 2, {44100, 48000}, 48000);
    system.isDefaultInput = system.isDefaultOutput = true;
    // The audio device adds the loopback entry itself.
    return {system, device(3, "hdmi", 0, 8, {48000}, 48000), device(2, "usb mic", 1, 0, {44100, 48000}, 44100)};
}

TEST_F(DeviceLists, OutputAndInputListsWithTheirDefaultNoneAndLoopbackEntries) {
    struct Case {
        const char* what;
        std::vector<AudioDeviceInfo> devices;
        AudioAPISelectFlags flags;
        Rows outputs;
        Rows inputs;
    };
    std::vector<AudioDeviceInfo> noDefaults = studio();
    // Without a default device the "System Default" row has nothing to name, and the second case
    // expects it gone from both lists.
    for (AudioDeviceInfo& d : noDefaults) d.isDefaultInput = d.isDefaultOutput = false;
    // The input list opens with "None", which the output list never has, and closes with a
    // separator and the loopback row. In the last case, with flags 3, both of those are absent,
    // and a lone microphone leaves the output list without a single row.
    const Case cases[] = {
        {"studio",
         studio(),
         7,
         {{"System Default (system)", -2}, {"system", 7}, {"hdmi", 3}},
         {{"None", 0},
          {"System Default (system)", -2},
          {"system", 7},
          {"usb mic", 2},
          {"-", 999},
          {"System Audio (Loopback)", -1}}},
        {"no defaults",
         noDefaults,
         7,
         {{"system", 7}, {"hdmi", 3}},
         {{"None", 0}, {"system", 7}, {"usb mic", 2}, {"-", 999}, {"System Audio (Loopback)", -1}}},
        {"no loopback offered", {device(2, "usb mic", 1, 0, {44100}, 44100)}, 3, {}, {{"None", 0}, {"usb mic", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioDevice local;
        auto* d = new ScriptedDriver;
        d->list = c.devices;
        local.initialize(c.flags, d);
        StringItemSource outputs, inputs;
        // A row left from an earlier build: the expected outputs do not contain it, so the builder
        // must empty the list before it fills it.
        outputs.addStringItem(new StringItem(qk::ImmutableString("stale"), ZRID(0)));
        buildAudioOutputList(local, outputs);
        buildAudioInputList(local, inputs);
        EXPECT_EQ(rowsOf(outputs), c.outputs);
        EXPECT_EQ(rowsOf(inputs), c.inputs);
    }
}

TEST(DeviceTags, TagsStandForTheSideDeviceOrTheSystemDefaultAndResetTheChannelCount) {
    struct Case {
        bool output;
        int tag;
        uint32_t id;
        bool followsDefault;
    };
    // Tags -2 and 0 both give id 0. The followsDefault flag alone tells the system default from
    // "None", so it has to be written along with the id.
    const Case cases[] = {{true, -2, 0, true}, {true, 7, 7, false}, {false, -2, 0, true},
                          {false, 0, 0, false}, {false, -1, kLoopbackDeviceId, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.output << " " << c.tag);
        AudioStreamParameters p;
        p.inputDeviceId = p.outputDeviceId = 5;
        // Starts as the opposite of the expected value, so a tag that forgets to write the flag
        // fails in either direction.
        p.useDefaultInput = p.useDefaultOutput = !c.followsDefault;
        applyAudioDeviceTag(p, c.output, c.tag);
        EXPECT_EQ(c.output ? p.outputDeviceId : p.inputDeviceId, c.id);
        EXPECT_EQ(c.output ? p.useDefaultOutput : p.useDefaultInput, c.followsDefault);
        EXPECT_EQ(c.output ? p.outputChannels : p.inputChannels, 0u);
        EXPECT_EQ(c.output ? p.inputDeviceId : p.outputDeviceId, 5u) << "the other side is untouched";
        // The way back: the parameters just written must yield the tag they came from.
        EXPECT_EQ(audioDeviceTag(p, c.output), c.tag);
    }
}

TEST(DeviceTags, MeterPositionsAreLinearBelowMinus24DecibelsAndInDecibelsAbove) {
    struct Case {
        float peak;
        double position;
    };
    // The two scales meet at 0.0630957, which is -24 dB, at position 0.2; half that peak gives
    // 0.1. Above it, 0.5 is -6.0206 dB, so 0.2 + 0.8 * (24 - 6.0206) / 24 = 0.799313. A negative
    // peak is held at 0 and one above full scale at 1.
    const Case cases[] = {{-1.0f, 0.0},         {0.0f, 0.0},   {0.0315479f, 0.1}, {0.0630957f, 0.2},
                          {0.5f, 0.799313},     {1.0f, 1.0},   {4.0f, 1.0}};
    for (const Case& c : cases) EXPECT_NEAR(meterPosition(c.peak), c.position, 1e-5) << c.peak;
}

class SettingsPanel : public DeviceLists {
protected:
    void SetUp() override {
        DeviceLists::SetUp();
        open(studio());
        AudioStreamParameters p = audio.getStreamParameters();
        p.useDefaultOutput = true;
        // The default flag has to be off for the device id to count; otherwise the input would
        // show as tag -2 instead of 2.
        p.useDefaultInput = false;
        p.inputDeviceId = 2;
        p.sampleRate = 44100;
        ASSERT_TRUE(audio.start(p));
        window = std::make_unique<ZRAudioDeviceSettingsWindow>(audio);
        panel = window->getPanel();
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        // The window was built over the audio device, so it goes first, while the device and the
        // base fixture's context are still there.
        window.reset();
        audio.stop();
        DeviceLists::TearDown();
    }
    std::unique_ptr<ZRAudioDeviceSettingsWindow> window;
    // Comes from the window and is not used once the window is reset.
    ZRAudioDeviceSettingsPanel* panel = nullptr;
};

TEST_F(SettingsPanel, ShowsTheRunningChoicesAndMarksThePreferredRateOfTheInputDevice) {
    EXPECT_EQ(window->getText().view(), "Audio Settings");
    EXPECT_EQ(panel->getOutputSelect()->getSelectedTag().getInt(), -2);
    EXPECT_EQ(panel->getInputSelect()->getSelectedTag().getInt(), 2);
    EXPECT_EQ(panel->getApiSelect()->getSelectedTag().getInt(), int(kAudioApiJack));
    // system (the default output) and "usb mic" share 44100 and 48000; the
    // input device prefers 44100.
    EXPECT_EQ(rowsOf(panel->getRateSelect()->getItems()), (Rows{{"44100 Hz (preferred)", 44100}, {"48000 Hz", 48000}}));
    EXPECT_EQ(panel->getRateSelect()->getSelectedTag().getInt(), 44100);
}

TEST_F(SettingsPanel, ChoosingAnOutputRestartsTheStreamOnItAndAFailureShowsWhatTheDeviceKept) {
    const size_t before = driver->opened.size();
    ZRValue tag;
    // The selection is the one action here: the panel itself has to pass it to the device and
    // restart the stream.
    ASSERT_TRUE(panel->getOutputSelect()->selectByTag(tag.setInt(3), true));
    ASSERT_GT(driver->opened.size(), before);
    EXPECT_EQ(driver->opened.back().outputDeviceId, 3u);
    EXPECT_FALSE(audio.getStreamParameters().useDefaultOutput);
    EXPECT_EQ(panel->getOutputSelect()->getSelectedTag().getInt(), 3);

    // Device 7 is "system", which the driver opened without complaint during SetUp; from here on a
    // request for it fails.
    driver->refuseOutput = 7;
    panel->getOutputSelect()->selectByTag(tag.setInt(7), true);
    EXPECT_FALSE(audio.isRunning());
    EXPECT_EQ(panel->getOutputSelect()->getSelectedTag().getInt(),
              audioDeviceTag(audio.getStreamParameters(), true))
        << "the list shows the device's actual choice, not the refused one";
}

TEST_F(DeviceLists, WithoutSharedRatesTheListIsEmptyAndTheTextShowsTheRate) {
    std::vector<AudioDeviceInfo> list = studio();
    // The microphone's single rate, 22050, is not among hdmi's, so the two sides have no rate in
    // common and the list of rates is empty.
    list.push_back(device(4, "old mic", 1, 0, {22050}, 22050));
    open(list);
    AudioStreamParameters p = audio.getStreamParameters();
    p.useDefaultInput = p.useDefaultOutput = false;
    p.inputDeviceId = 4;
    p.outputDeviceId = 3; // hdmi: 48000 only
    p.sampleRate = 48000;
    ASSERT_TRUE(audio.start(p));
    ASSERT_TRUE(audio.getSampleRates().empty());
    ZRAudioDeviceSettingsPanel panel(audio);
    EXPECT_EQ(panel.getRateSelect()->getNumRows(), 0);
    char expected[32];
    // The text is compared with the rate the device reports after the start, not with the 48000
    // asked for.
    std::snprintf(expected, sizeof expected, "%u Hz", audio.getStreamParameters().sampleRate);
    EXPECT_EQ(panel.getRateSelect()->getText().view(), expected);
    audio.stop();
}

TEST_F(SettingsPanel, APluggedInDeviceShowsUpWithinAFrameOfTheListRefresh) {
    // Writing to the list informs nobody; the panel learns of the new device through the steps
    // below.
    driver->list.push_back(device(9, "usb interface", 2, 2, {48000}, 48000));
    ASSERT_NE(driver->watcher, nullptr);
    driver->watcher->raise(); // the driver's hot-plug notice
    audio.pumpDeviceChanges(); // the frame's device pump
    panel->onProcess(ProcessProps{});
    const Rows outputs = rowsOf(panel->getOutputSelect()->getItems());
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), std::make_pair(std::string("usb interface"), 9)),
              outputs.end());
}

TEST_F(DeviceLists, WithoutAServerThePanelSaysSoAndOffersNoDevices) {
    // An empty list also makes the driver's statusText speak of the missing server, which is the
    // text the status label must show.
    open({});
    ZRAudioDeviceSettingsPanel panel(audio);
    EXPECT_NE(panel.getStatusLabel()->getText().view().find("No JACK server"), std::string_view::npos);
    // Both servers are named, with how to start on PipeWire's.
    std::string servers;
    for (int line = 0; line < 2; ++line) {
        EXPECT_EQ(panel.getServersLabel(line)->getVisibility(), Visibility::Visible);
        // Joined so that each part may stand on either line, though not split across the two.
        servers += std::string(panel.getServersLabel(line)->getText().view()) + "\n";
    }
    for (const char* part : {"jackd", "PipeWire's JACK", "\"pw-jack "})
        EXPECT_NE(servers.find(part), std::string::npos) << part << " in " << servers;
    EXPECT_EQ(rowsOf(panel.getOutputSelect()->getItems()), Rows{});
    EXPECT_EQ(rowsOf(panel.getInputSelect()->getItems()),
              (Rows{{"None", 0}, {"-", 999}, {"System Audio (Loopback)", -1}}))
        << "the loopback entry stays on offer; it starts with the server";

    // With entries in the list statusText turns empty, and the same panel, not a new one, must
    // drop its explanation.
    driver->list = studio(); // a server starts
    driver->watcher->raise();
    audio.pumpDeviceChanges();
    panel.onProcess(ProcessProps{});
    EXPECT_EQ(panel.getStatusLabel()->getVisibility(), Visibility::Gone);
    for (int line = 0; line < 2; ++line)
        EXPECT_EQ(panel.getServersLabel(line)->getVisibility(), Visibility::Gone) << "nothing to explain";
}

} // namespace
} // namespace zr
