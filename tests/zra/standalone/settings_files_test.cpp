/*
 * Checks the standalone's saved settings from byte layout to files on disk. The record tests
 * encode and decode in memory; the device tests resolve saved modes and names against a fixed list
 * of devices; the folder tests go through real files under a temporary XDG_CONFIG_HOME, with a
 * plug-in instance that does nothing to the sound. The fixtures build on one another: the folder
 * fixture first sets up the device list, then the environment, then the instance. The descriptor
 * is a global shared by all of them, so a test that alters it has to put it back.
 */
#include "zra/core/data_folders.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/plugin_vfs.h"
#include "zra/core/processor.h"
#include "zra/formats/standalone/audio_settings.h"
#include "zra/formats/standalone/settings_files.h"
#include "zra/formats/standalone/window_settings.h"
#include "support/saved_file_checks.h"
#include "support/scratch_mount.h"
#include "zraudio/device/audio_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zra {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// A driver that lists a fixed set of devices and opens whatever it is asked.
class ListDriver : public zr::AudioDriver {
public:
    std::vector<zr::AudioDeviceInfo> list;
    bool opened = false;
    bool runningNow = false;

    zr::AudioAPIName api() const override { return {"List", 1}; }
    void enumerate(std::vector<zr::AudioDeviceInfo>& out, bool) override {
        out.insert(out.end(), list.begin(), list.end());
    }
    bool open(zr::AudioDriverStream& s) override {
        // Zero means the caller leaves the choice to the driver. The value picked is written back
        // into the stream, so a request of 0 and 0 comes out as 48000 and 512, while 44100 and 128
        // stay as asked.
        s.sampleRate = s.sampleRate ? s.sampleRate : 48000;
        s.bufferFrames = s.bufferFrames ? s.bufferFrames : 512;
        return opened = true;
    }
    // Starting without a successful open leaves the driver stopped and returns false, since both
    // the state and the result are taken from `opened`.
    bool start() override { return runningNow = opened; }
    void stop() override { runningNow = false; }
    void close() override { opened = runningNow = false; }
    bool isOpen() const override { return opened; }
    bool isRunning() const override { return runningNow; }
    bool hasFailed() const override { return false; }
    void* workgroup() const override { return nullptr; }
    void setWatcher(zr::AudioDeviceWatcher*) override {}
    char const* statusText() const override { return ""; }
};

zr::AudioDeviceInfo device(uint32_t id, const char* name, uint32_t in, uint32_t out, bool isDefault = false) {
    zr::AudioDeviceInfo d;
    d.id = id;
    d.name = name;
    d.inputChannels = in;
    d.outputChannels = out;
    // One flag marks the device as default for both directions, whatever its channel counts are.
    d.isDefaultInput = d.isDefaultOutput = isDefault;
    d.sampleRates = {44100, 48000};
    d.preferredSampleRate = 48000;
    return d;
}

// "usb" twice: once input-only, once with outputs, so a name lookup must
// respect the direction.
struct ListedDevices : ::testing::Test {
    zr::AudioDevice audio;
    void SetUp() override {
        auto* driver = new ListDriver;
        // The order matters: ids 2 and 4 share a name and both have inputs, so an input lookup of
        // "usb" is expected to give 2, the first of them, while an output lookup has to pass over
        // 2 and give 4.
        driver->list = {device(1, "system", 2, 2, true), device(2, "usb", 1, 0), device(3, "hdmi", 0, 2),
                        device(4, "usb", 2, 2)};
        audio.initialize(zr::audio_api_select::kDefaultOutput | zr::audio_api_select::kDefaultInput, driver);
    }
};

class NullProcessor : public Processor {
public:
    void prepare(const ProcessSetup&) override {}
    void reset() override {}
    void process(ProcessContext&) override {}
};

// The descriptor keeps a pointer to this array, so both have static storage and outlive every
// fixture.
ParamDef gParams[2];
PluginDescriptor gDescriptor;

