/*
 * Tests how AudioDevice chooses, opens, follows and retries devices, and how it maps channels
 * between a driver and the callback. FakeDriver stands in for the system: a test edits its device
 * list or failure flag, raises the watcher, moves the clock in gNow and then pumps the device by
 * hand. Results are read from the driver's open count and last stream, from the device's
 * parameters, and from the callbacks collected in Events. Everything runs on the test's thread, so
 * a change takes effect only when a pump or start is called.
 */
#include "zraudio/device/audio_device.h"
#include "zradevice/audio_device_watcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace zr {
namespace {

// A driver whose devices, failures and blocks the test scripts. Blocks run
// on the test's thread through `block`.
class FakeDriver : public AudioDriver {
public:
    std::vector<AudioDeviceInfo> list;
    AudioDriverStream stream;
    AudioDeviceWatcher* watch = nullptr;
    bool openFails = false;
    // Polled through hasFailed. A successful open clears it, so a reopened stream starts out
    // healthy.
    bool failed = false;
    bool opened = false;
    bool runningNow = false;
    // Counts attempts, including failing ones, because open increments it before any check.
    // Retries can therefore be counted even while no device can be opened.
    int opens = 0;
    // The block size open writes back whatever was requested, which lets a test tell an accepted
    // value from a requested one.
    uint32_t acceptedFrames = 256;

    AudioAPIName api() const override { return {"Fake", 1}; }
    void enumerate(std::vector<AudioDeviceInfo>& out, bool) override {
        out.insert(out.end(), list.begin(), list.end());
    }
    bool open(AudioDriverStream& s) override {
        ++opens;
        close();
        // Stored before the checks so that a failed open still shows which devices were asked for;
        // the copy further down adds the negotiated values.
        stream = s;
        // One known side is enough. An output of 1 with an input of 0 opens, and the input then
        // ends up with 0 channels.
        bool const found = hasDevice(s.outputDeviceId) || hasDevice(s.inputDeviceId);
        if (openFails || !found) {
            if (s.error) s.error(s.user, AudioErrorType::StreamOpenFailed, "No audio device to open");
            return false;
        }
        s.bufferFrames = stream.bufferFrames = acceptedFrames;
        s.sampleRate = stream.sampleRate = 48000;
        // Requests are clamped to what the device has: asking the usb device for 2 inputs yields
        // 1, and an unlisted id yields 0. The results travel back to the caller through s.
        s.inputChannels = std::min(s.inputChannels, channelsOf(s.inputDeviceId, true));
        s.outputChannels = std::min(s.outputChannels, channelsOf(s.outputDeviceId, false));
        stream = s;
        opened = true;
        failed = false;
        return true;
    }
    // The assignment is intended: it marks the stream as running and yields true, while an
    // unopened driver returns false and stays stopped.
    bool start() override { return opened && (runningNow = true); }
    void stop() override { runningNow = false; }
    void close() override { opened = runningNow = false; }
    bool isOpen() const override { return opened; }
    bool isRunning() const override { return runningNow; }
    bool hasFailed() const override { return failed; }
    void* workgroup() const override { return nullptr; }
    void setWatcher(AudioDeviceWatcher* w) override { watch = w; }
    char const* statusText() const override { return ""; }

