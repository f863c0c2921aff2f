/*
 * Runs the standalone program's host side without real hardware: starting devices, saving and
 * restoring settings and state, the audio callback, notes from MIDI, and the size and place of the
 * window. StandaloneHost hands a ServerDriver to the application's audio device before the context
 * is initialised and then waits for the device thread, so a test can look at the streams that were
 * asked for, call the audio callback directly and read the files in the settings folder.
 * StandaloneWindowSize adds a window back end that records requested sizes and takes them on only
 * when the test says so. The placement tests need no application and run tables of cases through
 * the functions.
 */
#include "detached/linux/context.h"
#include "support/runtime_fixture.h"
#include "support/scoped_config_home.h"
#include "zr/file/virtual_file_system.h"
#include "zr/platform/backend_viewport_i.h"
#include "zr/platform/platform_monitor.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/formats/standalone/application_entry.h"
#include "zra/formats/standalone/audio_settings.h"
#include "zra/formats/standalone/midi_device.h"
#include "zra/core/window_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zra {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// A scripted sound system with one stereo device: every stream opens at the
// server's 48 kHz and 256 frames, whatever was asked, as JACK does.
class ServerDriver : public zr::AudioDriver {
public:
    // What enumerate() reports. A test may empty it before initialize() to start without devices.
    std::vector<zr::AudioDeviceInfo> list;
    // The streams as they were asked for, before open() replaces rate and block size.
    std::vector<zr::AudioDriverStream> opened;
    bool isOpenNow = false;
    bool runningNow = false;

    ServerDriver() {
        zr::AudioDeviceInfo system;
        // The id a test looks for in the opened stream, to see that this device was chosen.
        system.id = 7;
        system.name = "system";
        system.inputChannels = 2;
        system.outputChannels = 2;
        system.isDefaultInput = system.isDefaultOutput = true;
        system.sampleRates = {48000};
        system.preferredSampleRate = 48000;
        list.push_back(system);
    }
    zr::AudioAPIName api() const override { return {"JACK", zr::kAudioApiJack}; }
    void enumerate(std::vector<zr::AudioDeviceInfo>& out, bool) override {
        // Appends and leaves what is already in the list alone.
        out.insert(out.end(), list.begin(), list.end());
    }
    bool open(zr::AudioDriverStream& s) override {
        // The copy is taken before the two fields are overwritten. A request for 96000 Hz and 64
        // frames is recorded as such, while the caller gets 48000 and 256 back.
        opened.push_back(s);
        s.sampleRate = 48000;
        s.bufferFrames = 256;
        // Assigns and returns in one step: opening succeeds every time.
        return isOpenNow = true;
    }
    // Starting succeeds only on an open stream, and the result is also the new running state.
    bool start() override { return runningNow = isOpenNow; }
    void stop() override { runningNow = false; }
    // Closing ends running as well, so a closed driver never reports a running stream.
    void close() override { isOpenNow = runningNow = false; }
    bool isOpen() const override { return isOpenNow; }
    bool isRunning() const override { return runningNow; }
    bool hasFailed() const override { return false; }
    void* workgroup() const override { return nullptr; }
    // The watcher is not kept, so this driver never announces a change of devices.
    void setWatcher(zr::AudioDeviceWatcher*) override {}
    char const* statusText() const override { return ""; }
};