// Fills the shared descriptor again on each call, with the same values. It leaves `folderName`
// alone, so a folder name set by a test would stay in force for later tests unless that test
// clears it.
const PluginDescriptor& testDescriptor() {
    gDescriptor.name = "Orvane Test";
    for (unsigned k = 0; k < 2; ++k) {
        gParams[k].id = k + 1;
        gParams[k].maxValue = 1.0f;
        gParams[k].flags = ParamDef::kAutomatable;
    }
    gDescriptor.mainOutputs = 2;
    gDescriptor.numParams = 2;
    gDescriptor.params = gParams;
    gDescriptor.stateVersion = 1;
    gDescriptor.defaultPreset = -1;
    return gDescriptor;
}

Processor* createNull() {
    return new NullProcessor;
}

// Settings folder under a fresh XDG_CONFIG_HOME, and an instance whose
// plug-in is named "Orvane Test".
struct SettingsFolder : ListedDevices {
    std::string root;
    std::string oldConfig;
    bool hadConfig = false;
    PluginInstance instance;

    void SetUp() override {
        ListedDevices::SetUp();
        // mkdtemp replaces the six X characters inside the string itself, so `root` can only be
        // taken from `pattern` after the call.
        std::string pattern = (fs::temp_directory_path() / "orvane-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // `hadConfig` keeps an unset variable apart from one set to an empty string, so that
        // TearDown can bring back either state.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            hadConfig = true;
            oldConfig = old;
        }
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        // Static, so the entry outlives the instance of each test that is initialised from it.
        static PluginEntry entry{&testDescriptor, &createNull};
        ASSERT_TRUE(instance.init(entry));
    }
    void TearDown() override {
        if (hadConfig) setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(root);
    }
    // Only builds the path. The folder exists once writeFile, a test or the code under test has
    // made it, which lets tests check who creates it.
    fs::path folder() const { return fs::path(root) / "Orvane Test"; }
    void writeFile(const char* name, const Bytes& bytes) {
        fs::create_directories(folder());
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the caller goes on to load it.
        std::ofstream(folder() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes readFile(const char* name) {
        // A file that cannot be opened reads as no bytes, so a size check on the result also fails
        // when the file is missing.
        std::ifstream in(folder() / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder()))
            names.push_back(e.path().filename().string());
        // A directory iterator gives entries in no particular order; sorting makes the list
        // comparable with a fixed one.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The common starting point of the record tests: they take these 408 valid bytes and change one
// thing, so a refusal can be traced to that change. The input and output modes differ, as do the
// names, so that swapped fields would show.
Bytes validAudioRecord() {
    AudioSettings s;
    s.api = 1;
    s.sampleRate = 48000;
    s.bufferFrames = 256;
    s.inputMode = AudioDeviceMode::NamedDevice;
    s.outputMode = AudioDeviceMode::SystemDefault;
    s.inputName = "usb";
    s.outputName = "system";
    unsigned char record[kAudioSettingsSize];
    encodeAudioSettings(s, record);
    return Bytes(record, record + sizeof record);
}

uint32_t le32(const Bytes& b, size_t at) {
    // The lowest byte comes first: 48000 is 0xBB80, stored as 80 BB 00 00, and 0x80 | 0xBB << 8
    // gives 48000 again. Each byte is widened to unsigned before the shift, since a byte of 0x80
    // or more shifted by 24 would not fit a signed int.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(AudioSettingsRecord, LaysOutEveryFieldAtItsOffsetAndZeroesTheRest) {
    const Bytes r = validAudioRecord();
    // 24 bytes of header and two name fields of 192 bytes: the input name starts at 24, the output
    // name at 24 + 192 = 216, and the record ends at 216 + 192 = 408.
    ASSERT_EQ(r.size(), 408u);
    EXPECT_EQ(std::string(r.begin(), r.begin() + 4), "DARZ");
    EXPECT_EQ(le32(r, 4), 2u);
    EXPECT_EQ(le32(r, 8), 1u);
    EXPECT_EQ(le32(r, 12), 48000u);
    EXPECT_EQ(le32(r, 16), 256u);
    // The modes take one byte each, input first: 3 is a named device, 1 the system default. These
    // numbers are in users' files, so renumbering the enum would change what saved records mean.
    EXPECT_EQ(r[20], 3);
    EXPECT_EQ(r[21], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[24])), "usb");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[216])), "system");
    // Bytes 22 and 23 lie between the modes and the names. 27 and 222 are the terminators right
    // after "usb" and "system", and 215 and 407 the last bytes of the two name fields. The record
    // is encoded into an uninitialised array, so these zeros have to be written by the encoder.
    for (size_t k : {22u, 23u, 27u, 215u, 222u, 407u})
        EXPECT_EQ(r[k], 0) << k;
}