    // Adding both directions keeps one-sided devices valid: hdmi has 0 inputs and 2 outputs, so
    // its sum is 2.
    bool hasDevice(uint32_t id) const { return channelsOf(id, true) + channelsOf(id, false) > 0; }
    uint32_t channelsOf(uint32_t id, bool input) const {
        for (auto const& d : list)
            if (d.id == id) return input ? d.inputChannels : d.outputChannels;
        return 0;
    }
    // Runs one block synchronously on the calling thread. A stopped driver leaves the out buffer
    // untouched, so prefilled values would remain visible.
    void block(float* out, float const* in, unsigned frames) {
        if (runningNow) stream.process(stream.user, out, in, frames, 0.0, 0);
    }
    // Needs an earlier open, since it calls the error function stored in the stream. The driver
    // still reports itself as running afterwards; ending the stream is left to AudioDevice.
    void disconnect() {
        failed = true;
        stream.error(stream.user, AudioErrorType::DeviceDisconnected, "The audio device was disconnected");
    }
};

AudioDeviceInfo dev(uint32_t id, char const* name, uint32_t in, uint32_t out, bool defIn = false,
                    bool defOut = false) {
    AudioDeviceInfo d;
    d.name = name;
    d.id = id;
    d.inputChannels = in;
    d.outputChannels = out;
    d.isDefaultInput = defIn;
    d.isDefaultOutput = defOut;
    d.sampleRates = {44100, 48000};
    d.preferredSampleRate = 48000;
    return d;
}

// The fake time in nanoseconds. It is shared by the whole file, so SetUp and the tests that build
// their own device set it back to 0 to keep retry timing independent of test order.
int64_t gNow = 0;
int64_t testClock() { return gNow; }

struct Events {
    std::vector<std::pair<int, std::string>> errors;
    int starts = 0;
    int stops = 0;
    int blocks = 0;
};

struct DeviceFixture : ::testing::Test {
    // Owns the driver until init hands it over with release. Tests that build their own driver
    // never call init, and the pointer then frees this one.
    std::unique_ptr<FakeDriver> owned{new FakeDriver};
    // Stays usable after the handover, which is how tests keep scripting a driver that the device
    // now holds.
    FakeDriver* fake = owned.get();
    AudioDevice device;
    Events events;

    void SetUp() override {
        gNow = 0;
        device.setClock(&testClock);
        // Three shapes of device: a stereo default for both directions, a mono one, and one with
        // outputs only. Tests address them by list index, so id 3 is list[2].
        fake->list = {dev(1, "system", 2, 2, true, true), dev(2, "usb", 1, 1), dev(3, "hdmi", 0, 2)};
    }
    void init(AudioAPISelectFlags flags) {
        // The callbacks are installed after initialize, so events holds only what is reported from
        // then on.
        device.initialize(flags, owned.release());
        device.setErrorCallback([this](AudioErrorType t, std::string const& s) { events.errors.push_back({int(t), s}); });
        device.setStartCallback([this](AudioStreamParameters const&) { ++events.starts; });
        device.setStopCallback([this] { ++events.stops; });
    }
    // One turn of the UI loop. The pending stop and its error go first, so the device check that
    // follows already sees the ended stream.
    void pump() {
        device.pumpDeferredStop();
        device.pumpDeviceChanges();
    }
};

TEST_F(DeviceFixture, FollowsTheDefaultOutputWhenItChanges) {
    init(audio_api_select::kDefaultOutput);
    AudioStreamParameters p = device.getStreamParameters();
    EXPECT_EQ(p.outputDeviceId, 1u);
    EXPECT_TRUE(p.useDefaultOutput);
    ASSERT_TRUE(device.start());
    EXPECT_EQ(fake->stream.outputDeviceId, 1u);
    EXPECT_EQ(device.getStreamParameters().bufferFrames, 256u) << "the accepted block size is kept";

    fake->list[0].isDefaultOutput = false;
    fake->list[2].isDefaultOutput = true;
    // Editing the list alone tells the device nothing; the raised watcher is what makes the next
    // pump look at it again.
    fake->watch->raise();
    pump();
    EXPECT_EQ(fake->stream.outputDeviceId, 3u);
    EXPECT_TRUE(device.isRunning());
    // One open for the start and one for the move to hdmi; a further reopen would show here.
    EXPECT_EQ(fake->opens, 2);
}

TEST_F(DeviceFixture, ADisconnectedDeviceIsReportedOnTheUiThreadAndRetriedEveryTwoSeconds) {
    init(audio_api_select::kDefaultOutput);
    AudioStreamParameters p = device.getStreamParameters();
    p.outputDeviceId = 2; // chosen explicitly, not followed
    p.useDefaultOutput = false;
    ASSERT_TRUE(device.start(p));
    int const opensBefore = fake->opens;

    fake->disconnect();
    EXPECT_TRUE(events.errors.empty()) << "nothing is delivered on the reporting thread";
    fake->list.erase(fake->list.begin() + 1);
    fake->list[0].isDefaultOutput = false; // no device to fall back to yet
    // Only the deferred stop is pumped, so the error and stop callbacks can be checked before any
    // retry has been made.
    device.pumpDeferredStop();
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors[0].first, int(AudioErrorType::DeviceDisconnected));
    EXPECT_EQ(events.errors[0].second, "The audio device was disconnected");
    EXPECT_EQ(events.stops, 1);