// The instrument's application object in a fresh settings folder, its audio
// device on the scripted driver, initialised as the framework does.
class StandaloneHost : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        if (vfs.getFileSystems().empty()) vfs.initialize();
        configHome = std::make_unique<zr::test::ScopedConfigHome>();
        ASSERT_TRUE(configHome->ok());
        root = configHome->path();
        RuntimeFixture::SetUp();
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        app = zr::typedCast<PluginApp>(context->app);
        ASSERT_NE(app, nullptr);
        // Installed before initialize(), so that the first stream is already opened on the
        // scripted driver.
        driver = new ServerDriver;
        app->getAudioDevice().initialize(zr::audio_api_select::kDefaultOutput | zr::audio_api_select::kLoopback,
                                         driver);
    }
    void TearDown() override {
        if (initialized) context->finalize();
        RuntimeFixture::TearDown();
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        configHome.reset();
    }
    // The devices start on the device thread once the window is up; the
    // test waits for that (bounded) before it looks at them.
    void initialize() {
        context->initialize();
        initialized = true;
        // At most 1000 waits of 5 ms, about five seconds. After that the test goes on, and its own
        // checks show what did not start.
        for (int i = 0; i < 1000 && !app->devicesIdle(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Clears the flag, so a test can call initialize() again on the same context and folder, as a
    // restart of the program would, and TearDown does not finalise twice.
    void shutDown() {
        context->finalize();
        initialized = false;
    }
    fs::path folder() const { return fs::path(root) / "Orvane"; }
    void writeFile(const char* name, const Bytes& bytes) {
        // Before a first start the program's folder need not exist yet.
        fs::create_directories(folder());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the application reads it.
        std::ofstream(folder() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes readFile(const char* name) const {
        std::ifstream in(folder() / name, std::ios::binary);
        // A missing file reads as an empty vector, so a check that the result is not empty also
        // proves that the file exists.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Builds a valid record with the program's own encoder. Tests for refused files start from one
    // and damage a single property of it.
    static Bytes audioRecord(uint32_t rate, uint32_t frames) {
        AudioSettings s;
        s.sampleRate = rate;
        s.bufferFrames = frames;
        s.outputMode = AudioDeviceMode::SystemDefault;
        unsigned char record[kAudioSettingsSize];
        encodeAudioSettings(s, record);
        return Bytes(record, record + sizeof record);
    }

    std::unique_ptr<zr::test::ScopedConfigHome> configHome;
    std::string root;
    PluginApp* app = nullptr;
    // Stays valid after shutDown(), which does not destroy the application. SetUp() replaces it
    // together with the application.
    ServerDriver* driver = nullptr; // owned by the app's audio device
    bool initialized = false;
};

// Planar output buffers a test hands to the audio callback.
struct OutputBlock {
    // The view holds raw pointers into these vectors, so they must not be resized, and a copied
    // block would still point at the buffers of the first.
    std::vector<float> left, right;
    zr::BufferView<float> view;
    OutputBlock(unsigned frames, unsigned channels, float fill) : left(frames, fill), right(frames, fill) {
        view.channels[0] = left.data();
        // With one channel the second pointer is null, though the right buffer exists, so nothing
        // can reach it through the view.
        view.channels[1] = channels > 1 ? right.data() : nullptr;
        view.numChannels = channels;
        view.numFrames = frames;
    }
    static bool anyNonZero(const std::vector<float>& v) {
        return std::any_of(v.begin(), v.end(), [](float s) { return s != 0.0f; });
    }
};

// Calls the audio callback on the test's thread, with no input channels. The same block is used
// each time and is not cleared in between, so it ends up holding what the last call left.
void playBlocks(PluginApp* app, OutputBlock& block, int count) {
    const zr::BufferView<const float> noInput;
    for (int i = 0; i < count; ++i) app->standaloneAudioCallback(noInput, block.view);
}

TEST_F(StandaloneHost, AFirstStartRunsTheDefaultDeviceAtTheServersRateAndSavesOnShutdown) {
    initialize();
    ASSERT_TRUE(app->initialized());
    // Exactly one: the start must not open the device a second time.
    ASSERT_EQ(driver->opened.size(), 1u);
    EXPECT_EQ(driver->opened[0].outputDeviceId, 7u) << "the system default output";
    EXPECT_TRUE(app->getAudioDevice().isRunning());
    const PluginInstance* instance = app->getInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->setup.sampleRate, 48000.0) << "prepared by the stream start";
    EXPECT_EQ(instance->setup.maxBlockFrames, 256u);
    EXPECT_EQ(instance->setup.mainOutputs, 2u);
    ASSERT_NE(app->getMidiDevice(), nullptr) << "an instrument always listens for notes";
    EXPECT_FALSE(fs::exists(folder() / "audio.zra")) << "nothing is written before the first frame";

    // The stream starts on the device thread but the settings are saved from a frame, so the file
    // appears only after this call.
    app->onFrame();
    const Bytes audio = readFile("audio.zra");
    ASSERT_EQ(audio.size(), kAudioSettingsSize) << "the stream start is saved at the next frame";
    const std::optional<AudioSettings> saved = decodeAudioSettings(audio.data(), audio.size());
    ASSERT_TRUE(saved.has_value());
    // Saved are the values the server granted, 48000 and 256, since open() replaced whatever was
    // asked.
    EXPECT_EQ(saved->sampleRate, 48000u);
    EXPECT_EQ(saved->bufferFrames, 256u);
    EXPECT_EQ(saved->outputMode, AudioDeviceMode::SystemDefault);
    EXPECT_EQ(saved->outputName, "system");
    EXPECT_FALSE(fs::exists(folder() / "state.zra")) << "the state waits for suspend or shut-down";

    shutDown();
    EXPECT_FALSE(driver->runningNow) << "the stream stops at shut-down";
    EXPECT_FALSE(readFile("state.zra").empty());
    EXPECT_EQ(app->getMidiDevice(), nullptr);
}

TEST_F(StandaloneHost, SavedRateAndBlockSizeReachTheDriverOnlyFromAValidFile) {
    struct Case {
        const char* what;
        Bytes file;
        uint32_t rate;
        uint32_t frames;
    };
    Bytes versionOne = audioRecord(96000, 64);
    // Byte 4 follows the four bytes of the magic and holds the version.
    versionOne[4] = 1;
    Bytes badMagic = audioRecord(96000, 64);
    badMagic[0] ^= 0xFF;
    Bytes shortFile = audioRecord(96000, 64);
    shortFile.pop_back();
    Bytes longFile = audioRecord(96000, 64);
    longFile.push_back(0);
    // A start without a settings file shows what is asked for by default. The values are copied
    // out because the driver is replaced in the loop below.
    initialize();
    ASSERT_FALSE(driver->opened.empty());
    const uint32_t defaultRate = driver->opened[0].sampleRate;
    const uint32_t defaultFrames = driver->opened[0].bufferFrames;
    // If the defaults were 96000 and 64, a refused file could not be told from an accepted one.
    ASSERT_NE(defaultRate, 96000u);
    ASSERT_NE(defaultFrames, 64u);
    const Case cases[] = {
        {"valid", audioRecord(96000, 64), 96000, 64},
        {"version 1", versionOne, defaultRate, defaultFrames},
        {"wrong magic", badMagic, defaultRate, defaultFrames},
        {"407 bytes", shortFile, defaultRate, defaultFrames},
        {"409 bytes", longFile, defaultRate, defaultFrames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called by hand so that each case gets a new folder, application and driver. The
        // framework's own TearDown then cleans up after the last case.
        TearDown();
        SetUp();
        // After SetUp(), which creates the folder, and before initialize(), which reads the file.
        writeFile("audio.zra", c.file);
        initialize();
        ASSERT_FALSE(driver->opened.empty());
        // The request is what counts here: the granted rate is 48000 in every case and would show
        // no difference.
        EXPECT_EQ(driver->opened[0].sampleRate, c.rate);
        EXPECT_EQ(driver->opened[0].bufferFrames, c.frames);
    }
}

TEST_F(StandaloneHost, SavedStateComesBackAndAStateFileTheInstanceRefusesIsIgnored) {
    // An instance the application never touches, kept as the reference for default values.
    PluginInstance fresh;
    ASSERT_TRUE(fresh.init(thisPlugin()));
    initialize();
    const unsigned last = app->getInstance()->numParams() - 1;
    const float changed = app->getInstance()->params.def(last).maxValue;
    // The default must differ from the maximum, or the restored value would prove nothing.
    ASSERT_NE(fresh.params.plainValue(last), changed);
    app->getInstance()->setParamFromUi(last, changed);
    shutDown();
    initialize();
    EXPECT_EQ(app->getInstance()->params.plainValue(last), changed) << "state.zra restored at start-up";
    shutDown();

    // Replaces the good file that shutDown() has just written with seven bytes the instance
    // refuses.
    writeFile("state.zra", Bytes{'Z', 'R', 'A', 'S', 1, 2, 3});
    initialize();
    EXPECT_TRUE(app->initialized());
    // Each parameter has to be at its default again. That includes the last one, which held the
    // changed value in the run before, so nothing is carried over on the same application object.
    for (unsigned i = 0; i < fresh.numParams(); ++i)
        EXPECT_EQ(app->getInstance()->params.plainValue(i), fresh.params.plainValue(i)) << i;
    fresh.shutdown();
}

TEST_F(StandaloneHost, ABlockLongerThanPreparedIsSilencedOnlyWhenDirtyAndNotProcessed) {
    initialize();
    PluginInstance* instance = app->getInstance();
    // Exactly the prepared maximum of 256 frames, which is still processed. It also sets
    // lastFrames, so that a longer block slipping through would show.
    OutputBlock fits(256, 2, 0.0f);
    playBlocks(app, fits, 1);
    ASSERT_EQ(instance->lastFrames, 256u);

    // One frame over the maximum, with samples that are not zero and a view that says so: the host
    // has to clear them and lower the flag.
    OutputBlock dirty(257, 2, 0.5f);
    dirty.view.hasData = true;
    playBlocks(app, dirty, 1);
    EXPECT_FALSE(OutputBlock::anyNonZero(dirty.left));
    EXPECT_FALSE(OutputBlock::anyNonZero(dirty.right));
    EXPECT_FALSE(dirty.view.hasData);
    EXPECT_EQ(instance->lastFrames, 256u) << "the long block was not processed";

    // The fill of 0.5 contradicts the flag on purpose. It is a marker: still finding it afterwards
    // shows that the callback wrote nothing.
    OutputBlock clean(512, 2, 0.5f);
    clean.view.hasData = false; // promised zero: nothing is touched
    playBlocks(app, clean, 1);
    EXPECT_EQ(clean.left[0], 0.5f);
    EXPECT_EQ(instance->lastFrames, 256u);
}

TEST_F(StandaloneHost, NotesFromTheMidiDeviceSoundInStereoAndInASingleOutputChannel) {
    initialize();
    zr::MidiDevice* midi = app->getMidiDevice();
    ASSERT_NE(midi, nullptr);
    // Both channel counts run on the same instance, one after the other, so each pass has to end
    // its note before the next begins.
    for (unsigned channels : {2u, 1u}) {
        SCOPED_TRACE(channels);
        OutputBlock silent(256, channels, 0.0f);
        playBlocks(app, silent, 4);
        // A MIDI note-on on the first channel: key 60, velocity 110.
        const uint8_t noteOn[3] = {0x90, 60, 110};
        midi->onIncoming(noteOn, 3);
        OutputBlock block(256, channels, 0.0f);
        bool sounded = false;
        // The note may take a few blocks to be heard. The limit is 40 blocks of 256 frames, about
        // 0.2 seconds at 48 kHz, and the loop ends at the first sample that is not zero.
        for (int i = 0; i < 40 && !sounded; ++i) {
            playBlocks(app, block, 1);
            sounded = OutputBlock::anyNonZero(block.left);
        }
        EXPECT_TRUE(sounded) << "the note reached the instance and its output reached channel 0";
        // With one channel the view does not offer the right buffer, so only the left one can be
        // checked.
        if (channels == 2) {
            EXPECT_TRUE(OutputBlock::anyNonZero(block.right));
        }
        // The matching note-off for key 60, sent on the same channel.
        const uint8_t noteOff[3] = {0x80, 60, 0};
        midi->onIncoming(noteOff, 3);
        // 200 blocks of 256 frames are a little over one second at 48 kHz, time for the released
        // note to fade before the next pass.
        playBlocks(app, block, 200);
    }
}

TEST_F(StandaloneHost, TheDeviceWidgetClassesAreCreatableByName) {
    initialize();
    zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
    // The buttons read an on/off value from resources, the choosers an index.
    const std::pair<const char*, uint32_t> classes[] = {{"AudioSettingsButton", zr::ZRValue::Bool},
                                                        {"ResourceEditorButton", zr::ZRValue::Bool},
                                                        {"AudioInputSelect", zr::ZRValue::Int},
                                                        {"AudioOutputSelect", zr::ZRValue::Int}};
    for (const auto& [name, kind] : classes) {
        const zr::WidgetRegistryEntry* entry = registry.getEntry(name);
        // Must be fatal: the next check reads through the entry.
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->valueKind, kind) << name;
    }
}

TEST_F(StandaloneHost, WithoutAnyDeviceTheEditorIsStillBuilt) {
    // Emptied before initialize(), so enumeration finds nothing to open.
    driver->list.clear();
    initialize();
    EXPECT_NE(app->getContent(), nullptr);
    // A frame also has to get through with no stream running.
    app->onFrame();
    EXPECT_NE(app->getInstance(), nullptr);
}

TEST(StandaloneEntry, TheFirstWindowOpensAtTheEditorsDefaultSizeWithNoInstanceData) {
    // Starting values that differ from the expected ones, so the check passes only if the call
    // below writes both.
    int width = 1280, height = 720;
    EXPECT_EQ(standaloneApplicationInitialize(pluginDescriptor()), nullptr);
    detached::getInitialWindowSize(width, height);
    EXPECT_EQ(width, 1400);
    EXPECT_EQ(height, 449);
    // The size is kept outside this test, so it is set back to zero for those that follow.
    detached::setInitialWindowSize(0, 0);
}

// The instrument's placement: 1400 x 449 by default, resizable within
// 900 x 289 and 4000 x 1284 at its aspect ratio.
TEST(MainWindowPlacement, TheDefaultSizeShrinksToNinetyPercentOfTheAreaAndIsCentred) {
    // A missing monitor and an empty area are different inputs, a null pointer and a rectangle
    // without size, hence the separate withArea flag.
    struct Case {
        const char* what;
        bool withArea;
        qk::RectT<int> area;
        MainWindowPlacement expected;
    };
    // Expected values are width, height, x, y, then whether there is a size and a position. For
    // 1440 x 900 the width is 0.9 * 1440 = 1296 and the height 449 * 0.926, cut to 415. Centred,
    // that gives x = (1440 - 1296) / 2 = 72 and y = (900 - 415) / 2, cut to 242. The offset area
    // adds its own origin, giving 172 and 282.
    const Case cases[] = {
        {"no monitor", false, {}, {1400, 449, 0, 0, true, false}},
        // Width bound: 0.9 of 1440 over 1400 is 0.926, below the height bound.
        {"1440 x 900", true, {0, 0, 1440, 900}, {1296, 415, 72, 242, true, true}},
        {"offset work area", true, {100, 40, 1440, 900}, {1296, 415, 172, 282, true, true}},
        {"large monitor keeps the default", true, {0, 0, 3840, 2160}, {1400, 449, 1220, 855, true, true}},
        // Too small for the editor's limits: clamped up to its minimum,
        // never left of the area, at least 32 below its top.
        {"small monitor", true, {0, 0, 800, 400}, {900, 289, 0, 55, true, true}},
        {"empty area", true, {0, 0, 0, 0}, {1400, 449, 0, 0, true, false}},
    };
    PluginInstance instance;
    ASSERT_TRUE(instance.init(thisPlugin()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MainWindowPlacement got = placeMainWindow(instance, c.withArea ? &c.area : nullptr);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_EQ(got.hasSize, c.expected.hasSize);
        EXPECT_EQ(got.hasPosition, c.expected.hasPosition);
        // Without a position the two coordinates carry no meaning and are not compared.
        if (c.expected.hasPosition) {
            EXPECT_EQ(got.x, c.expected.x);
            EXPECT_EQ(got.y, c.expected.y);
        }
    }
    instance.shutdown();
}

// The editor's scale on a monitor: the monitor's own where the editor's
// 900 x 289 minimum fits its area with a title bar's 32 pixels, else the
// largest quarter step below it that fits, never below 1.
TEST(MainWindowPlacement, TheEditorsScaleIsTheLargestAtWhichItsMinimumFitsTheMonitor) {
    struct Case {
        qk::RectT<int> area;
        float monitorScale, expected;
    };
    // Steps are tried downwards from the monitor's scale. On 1280 x 720 at 2, the widths 1800,
    // 1575 and 1350 are too large and 1125 at 1.25 fits. One pixel less than 1800 costs a whole
    // step, down to 1.75. The last row is not reduced although 900 * 0.75 = 675 exceeds 640,
    // because the search never lowers a scale that starts at or below 1.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 2.0f, 2.0f},   // 1800 x 578 fits
        {{0, 0, 1366, 768}, 2.0f, 1.5f},    // 1800 does not, 1575 neither, 1350 does
        {{0, 0, 1366, 768}, 1.5f, 1.5f},
        {{0, 0, 1280, 720}, 2.0f, 1.25f},   // 1125 x 361
        {{0, 0, 1024, 600}, 3.0f, 1.0f},    // nothing above 1 fits
        {{0, 0, 800, 480}, 2.0f, 1.0f},     // not even 1: the floor
        {{0, 0, 1366, 768}, 1.75f, 1.5f},
        {{0, 0, 1800, 610}, 2.0f, 2.0f},    // exactly: 578 + 32 = 610
        {{0, 0, 1799, 610}, 2.0f, 1.75f},
        {{0, 0, 0, 0}, 2.0f, 2.0f},         // no area: the monitor's
        {{0, 0, 640, 400}, 0.75f, 0.75f},   // below 1 stays as it is
    };
    PluginInstance instance;
    ASSERT_TRUE(instance.init(thisPlugin()));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area.w) + "x" + std::to_string(c.area.h) + " at " + std::to_string(c.monitorScale));
        EXPECT_FLOAT_EQ(fittingEditorScale(instance, c.area, c.monitorScale), c.expected);
    }
    instance.shutdown();
}

// A window kept on its monitor: moved in by the least, with 8 pixels for a
// frame's borders at the sides and below and 32 for a title bar above where
// the monitor has that room; the left and top edges win for a larger window.
TEST(MainWindowPlacement, AWindowIsKeptOnTheAreaWithRoomForItsFrame) {
    struct Case {
        const char* what;
        qk::Vec2T<int> position, size, expected;
    };
    // A second monitor to the right of the first, from x = 1920 to 3840. With an origin other than
    // zero, a mix-up of width and right edge would show.
    const qk::RectT<int> area{1920, 0, 1920, 1080};
    // Past the right edge, x becomes 3840 - 1800 - 8 = 2032; left of the area it becomes 1920 + 8
    // = 1928. A window exactly 1920 wide leaves no room for side borders and goes to the edge
    // itself. A wider one also starts at the left edge and runs over on the right.
    const Case cases[] = {
        {"inside stays", {2000, 200}, {1400, 449}, {2000, 200}},
        {"past the right edge", {3000, 200}, {1800, 578}, {3840 - 1800 - 8, 200}},
        {"left of the area", {100, 200}, {1400, 449}, {1928, 200}},
        {"above the top", {2000, 0}, {1400, 449}, {2000, 32}},
        {"below the bottom", {2000, 900}, {1400, 449}, {2000, 1080 - 449 - 8}},
        {"wider than the area", {2500, 200}, {2000, 642}, {1920, 200}},
        {"just fits: no room for borders", {2500, 200}, {1920, 616}, {1920, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keepInArea(c.position, c.size, area), c.expected);
    }
}

// The main window as the native layer shows it to the app thread: the size
// it last reported, and whether the last size asked for is still on its way.
struct LaggingWindow : zr::BackendViewportI {
    void createPlatformWindow(zr::Viewport*, zr::Viewport*) override {}
    void destroyPlatformWindow(zr::Viewport*) override {}
    qk::Vec2T<int> getPlatformWindowSize(zr::Viewport*) override { return size; }
    void setPlatformWindowSize(zr::Viewport*, qk::Vec2T<int> asked) override {
        // Only records the request: size keeps its old value until answer(), as with a window
        // system that replies late.
        requests.push_back(asked);
        pending = true;
    }
    bool isPlatformWindowSizePending(zr::Viewport*) override { return pending; }
    // The window reaches the last size asked for and says so.
    void answer() {
        // Only the last request counts, earlier ones being overtaken. Without a request the size
        // stays as it is.
        if (!requests.empty()) size = requests.back();
        pending = false;
    }
    qk::Vec2T<int> size{1400, 449}; // the size it was created with
    bool pending = false;
    // The whole history, so a test can count requests as well as look at the latest.
    std::vector<qk::Vec2T<int>> requests;
};

// The instrument's program on a 3200 x 2000 monitor whose window lags
// behind the sizes asked for; the editor is 900 to 4000 points wide.
class StandaloneWindowSize : public StandaloneHost {
protected:
    void open(float monitorScale) {
        // The back end and the monitor have to be in place before initialize(), because the
        // window's placement is asked for during start-up.
        saved = std::exchange(zr::ProcessEnv::ms_processEnv.viewportsInterface, &window);
        zr::ZRSystem::getIO().monitors = {
            zr::PlatformMonitor{{0, 0, 3200, 2000}, {0, 0, 3200, 2000}, monitorScale}};
        initialize();
        zr::ViewportMgr* viewports = zr::ViewportMgr::instance(context);
        ASSERT_NE(viewports, nullptr);
        viewport = viewports->getMainViewport();
        ASSERT_NE(viewport, nullptr);
        // If the window could not be resized, no requests would be made and the tests below would
        // have nothing to look at.
        ASSERT_TRUE(viewports->canResizeWindow());
    }
    void TearDown() override {
        // Finalises while the fake window is still installed, since the application may call it
        // until then. shutDown() clears the flag, so the base TearDown does not do it again.
        if (initialized) shutDown();
        zr::ZRSystem::getIO().monitors.clear();
        // Puts the earlier back end back only if open() has replaced it; otherwise the current one
        // is left alone. The fake is a member of this fixture and must not stay registered after
        // it.
        if (saved != nullptr || zr::ProcessEnv::ms_processEnv.viewportsInterface == &window)
            zr::ProcessEnv::ms_processEnv.viewportsInterface = saved;
        StandaloneHost::TearDown();
    }
    // The window's report of its size and scale, as it reaches the app.
    void reports(qk::Vec2T<int> size, float scale) {
        // The back end and the viewport are updated together, as no window events run here. The
        // pending state is left alone, so a test can report a new scale while a request is still
        // unanswered.
        window.size = size;
        viewport->framebufferSize = size;
        viewport->dpiScale = scale;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) app->onFrame();
    }

    LaggingWindow window;
    zr::BackendViewportI* saved = nullptr;
    zr::Viewport* viewport = nullptr;
};

TEST_F(StandaloneWindowSize, AtScaleTwoTheOldSizeIsNeverClampedOverThePlacementAndOutsideSizesAreAfterwards) {
    // A fatal assertion inside open() only leaves that helper; this wrapper makes the test stop as
    // well, before it uses a null viewport.
    ASSERT_NO_FATAL_FAILURE(open(2.0f));
    ASSERT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(window.requests[0], (qk::Vec2T<int>{2800, 898})) << "the default size in pixels at scale 2";
    // However long the answer takes, and though the editor's limits change
    // meanwhile, the created size (below the 1800 pixel minimum) is left.
    reports({1400, 449}, 2.0f);
    // Raises the flag that tells the application the editor's limits have changed.
    app->getInstance()->sizeConstraintsChanged.store(1);
    frames(200);
    ASSERT_EQ(window.requests.size(), 1u) << "asked for " << window.requests.back().x << " over the placement";

    window.answer();
    reports(window.size, 2.0f);
    frames(3);
    // Further requests are allowed here as long as they repeat the width already placed.
    for (const qk::Vec2T<int>& asked : window.requests) EXPECT_EQ(asked.x, 2800);
    // Settles any repeated request, so that the cases below start with nothing pending.
    window.answer();

    // Sizes given from outside keep to the limits in pixels at scale 2.
    struct Case {
        qk::Vec2T<int> given;
        int expectedWidth;
    };
    // The width limits of 900 and 4000 points are 1800 and 8000 pixels at scale 2, so 1000 is
    // raised to 1800 and 9000 lowered to 8000.
    const Case cases[] = {{{1000, 321}, 1800}, {{9000, 2889}, 8000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.x);
        const size_t before = window.requests.size();
        reports(c.given, 2.0f);
        frames(1);
        ASSERT_EQ(window.requests.size(), before + 1);
        EXPECT_NEAR(window.requests.back().x, c.expectedWidth, 2) << "the aspect ratio rounds";
        window.answer();
        reports(window.size, 2.0f);
        // Once the clamped size is reached, further frames must not ask again, or the window and
        // the limits would keep correcting each other.
        frames(2);
        EXPECT_EQ(window.requests.size(), before + 1) << "the clamped size stands";
    }
}

TEST_F(StandaloneWindowSize, AWindowThatLearnsScaleTwoWhileItsPlacementIsOnItsWayKeepsItsSizeInPoints) {
    ASSERT_NO_FATAL_FAILURE(open(1.0f));
    ASSERT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(window.requests[0], (qk::Vec2T<int>{1400, 449}));
    // The scale changes while the first request is still unanswered, although the size asked for
    // equals the one the window already has.
    reports({1400, 449}, 2.0f);
    frames(100);
    EXPECT_EQ(window.requests.size(), 1u) << "nothing is sized from a size the request replaces";
    window.answer();
    reports(window.size, 2.0f);
    // With nothing pending, the frame now sees 1400 pixels at scale 2, only 700 points. To keep
    // the 1400 points it was placed at, the window has to be asked for 2800 pixels.
    frames(1);
    ASSERT_EQ(window.requests.size(), 2u);
    EXPECT_EQ(window.requests[1].x, 2800);
    // One pixel of tolerance, because the height follows from the aspect ratio and is rounded.
    EXPECT_NEAR(window.requests[1].y, 898, 1);
}

} // namespace
} // namespace zra