TEST(AudioSettingsRecord, DecodesWhatItEncodes) {
    const Bytes r = validAudioRecord();
    const auto s = decodeAudioSettings(r.data(), r.size());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sampleRate, 48000u);
    EXPECT_EQ(s->bufferFrames, 256u);
    EXPECT_EQ(s->inputMode, AudioDeviceMode::NamedDevice);
    EXPECT_EQ(s->outputMode, AudioDeviceMode::SystemDefault);
    EXPECT_EQ(s->inputName, "usb");
    EXPECT_EQ(s->outputName, "system");
}

TEST(AudioSettingsRecord, IgnoresRecordsOfAnotherSizeMagicOrVersion) {
    struct Case {
        const char* what;
        size_t size;
        size_t at; // byte changed, or SIZE_MAX
        unsigned char value;
    };
    // The version is the four bytes from offset 4, so setting byte 4 to 1 or 3 gives those
    // versions. Setting byte 7 to 1 leaves the low byte at 2 but makes the number 2 + (1 << 24),
    // which catches a decoder that looks at the low byte alone.
    const Case cases[] = {{"407 bytes", 407, SIZE_MAX, 0}, {"409 bytes", 409, SIZE_MAX, 0},
                          {"empty", 0, SIZE_MAX, 0},       {"version 1", 408, 4, 1},
                          {"version 3", 408, 4, 3},        {"magic", 408, 0, 'X'},
                          {"version high byte", 408, 7, 1}};
    for (const Case& c : cases) {
        Bytes r = validAudioRecord();
        r.resize(c.size);
        // Rows about size carry SIZE_MAX and change no byte; without this test the empty row would
        // write outside its vector.
        if (c.at != SIZE_MAX) r[c.at] = c.value;
        EXPECT_FALSE(decodeAudioSettings(r.data(), r.size())) << c.what;
    }
}

TEST(AudioSettingsRecord, ReadsUnknownModesAsNoDeviceAndCutsUnterminatedNames) {
    Bytes r = validAudioRecord();
    // An unknown mode does not reject the record, unlike a wrong size, magic or version: the
    // direction falls back to no device and the rest is still read.
    r[20] = 4;
    r[21] = 0xFF;
    // Fills the whole field and leaves no terminator. The decoder must stop within the 192 bytes,
    // as the input name would otherwise run on into the output name, and the output name past the
    // end of the record.
    std::memset(&r[24], 'a', 192);
    std::memset(&r[216], 'b', 192);
    const auto s = decodeAudioSettings(r.data(), r.size());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->inputMode, AudioDeviceMode::NoDevice);
    EXPECT_EQ(s->outputMode, AudioDeviceMode::NoDevice);
    EXPECT_EQ(s->inputName, std::string(191, 'a'));
    EXPECT_EQ(s->outputName, std::string(191, 'b'));
}

TEST(AudioSettingsRecord, StoresLongNamesCutTo191Bytes) {
    AudioSettings s;
    s.inputName = std::string(300, 'x');
    // 191 bytes is the longest name that fits with its terminator, so this one must come back
    // unchanged while the 300-byte name loses 109 bytes.
    s.outputName = std::string(191, 'y');
    unsigned char r[kAudioSettingsSize];
    encodeAudioSettings(s, r);
    EXPECT_EQ(r[215], 0);
    EXPECT_EQ(r[407], 0);
    const auto back = decodeAudioSettings(r, sizeof r);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->inputName, std::string(191, 'x'));
    EXPECT_EQ(back->outputName, std::string(191, 'y'));
}