    struct Step {
        int64_t atMs;
        bool retries;
    };
    // The first pump tries at once, and the wait then counts from the last attempt: a try at 0
    // blocks 1000 and 1999 and allows 2000, and that one blocks 2500 and allows 4000.
    Step const steps[] = {{0, true}, {1000, false}, {1999, false}, {2000, true}, {2500, false}, {4000, true}};
    int opens = fake->opens;
    for (Step const& s : steps) {
        // Steps are written in milliseconds and the clock runs in nanoseconds, hence the factor of
        // one million.
        gNow = s.atMs * 1'000'000;
        pump();
        EXPECT_EQ(fake->opens - opens, s.retries ? 1 : 0) << "at " << s.atMs << " ms";
        opens = fake->opens;
    }
    EXPECT_GT(fake->opens, opensBefore);
    EXPECT_FALSE(device.isRunning());

    fake->list[0].isDefaultOutput = true; // a default output appears
    // The clock still stands at 4000 ms and the next timed retry would be due at 6000, so only the
    // raised change can explain the open that follows.
    fake->watch->raise();
    pump();
    EXPECT_TRUE(device.isRunning()) << "a device change retries at once";
    EXPECT_EQ(fake->stream.outputDeviceId, 1u);
    // The explicit choice of device 2 has been replaced: the device now follows the default
    // output.
    EXPECT_TRUE(device.getStreamParameters().useDefaultOutput);
}

// The server goes away with every device, while the stream is on devices
// the user chose (or as the choice is made): nothing listed is no reason to
// give the choice up. Devices listed again without the chosen one are.
TEST_F(DeviceFixture, ChosenDevicesAreKeptWhileNothingIsListedAndGivenUpForDevicesListedWithoutThem) {
    struct Case {
        char const* what;
        bool chosenBack;
    };
    for (Case const c : {Case{"the devices come back", true}, Case{"others come back without the chosen", false}}) {
        SCOPED_TRACE(c.what);
        auto* driver = new FakeDriver;
        driver->list = {dev(1, "system", 2, 2, true, true), dev(2, "usb", 1, 1)};
        std::vector<AudioDeviceInfo> const all = driver->list;
        AudioDevice d;
        d.setClock(&testClock);
        gNow = 0;
        d.initialize(audio_api_select::kDefaultOutput | audio_api_select::kDefaultInput, driver);
        AudioStreamParameters p = d.getStreamParameters();
        p.outputDeviceId = p.inputDeviceId = 2;
        p.useDefaultOutput = p.useDefaultInput = false;
        ASSERT_TRUE(d.start(p));
        // True only while both directions name device 2 and neither follows the default, so a
        // fallback on just one side is caught too.
        auto onChosen = [&] {
            AudioStreamParameters const now = d.getStreamParameters();
            return now.outputDeviceId == 2 && now.inputDeviceId == 2 && !now.useDefaultOutput && !now.useDefaultInput;
        };

        // Set directly instead of through disconnect(), so no error reaches the stream. The device
        // can learn of the failure only by asking the driver.
        driver->failed = true; // the server went
        driver->list.clear();
        for (int retry = 0; retry < 3; ++retry) {
            // A full retry interval passes in each round, so the choice has to survive retries
            // that are really due and not just skipped ones.
            gNow += AudioDevice::kRetryNs;
            driver->watch->raise();
            d.pumpDeferredStop();
            d.pumpDeviceChanges();
            EXPECT_FALSE(d.isRunning());
            EXPECT_TRUE(onChosen()) << "retry " << retry;
        }

        driver->list = all;
        // Removes usb, the chosen device, and leaves the system default as the only one to fall
        // back to.
        if (!c.chosenBack) driver->list.pop_back();
        driver->watch->raise();
        // The clock has not moved since the last round, so the restart comes from the raised
        // change and not from the timer.
        d.pumpDeviceChanges();
        EXPECT_TRUE(d.isRunning());
        EXPECT_EQ(onChosen(), c.chosenBack);
        EXPECT_EQ(driver->stream.outputDeviceId, c.chosenBack ? 2u : 1u);
        EXPECT_EQ(d.getStreamParameters().useDefaultOutput, !c.chosenBack);
    }
}