TEST(WindowSettingsRecord, EncodesTwelveBytesAndRejectsAnyOtherShape) {
    unsigned char r[kWindowSettingsSize];
    encodeWindowSettings(true, r);
    // Magic, then version 1 with its low byte first, then the flag at offset 8 and three zero
    // bytes.
    const Bytes expected = {'W', 'A', 'R', 'Z', 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(Bytes(r, r + sizeof r), expected);
    // The result is an optional, so the comparison demands both a value and the right one. A
    // decoded `false` is a valid setting, distinct from the nullopt of a refused record.
    EXPECT_EQ(decodeWindowSettings(r, sizeof r), true);
    encodeWindowSettings(false, r);
    EXPECT_EQ(decodeWindowSettings(r, sizeof r), false);

    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<bool> result;
    };
    const Case cases[] = {
        {"any non-zero byte keeps on top", {'W', 'A', 'R', 'Z', 1, 0, 0, 0, 7, 0, 0, 0}, true},
        {"11 bytes", {'W', 'A', 'R', 'Z', 1, 0, 0, 0, 1, 0, 0}, std::nullopt},
        {"13 bytes", {'W', 'A', 'R', 'Z', 1, 0, 0, 0, 1, 0, 0, 0, 0}, std::nullopt},
        {"version 2", {'W', 'A', 'R', 'Z', 2, 0, 0, 0, 1, 0, 0, 0}, std::nullopt},
        {"magic of the audio file", {'D', 'A', 'R', 'Z', 1, 0, 0, 0, 1, 0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeWindowSettings(c.bytes.data(), c.bytes.size()), c.result) << c.what;
}

TEST_F(ListedDevices, ApplyDeviceModePointsOneDirectionAtTheSavedDevice) {
    struct Case {
        const char* what;
        bool output;
        AudioDeviceMode mode;
        const char* name;
        // When false, the parameters must stay as they were, and the `id` and `followsDefault` of
        // the row are not looked at.
        bool changes;
        uint32_t id;
        bool followsDefault;
    };
    const auto named = AudioDeviceMode::NamedDevice;
    const Case cases[] = {
        {"named output skips the input-only namesake", true, named, "usb", true, 4, false},
        {"named input takes the first namesake with inputs", false, named, "usb", true, 2, false},
        {"named output", true, named, "hdmi", true, 3, false},
        {"an output-only device is no input", false, named, "hdmi", false, 0, false},
        {"names match exactly", true, named, "HDMI", false, 0, false},
        {"empty name", true, named, "", false, 0, false},
        {"loopback input", false, AudioDeviceMode::SystemLoopback, "", true, zr::kLoopbackDeviceId, false},
        {"loopback output", true, AudioDeviceMode::SystemLoopback, "", false, 0, false},
        {"default output", true, AudioDeviceMode::SystemDefault, "hdmi", true, 0, true},
        {"default input", false, AudioDeviceMode::SystemDefault, "", true, 0, true},
        {"no output", true, AudioDeviceMode::NoDevice, "hdmi", true, 0, false},
        {"unknown mode", false, AudioDeviceMode(9), "usb", true, 0, false},
    };
    for (const Case& c : cases) {
        zr::AudioStreamParameters before;
        // These starting values make both outcomes visible: 77 is no listed device, and the
        // channel counts and default flags differ from what a change leaves behind. The default
        // flag matters because "no device" and "follow the default" both give id 0 and are told
        // apart by that flag alone.
        before.inputDeviceId = before.outputDeviceId = 77;
        before.inputChannels = before.outputChannels = 2;
        before.useDefaultInput = before.useDefaultOutput = true;
        zr::AudioStreamParameters p = before;
        applyDeviceMode(audio, p, c.output, c.mode, c.name);
        const uint32_t id = c.output ? p.outputDeviceId : p.inputDeviceId;
        const uint32_t channels = c.output ? p.outputChannels : p.inputChannels;
        const bool follows = c.output ? p.useDefaultOutput : p.useDefaultInput;
        EXPECT_EQ(id, c.changes ? c.id : 77u) << c.what;
        // Pointing a direction at a device also resets its channel count to 0, so the 2 set for
        // the device before does not carry over.
        EXPECT_EQ(channels, c.changes ? 0u : 2u) << c.what;
        EXPECT_EQ(follows, c.changes ? c.followsDefault : true) << c.what;
        // The other direction is never touched.
        EXPECT_EQ(c.output ? p.inputDeviceId : p.outputDeviceId, 77u) << c.what;
    }
}

TEST_F(ListedDevices, AnInstrumentTakesOnlyTheSavedOutputRateAndBlockSize) {
    AudioSettings s;
    s.sampleRate = 44100;
    s.bufferFrames = 128;
    s.inputMode = AudioDeviceMode::SystemLoopback;
    s.outputMode = AudioDeviceMode::NamedDevice;
    s.outputName = "hdmi";
    zr::AudioStreamParameters p;
    p.inputDeviceId = 1;
    // The last argument says whether the saved input is wanted. With false, the saved loopback
    // mode is passed over and input 1 stays; the same settings applied with true below do replace
    // it, which shows that the flag made the difference.
    applyAudioSettings(audio, p, s, false);
    EXPECT_EQ(p.inputDeviceId, 1u);
    EXPECT_EQ(p.outputDeviceId, 3u);
    EXPECT_EQ(p.sampleRate, 44100u);
    EXPECT_EQ(p.bufferFrames, 128u);
    applyAudioSettings(audio, p, s, true);
    EXPECT_EQ(p.inputDeviceId, zr::kLoopbackDeviceId);
}

// The three settings files, each with what reads it.
using SettingsLoad = bool (*)(SettingsFolder&, std::string*);
// Every loader is brought to one signature, so the refusal tests can run the same cases over all
// three files. Only the state loader works on the fixture's instance; the other two find their
// file by the folder name and report just whether a value came back.
const std::pair<const char*, SettingsLoad> kSettingsFiles[] = {
    {"state.zra", [](SettingsFolder& t, std::string* p) { return restoreStateFile(t.instance, p); }},
    {"window.zra",
     [](SettingsFolder&, std::string* p) { return loadWindowSettingsFile("Orvane Test", p).has_value(); }},
    {"audio.zra", [](SettingsFolder&, std::string* p) { return loadAudioSettingsFile("Orvane Test", p).has_value(); }},
};

TEST_F(SettingsFolder, PathsLieInTheSettingsFolderWhichTheyCreate) {
    EXPECT_EQ(statePath("Orvane Test").view(), (folder() / "state.zra").string());
    EXPECT_EQ(windowSettingsPath("Orvane Test").view(), (folder() / "window.zra").string());
    EXPECT_EQ(audioSettingsPath("Orvane Test").view(), (folder() / "audio.zra").string());
    // Checked after the three path calls, since asking for a path is what creates the folder; the
    // test itself makes no directory.
    EXPECT_TRUE(fs::is_directory(folder()));
}

TEST_F(SettingsFolder, AFolderNameOfItsOwnDecidesWhereEveryFileGoes) {
    // A failed ASSERT returns from the test at once, so the shared descriptor is put back by a
    // destructor, which runs on that way out too.
    struct Restore {
        ~Restore() { gDescriptor.folderName = nullptr; }
    } restore;
    gDescriptor.folderName = "Orvane Folder";
    const fs::path own = fs::path(root) / "Orvane Folder";
    ASSERT_TRUE(saveStateFile(instance));
    zr::AudioStreamParameters p = audio.getStreamParameters();
    // The save takes its choices from the audio device and not from `p`, so the stream has to be
    // started with them first.
    ASSERT_TRUE(audio.start(p));
    ASSERT_TRUE(saveAudioSettingsFile(instance, audio));
    EXPECT_TRUE(fs::is_regular_file(own / "state.zra"));
    EXPECT_TRUE(fs::is_regular_file(own / "audio.zra"));
    EXPECT_FALSE(fs::exists(folder())) << "the plug-in's shown name names no folder";
    EXPECT_TRUE(restoreStateFile(instance));
    EXPECT_TRUE(loadAudioSettingsFile(dataFolderName(gDescriptor)));
}

TEST_F(SettingsFolder, AudioChoicesSurviveASaveAndLoad) {
    zr::AudioStreamParameters running = audio.getStreamParameters();
    // The record holds names and modes but no device ids. "usb" and "hdmi" are therefore looked up
    // again on load, and ids 2 and 3 come back only if each name is matched within its own
    // direction.
    applyDeviceMode(audio, running, false, AudioDeviceMode::NamedDevice, "usb");
    applyDeviceMode(audio, running, true, AudioDeviceMode::NamedDevice, "hdmi");
    running.sampleRate = 44100;
    running.bufferFrames = 128;
    ASSERT_TRUE(audio.start(running));
    ASSERT_TRUE(saveAudioSettingsFile(instance, audio));
    EXPECT_EQ(readFile("audio.zra").size(), 408u);

    const auto loaded = loadAudioSettingsFile("Orvane Test");
    ASSERT_TRUE(loaded);
    // Starts from fresh parameters, so what is checked below comes from the file and not from the
    // running stream.
    zr::AudioStreamParameters p;
    applyAudioSettings(audio, p, *loaded, true);
    EXPECT_EQ(p.inputDeviceId, 2u);
    EXPECT_EQ(p.outputDeviceId, 3u);
    EXPECT_FALSE(p.useDefaultInput);
    EXPECT_FALSE(p.useDefaultOutput);
    EXPECT_EQ(p.sampleRate, 44100u);
    EXPECT_EQ(p.bufferFrames, 128u);
    // Only the file itself is left behind: the temporary was renamed over it.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"audio.zra"});
}

TEST_F(SettingsFolder, FollowedDefaultsAreSavedAsSuch) {
    zr::AudioStreamParameters p = audio.getStreamParameters();
    ASSERT_TRUE(p.useDefaultOutput);
    ASSERT_TRUE(audio.start(p));
    ASSERT_TRUE(saveAudioSettingsFile(instance, audio));
    const auto loaded = loadAudioSettingsFile("Orvane Test");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->outputMode, AudioDeviceMode::SystemDefault);
    // The name of the device in use is stored along with the mode, though applying the default
    // mode pays no heed to it.
    EXPECT_EQ(loaded->outputName, "system");
}

TEST_F(SettingsFolder, BadFilesAreIgnoredAsAWhole) {
    Bytes audioRecord = validAudioRecord();
    // One byte too many, 409 in all, with every field still valid: the size alone must be enough
    // to refuse the file.
    audioRecord.push_back(0);
    writeFile("audio.zra", audioRecord);
    EXPECT_FALSE(loadAudioSettingsFile("Orvane Test"));
    writeFile("window.zra", {'W', 'A', 'R', 'Z', 9, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_FALSE(loadWindowSettingsFile("Orvane Test"));
    // With the folder gone as well, loading must report no settings and not fail in some other
    // way.
    fs::remove_all(folder());
    EXPECT_FALSE(loadAudioSettingsFile("Orvane Test"));
    EXPECT_FALSE(loadWindowSettingsFile("Orvane Test"));
}

TEST_F(SettingsFolder, WindowSettingsReplaceTheFileWhole) {
    ASSERT_TRUE(saveWindowSettingsFile("Orvane Test", true));
    EXPECT_EQ(loadWindowSettingsFile("Orvane Test"), true);
    ASSERT_TRUE(saveWindowSettingsFile("Orvane Test", false));
    EXPECT_EQ(loadWindowSettingsFile("Orvane Test"), false);
    EXPECT_EQ(readFile("window.zra").size(), 12u);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"window.zra"});
}

TEST_F(SettingsFolder, StateFileRestoresTheInstanceAndRefusesBadBlobs) {
    // The 0 is the parameter's index; its id is 1.
    instance.setParamFromUi(0, 0.25f);
    ASSERT_TRUE(saveStateFile(instance));
    instance.setParamFromUi(0, 0.75f);
    ASSERT_TRUE(restoreStateFile(instance));
    EXPECT_FLOAT_EQ(instance.params.plainValue(0), 0.25f);

    const Bytes good = readFile("state.zra");
    // Nothing at all, a good blob short of its last byte, and four bytes of junk. The shortened
    // one is the closest to a valid file, and would show a restore that sets values before it has
    // checked the whole blob.
    const Bytes bad[] = {Bytes{}, Bytes(good.begin(), good.end() - 1), Bytes{'J', 'U', 'N', 'K'}};
    for (const Bytes& b : bad) {
        // 0.5 differs from the 0.25 held in the good file, so a partly applied restore would be
        // seen in the check below.
        instance.setParamFromUi(0, 0.5f);
        writeFile("state.zra", b);
        EXPECT_FALSE(restoreStateFile(instance)) << b.size();
        EXPECT_FLOAT_EQ(instance.params.plainValue(0), 0.5f) << b.size();
    }
    fs::remove(folder() / "state.zra");
    EXPECT_FALSE(restoreStateFile(instance));
}

// Each way a settings file can be there and still be unusable, for each of
// the three files: refused with its path and the reason, the instance left
// as it was; a pipe is refused without waiting for a writer, a sparse
// oversized state without being read.
TEST_F(SettingsFolder, RefusedFilesAreNamedWithTheirPathAndTheReason) {
    struct Case {
        const char* name;
        void (*place)(const fs::path& file);
        // Text to be found in the message. It is empty where any reason will do; an empty string
        // is found in every message, so for those rows the length check further down is what
        // demands a reason.
        const char* reason;
    };
    const Case cases[] = {
        {"cut", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << "ZR"; }, ""},
        {"garbage", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(412, 'x'); },
         ""},
        {"empty", [](const fs::path& f) { std::ofstream(f, std::ios::binary).flush(); }, "empty"},
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, "folder"},
        {"a named pipe", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
         "not a regular file"},
        {"2 GiB of nothing",
         [](const fs::path& f) {
             // resize_file needs an existing file, so an empty one is made first. Growing it
             // writes no data, and where the file system supports sparse files the 2 GiB take up
             // next to no space.
             std::ofstream(f, std::ios::binary).flush();
             fs::resize_file(f, uint64_t(2) << 30);
         },
         "larger than"},
    };
    for (const auto& [file, load] : kSettingsFiles) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(file) + ", " + c.name);
            fs::create_directories(folder());
            const fs::path path = folder() / file;
            // remove_all and not remove, since what lies there may be a folder with something
            // inside.
            fs::remove_all(path);
            c.place(path);
            instance.setParamFromUi(0, 0.5f);
            std::string problem;
            EXPECT_FALSE(load(*this, &problem));
            // Finding the text at position 0 means that the message starts with the path. The + 2
            // below counts the colon and space after it, so something must follow them.
            EXPECT_EQ(problem.rfind(path.string() + ": ", 0), 0u) << problem;
            EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
            EXPECT_GT(problem.size(), path.string().size() + 2) << problem;
            EXPECT_FLOAT_EQ(instance.params.plainValue(0), 0.5f);
            fs::remove_all(path);
        }
        // The loader has to clear the string itself. A missing file returns false just as a
        // refused one does, and only the empty text tells the caller that there is nothing to
        // report.
        std::string problem = "stale";
        EXPECT_FALSE(load(*this, &problem)) << "missing";
        EXPECT_EQ(problem, "") << "a missing file is a first start";
    }
}

// A settings file larger than any file read whole (sparse, 1 TiB or 2 GiB)
// is not read: it is named with the reason and set aside, whole, under a
// free name, and the next start meets none of it.
TEST_F(SettingsFolder, AFileTooLargeToReadIsSetAsideAndSaid) {
    for (const auto& [file, load] : kSettingsFiles) {
        for (const uint64_t size : {uint64_t(1) << 40, uint64_t(2) << 30}) {
            SCOPED_TRACE(std::string(file) + ", " + std::to_string(size));
            fs::create_directories(folder());
            const fs::path path = folder() / file;
            std::ofstream(path, std::ios::binary).flush();
            fs::resize_file(path, size);
            // Takes the first name, so the file must go to ".bad2"; the numbering has no ".bad1".
            std::ofstream(path.string() + ".bad", std::ios::binary) << "set aside before";
            std::string problem;
            EXPECT_FALSE(load(*this, &problem));
            EXPECT_NE(problem.find(path.string() + ": larger than "), std::string::npos) << problem;
            EXPECT_NE(problem.find(", set aside as " + std::string(file) + ".bad2"), std::string::npos) << problem;
            EXPECT_FALSE(fs::exists(path));
            // The same size under the new name shows that the file was moved whole, not cut or
            // made anew.
            EXPECT_EQ(fs::file_size(path.string() + ".bad2"), size);
            problem = "stale";
            EXPECT_FALSE(load(*this, &problem));
            EXPECT_EQ(problem, "") << "the next start finds nothing there";
            // Both names are freed again, or the second size would be set aside as ".bad3" and
            // miss the text expected above.
            fs::remove(path.string() + ".bad");
            fs::remove(path.string() + ".bad2");
        }
    }
}