// A server takes its ports away before its end reaches the stream: while
// nothing is listed a stream that still runs is left alone, the default
// device's as a chosen one's. Its end comes as the driver's own word, or
// the devices come back and it plays on as it was.
TEST_F(DeviceFixture, ARunningStreamIsNotReopenedWhileNothingIsListed) {
    struct Case {
        char const* what;
        bool chosen;
        bool devicesBack; // else the driver's word that the device went
    };
    Case const cases[] = {
        {"default output, the devices come back", false, true},
        {"default output, the driver's word follows", false, false},
        {"chosen device, the devices come back", true, true},
        {"chosen device, the driver's word follows", true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto* driver = new FakeDriver;
        driver->list = {dev(1, "system", 2, 2, true, true), dev(2, "usb", 1, 1)};
        std::vector<AudioDeviceInfo> const all = driver->list;
        AudioDevice d;
        Events seen;
        d.setClock(&testClock);
        gNow = 0;
        d.initialize(audio_api_select::kDefaultOutput, driver);
        d.setErrorCallback([&](AudioErrorType t, std::string const& s) { seen.errors.push_back({int(t), s}); });
        d.setStopCallback([&] { ++seen.stops; });
        AudioStreamParameters p = d.getStreamParameters();
        if (c.chosen) {
            p.outputDeviceId = 2;
            p.useDefaultOutput = false;
        }
        ASSERT_TRUE(d.start(p));
        // The device each case must still name at the end: usb when chosen explicitly, otherwise
        // the system default.
        uint32_t const device = c.chosen ? 2u : 1u;
        ASSERT_EQ(driver->stream.outputDeviceId, device);
        // Taken after the start, so each later comparison shows whether the running stream was
        // opened again.
        int const opens = driver->opens;

        driver->list.clear();
        for (int frame = 0; frame < 3; ++frame) {
            // Advancing by the retry interval rules out that the stream is left alone merely
            // because no retry was due.
            gNow += AudioDevice::kRetryNs;
            driver->watch->raise();
            d.pumpDeferredStop();
            d.pumpDeviceChanges();
        }
        EXPECT_EQ(driver->opens, opens) << "not reopened while nothing is listed";
        EXPECT_TRUE(d.isRunning());
        EXPECT_TRUE(seen.errors.empty());
        EXPECT_EQ(seen.stops, 0);

        if (c.devicesBack) {
            driver->list = all;
            driver->watch->raise();
            d.pumpDeviceChanges();
            EXPECT_EQ(driver->opens, opens) << "nor once they are back";
            EXPECT_TRUE(d.isRunning());
            EXPECT_TRUE(seen.errors.empty());
        } else {
            driver->disconnect();
            // Device changes are not pumped here, so no retry runs and the parameters below still
            // describe the stream that ended.
            d.pumpDeferredStop();
            ASSERT_EQ(seen.errors.size(), 1u);
            EXPECT_EQ(seen.errors[0].first, int(AudioErrorType::DeviceDisconnected));
            EXPECT_EQ(seen.stops, 1);
        }
        EXPECT_EQ(d.getStreamParameters().outputDeviceId, device);
        // The channel count settled at the open is kept as well: 1 for usb and 2 for the system
        // device.
        EXPECT_EQ(d.getStreamParameters().outputChannels, c.chosen ? 1u : 2u);
    }
}

TEST_F(DeviceFixture, StartingWithTheCurrentParametersDoesNotReopen) {
    init(audio_api_select::kDefaultOutput);
    ASSERT_TRUE(device.start());
    // These parameters carry what the driver settled on, such as 256 frames. Passing them back has
    // to count as no change, or each restart from a settings view would interrupt the audio.
    AudioStreamParameters p = device.getStreamParameters();
    EXPECT_TRUE(device.start(p));
    EXPECT_EQ(fake->opens, 1);
    p.outputDeviceId = 3;
    p.useDefaultOutput = false;
    EXPECT_TRUE(device.start(p));
    EXPECT_EQ(fake->opens, 2);
}

TEST_F(DeviceFixture, AVanishedExplicitInputIsDroppedUnlessTheDefaultInputWasAskedFor) {
    // Both runs lose the same explicit input. Only the flags given to initialize decide whether
    // the default input takes over or the input is dropped.
    for (AudioAPISelectFlags flags : {audio_api_select::kDefaultOutput, audio_api_select::kDefaultOutput |
                                                                          audio_api_select::kDefaultInput}) {
        FakeDriver* driver = new FakeDriver;
        driver->list = {dev(1, "system", 2, 2, true, true), dev(2, "usb", 1, 1)};
        AudioDevice d;
        d.setClock(&testClock);
        d.initialize(flags, driver);
        AudioStreamParameters p = d.getStreamParameters();
        p.inputDeviceId = 2;
        // Zero channels together with a real device id still opens the input; the check below
        // expects 1, all that usb has.
        p.inputChannels = 0;
        p.useDefaultInput = false;
        ASSERT_TRUE(d.start(p));
        EXPECT_EQ(d.getStreamParameters().inputChannels, 1u);
        // Only usb goes. The output on the system device is still listed, so just the input side
        // has to change.
        driver->list.pop_back();
        driver->watch->raise();
        d.pumpDeviceChanges();
        bool const followDefault = flags & audio_api_select::kDefaultInput;
        EXPECT_EQ(d.getStreamParameters().inputDeviceId, followDefault ? 1u : 0u) << flags;
        EXPECT_EQ(d.getStreamParameters().useDefaultInput, followDefault) << flags;
    }
}

TEST_F(DeviceFixture, ChannelLayoutsMapBetweenDeviceAndCallback) {
    struct Case {
        uint32_t device; // 1: stereo system, 2: mono usb
        float inLeft, inRight, outLeft, outRight;
        std::vector<float> expectOut;
    };
    // The callback doubles its input; the device buffers are planar.
    Case const cases[] = {
        {1, 0.1f, 0.2f, 0.2f, 0.4f, {0.2f, 0.4f}},
        {2, 0.3f, 0.3f, 0.6f, 0.6f, {0.6f}},
    };
    init(audio_api_select::kDefaultOutput);
    device.setAudioCallback([this](BufferView<float const> const& in, BufferView<float>& out, double,
                                   AudioStreamStatus) {
        ++events.blocks;
        // Indexing two channels is valid on the mono device too, because the callback gets a
        // stereo view on both sides whatever the hardware has.
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < out.numFrames; ++i) out.channels[c][i] = in.channels[c][i] * 2;
        out.hasData = true;
    });
    for (Case const& c : cases) {
        AudioStreamParameters p = device.getStreamParameters();
        p.inputDeviceId = p.outputDeviceId = c.device;
        // Two channels are requested for both devices. The driver clamps usb to one, so the count
        // has to be read back before the output buffer is sized.
        p.inputChannels = p.outputChannels = 2;
        p.useDefaultInput = p.useDefaultOutput = false;
        ASSERT_TRUE(device.start(p));
        uint32_t const channels = device.getStreamParameters().outputChannels;
        ASSERT_EQ(channels, c.expectOut.size());
        // The -1 fill makes a sample nobody wrote stand out. The buffers are planar with 4 frames
        // per channel, so channel 1 starts at index 4.
        std::vector<float> in(2 * 4), out(channels * 4, -1.0f);
        for (int i = 0; i < 4; ++i) {
            in[i] = c.inLeft;
            in[4 + i] = c.inRight; // ignored by a mono input
        }
        fake->block(out.data(), in.data(), 4);
        // Looks at the last frame of each channel, index 3 and for stereo also 7, so a block that
        // was only partly filled fails.
        for (uint32_t ch = 0; ch < channels; ++ch) EXPECT_FLOAT_EQ(out[ch * 4 + 3], c.expectOut[ch]) << c.device;
        EXPECT_GT(device.getInputPeak(1), 0.0f);
        EXPECT_GT(device.getOutputPeak(0), 0.0f);
    }

    // A block longer than prepared is silent and skips the callback.
    int const blocks = events.blocks;
    // The mono device is still open, so 512 output samples are one whole channel. The driver
    // accepted 256 frames, which makes this block twice the prepared length, and the fill of 1.0
    // shows whether it was really zeroed.
    std::vector<float> in(2 * 512, 0.5f), out(512, 1.0f);
    fake->block(out.data(), in.data(), 512);
    EXPECT_EQ(events.blocks, blocks);
    for (float s : out) ASSERT_EQ(s, 0.0f);
}