// However many were set aside before (every name up to ".bad999" taken),
// a settings file too large to read goes aside under the next free name,
// and the next start meets none of it.
TEST_F(SettingsFolder, AFileTooLargeToReadIsSetAsideHoweverManyWentBefore) {
    for (const auto& [file, load] : kSettingsFiles) {
        SCOPED_TRACE(file);
        fs::create_directories(folder());
        const fs::path path = folder() / file;
        const std::string before = path.string() + ".bad";
        std::ofstream(before, std::ios::binary) << "set aside before";
        // Together with the plain ".bad" this takes 999 names, so the next free one is ".bad1000",
        // past the three-digit numbers.
        for (int n = 2; n <= 999; ++n) std::ofstream(before + std::to_string(n), std::ios::binary) << n;
        std::ofstream(path, std::ios::binary).flush();
        fs::resize_file(path, uint64_t(2) << 30);
        std::string problem;
        EXPECT_FALSE(load(*this, &problem));
        EXPECT_NE(problem.find(", set aside as " + std::string(file) + ".bad1000"), std::string::npos) << problem;
        std::error_code missing;
        // With an error_code, file_size returns the largest value for a missing file where it
        // would otherwise throw, so the check fails as a plain mismatch and the test goes on.
        EXPECT_EQ(fs::file_size(before + "1000", missing), uint64_t(2) << 30);
        problem = "stale";
        EXPECT_FALSE(load(*this, &problem));
        EXPECT_EQ(problem, "") << "the next start finds nothing there";
        fs::remove(before);
        for (int n = 2; n <= 1000; ++n) fs::remove(before + std::to_string(n));
    }
}

TEST_F(SettingsFolder, AFolderInTheWayOfASaveIsNamedWithTheReason) {
    zr::AudioStreamParameters p = audio.getStreamParameters();
    // Needed for the audio row, whose save reads the settings of the running device.
    ASSERT_TRUE(audio.start(p));
    using Save = bool (*)(SettingsFolder&, std::string*);
    const std::pair<const char*, Save> files[] = {
        {"state.zra", [](SettingsFolder& t, std::string* p) { return saveStateFile(t.instance, p); }},
        {"window.zra",
         [](SettingsFolder&, std::string* p) { return saveWindowSettingsFile("Orvane Test", true, p); }},
        {"audio.zra",
         [](SettingsFolder& t, std::string* p) { return saveAudioSettingsFile(t.instance, t.audio, p); }},
    };
    for (const auto& [file, save] : files) {
        SCOPED_TRACE(file);
        const fs::path path = folder() / file;
        // The settings path itself becomes a folder, and one with content, so a simple remove
        // could not clear it out of the way either.
        fs::create_directories(path / "inside");
        std::string problem;
        EXPECT_FALSE(save(*this, &problem));
        EXPECT_EQ(problem, path.string() + ": not written: a folder is in its place");
        fs::remove_all(path);
        EXPECT_TRUE(save(*this, &problem));
        // The string still holds the refusal from above, so this also shows that a successful save
        // clears it.
        EXPECT_EQ(problem, "");
    }
}