TEST_F(DeviceFixture, ABlockArrivingWhileTheCallbackIsHeldStaysSilent) {
    init(audio_api_select::kDefaultOutput);
    // Filled with 1.0 so that the zeros expected later prove the nested block wrote silence and
    // did not simply return.
    std::vector<float> nestedOut(2 * 8, 1.0f), in(2 * 8, 0.5f);
    int calls = 0;
    device.setAudioCallback([&](BufferView<float const> const&, BufferView<float>& out, double, AudioStreamStatus) {
        ++calls;
        for (uint32_t i = 0; i < out.numFrames; ++i) out.channels[0][i] = out.channels[1][i] = 0.7f;
        out.hasData = true;
        // The callback mutex is held here: a block now must not wait or call in.
        if (calls == 1) AudioDevice::processS(&device, nestedOut.data(), in.data(), 8, 0.0, 0);
    });
    ASSERT_TRUE(device.start());
    std::vector<float> out(2 * 8, 0.0f);
    fake->block(out.data(), in.data(), 8);
    // The outer call alone is counted; a nested block that got through would have made it 2.
    EXPECT_EQ(calls, 1);
    for (float s : nestedOut) ASSERT_EQ(s, 0.0f);
    fake->block(out.data(), in.data(), 8);
    EXPECT_EQ(calls, 2) << "the next block runs the callback again";
    // Index 15 is the last frame of the right channel, 8 + 7, so the whole stereo block carries
    // the callback's 0.7.
    EXPECT_EQ(out[15], 0.7f);
}

TEST_F(DeviceFixture, LoopbackWithoutAServerWarnsAndKeepsTheOutputRunning) {
    // The process id makes the server name one that no running JACK server is likely to have, so
    // connecting fails even on a machine where JACK is in use.
    std::string const name = "zrnone" + std::to_string(getpid());
    // Has to be set before the loopback is started, and it stays set for the rest of the process.
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    init(audio_api_select::kDefaultOutput | audio_api_select::kLoopback);
    auto list = device.getAudioDevices();
    // The fake driver does not list this entry: AudioDevice appends it after the driver's own
    // devices when the loopback flag is given.
    ASSERT_EQ(list.back().id, kLoopbackDeviceId);
    EXPECT_EQ(list.back().name, "System Audio (Loopback)");
    EXPECT_EQ(list.back().inputChannels, 2u);
    EXPECT_EQ(list.back().preferredSampleRate, 48000u);

    AudioStreamParameters p = device.getStreamParameters();
    p.inputDeviceId = kLoopbackDeviceId;
    p.inputChannels = 2;
    // Failing to get the loopback is not fatal: start still succeeds with output only, the input
    // is reduced to 0 channels, and the user hears of it through a single warning.
    EXPECT_TRUE(device.start(p));
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors[0].first, int(AudioErrorType::Warning));
    EXPECT_TRUE(device.isRunning());
    EXPECT_FALSE(device.isLoopbackActive());
    EXPECT_EQ(device.getStreamParameters().inputChannels, 0u);
    EXPECT_EQ(fake->stream.inputDeviceId, 0u) << "the loopback is not a driver device";
}

TEST(AudioDevice, WithoutADriverStartsNothing) {
    AudioDevice device;
    AudioStreamParameters p;
    p.outputDeviceId = 7;
    EXPECT_FALSE(device.start(p));
    EXPECT_FALSE(device.start());
    // The requested parameters are remembered although the start failed.
    EXPECT_EQ(device.getStreamParameters().outputDeviceId, 7u);
    EXPECT_TRUE(device.getAudioDevices().empty());
    // Both pumps have to cope with there being no driver; returning without a crash is all that is
    // checked here.
    device.pumpDeviceChanges();
    device.pumpDeferredStop();
}

} // namespace
} // namespace zr