// The settings files are saved over the user's file as it stands (a link
// stays a link, a private file private, a full disk changes nothing), and
// a refused save names what the system said.
TEST(SettingsFileSaves, KeepTheUsersFileAndNameTheSystemsReason) {
    // This test has no fixture and initialises no plug-in instance, so it asks for the file system
    // itself before the first write.
    ensureFallbackFileSystem();
    const std::string record(12, 'w');
    zr::test::expectSaveKeepsTheUsersFile(
        {"window.zra", "old record",
         [&](const std::string& path) { return writeSettingsFile(path, record.data(), record.size()); },
         {"window.zra.tmp", ".window.zra.part"}});
    zr::test::ScratchMount disk;
    // Skips only the read-only part; the checks above have run by then.
    if (!disk.ok()) GTEST_SKIP() << "no tmpfs could be mounted";
    // Written while the disk still takes writes, so the failure below can only come from the
    // change to read-only and not from a bad path.
    ASSERT_TRUE(writeSettingsFile(disk / "audio.zra", record.data(), record.size()));
    ASSERT_TRUE(disk.makeReadOnly());
    std::string problem;
    EXPECT_FALSE(writeSettingsFile(disk / "audio.zra", "other bytes", 11, &problem));
    EXPECT_EQ(problem, disk / "audio.zra" + ": could not be written: Read-only file system");
}

} // namespace
} // namespace zra
