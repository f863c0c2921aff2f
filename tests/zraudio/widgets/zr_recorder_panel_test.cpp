/*
 * Drives the recorder panel against real files in throwaway folders, with the test standing in for
 * both the audio thread and the host. Samples pushed into an AudioTap become a take written by the
 * panel's worker, and the take is then read back through the audio file reader and compared.
 * Starting to record or play returns before the worker has made or opened its file, so tests call
 * settle() before they look at workerState(), the tap or the folder. Widget tests send events
 * straight to the panel's parts and read labels, states and selection back, without a window.
 */
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/dragdrop/drag_objects.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zr/widget/process_props.h"
#include "zra/core/audio_tap.h"
#include "zraudio/file/audio_file_formats.h"
#include "zraudio/file/audio_file_reader.h"
#include "zraudio/widgets/zr_icon_button.h"
#include "zraudio/widgets/zr_recorder_panel.h"
#include "zraudio/widgets/zr_recorder_timeline.h"
#include "zraudio/widgets/zr_take_name_field.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zr::test {
namespace {

namespace fs = std::filesystem;
using Running = ZRRecorderPanel::Running;

// A fresh directory per instance, removed with all its contents on destruction, so tests neither
// see each other's takes nor leave any behind. The helpers take a bare file name and work below
// root.
struct TempFolder {
    std::string root;
    TempFolder() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string rather than a literal.
        std::string pattern = (fs::temp_directory_path() / "recorder-XXXXXX").string();
        root = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(root); }
    std::string path(std::string const& name) const { return root + "/" + name; }
    void write(std::string const& name, std::string const& bytes) const { std::ofstream(path(name)) << bytes; }
    std::string read(std::string const& name) const {
        std::ifstream in(path(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Formats a time the way the panel stamps its take names: local time, to the second, with no
// separators inside the time of day. The name collision test depends on this matching the panel's
// format exactly, since it plants files under the names it expects a take to want.
std::string stampAt(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H%M%S", &local));
}

// Feeds a stereo sine through the tap as the audio thread would.
std::vector<float> feedSine(AudioTap& tap, unsigned blocks, unsigned frames) {
    // Returns the samples interleaved, left then right per frame, which is the order
    // readFloatTake() produces, so the two vectors can be compared directly. 20 blocks of 480
    // frames give 9600 frames and 19200 floats.
    std::vector<float> sent;
    std::vector<float> left(frames), right(frames);
    for (unsigned b = 0; b < blocks; ++b) {
        for (unsigned i = 0; i < frames; ++i) {
            // The phase runs on across blocks through b * frames + i, so a lost, repeated or
            // swapped block changes the data. The right channel is the negated left, which makes
            // exchanged channels show up as well.
            left[i] = 0.5f * std::sin(float(b * frames + i) * 0.05f);
            right[i] = -left[i];
            sent.push_back(left[i]);
            sent.push_back(right[i]);
        }
        float const* channels[2] = {left.data(), right.data()};
        tap.record(channels, 2, frames);
    }
    return sent;
}

// The interleaved samples of a 32-bit float file.
std::vector<float> readFloatTake(std::string const& path) {
    // Uses EXPECT throughout because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns a vector. The file is declared before the reader that works
    // on it, so the reader is destroyed first.
    File file;
    EXPECT_TRUE(file.openRead(FilePath(path)));
    std::unique_ptr<AudioFileReader> reader(createAudioFileReader(&file));
    // A file no reader accepts gives an empty vector; the caller's comparison with the sent
    // samples then fails instead of the test crashing on a null reader.
    if (!reader) return {};
    EXPECT_TRUE(reader->usesFloatingPointData);
    EXPECT_EQ(reader->bitsPerSample, 32u);
    EXPECT_EQ(reader->numChannels, 2u);
    EXPECT_EQ(reader->sampleRate, 48000.0);
    uint32_t const frames = uint32_t(reader->lengthInSamples);
    std::vector<float> left(frames), right(frames), samples;
    // The view only points at the two vectors, which must already have their full length and must
    // not be resized while it is in use.
    BufferView<float> view;
    view.channels[0] = left.data();
    view.channels[1] = right.data();
    view.numChannels = 2;
    view.numFrames = frames;
    EXPECT_TRUE(reader->read(view, 0));
    for (uint32_t i = 0; i < frames; ++i) samples.push_back(left[i]), samples.push_back(right[i]);
    return samples;
}

// Real files, through the process's virtual file system.
struct PlatformFiles {
    // Owned here, not by the virtual file system: the destructor unregisters it before deleting,
    // as the process-wide instance would otherwise keep a dangling pointer into the next test.
    PlatformFileSystem* files = new PlatformFileSystem("./");
    PlatformFiles() { VirtualFileSystem::instance().registerFileSystem(files, VirtualFileSystem::kPlatformId); }
    ~PlatformFiles() {
        VirtualFileSystem::instance().unregisterFileSystem(files);
        delete files;
    }
};

// Member order matters, because members are destroyed in reverse. The panel goes first, while its
// tap, its folder and the registered file system still exist; the directory is removed after that,
// and the file system is unregistered last.
struct RecorderPanelTest : ::testing::Test {
    PlatformFiles platformFiles;
    TempFolder dir;
    AudioTap tap;
    ZRRecorderPanel panel;

    void SetUp() override {
        tap.sampleRate = 48000.0;
        panel.setAudioSource(&tap);
        // The trailing slash is deliberate: the first test expects folderPath() to come back
        // without it.
        panel.setFolder(dir.root + "/");
    }
    // File names without their folder, in the panel's own list order, so an index into the result
    // is also a take index for selectTake(), renameTake() and deleteTake().
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto const& take : panel.takeList()) out.push_back(fs::path(take.toString()).filename().string());
        return out;
    }
};

TEST_F(RecorderPanelTest, TakeOfASineReadsBackAsTheSamplesSent) {
    EXPECT_EQ(panel.folderPath().view(), dir.root);
    ASSERT_TRUE(panel.startRecording());
    // While a take is running, both a second recording and playback are refused, and neither
    // attempt disturbs the take in progress.
    EXPECT_FALSE(panel.startRecording());
    EXPECT_FALSE(panel.play());
    panel.settle();
    ASSERT_EQ(panel.workerState(), Running::Recording);
    EXPECT_TRUE(tap.hasRecorder());
    std::vector<float> const sent = feedSine(tap, 20, 480);
    // 20 blocks of 480 frames are 9600 frames, 0.2 seconds at 48000 Hz. The count is read before
    // stopping, since it falls back to zero once the take is closed.
    EXPECT_DOUBLE_EQ(panel.recordingSeconds(), 9600.0 / 48000.0);
    panel.stopRecording();
    panel.settle();
    EXPECT_EQ(panel.workerState(), Running::Idle);
    EXPECT_FALSE(tap.hasRecorder());
    EXPECT_FALSE(panel.isRecording());
    EXPECT_EQ(panel.recordingSeconds(), 0.0);

    ASSERT_EQ(panel.takeList().size(), 1u);
    EXPECT_EQ(panel.selectedIndex(), 0);
    std::string const name = names()[0];
    EXPECT_EQ(name.rfind("Recording ", 0), 0u) << name;
    EXPECT_EQ(fs::path(name).extension(), ".wav");
    // Exact equality is right here: the take holds 32-bit floats, so samples pass through without
    // rounding or scaling.
    EXPECT_EQ(readFloatTake(panel.currentPath().toString()), sent);
}

// Pulls blocks from the tap's playback as the audio thread would, until
// `done` holds; the read-ahead thread fills the transport meanwhile, so the
// position moves only as fast as it reads.
template <typename Done> void pullUntil(AudioTap& tap, Done done) {
    // Gives up silently after ten seconds so that a stuck reader cannot hang the run. Callers
    // therefore have to check afterwards that the state they waited for was reached.
    std::vector<float> left(480), right(480);
    float* channels[2] = {left.data(), right.data()};
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        tap.play(channels, 2, 480);
        std::this_thread::yield();
    }
}

TEST_F(RecorderPanelTest, PlaybackResumesWhereItStoppedAndRestartsAfterTheEnd) {
    ASSERT_TRUE(panel.startRecording());
    panel.settle();
    feedSine(tap, 20, 480);
    panel.stopRecording();
    panel.settle();
    ASSERT_EQ(panel.takeList().size(), 1u);

    ASSERT_TRUE(panel.play());
    EXPECT_FALSE(panel.startRecording());
    panel.settle();
    ASSERT_EQ(panel.workerState(), Running::Playing);
    EXPECT_TRUE(tap.hasPlayback());
    // The 9600 recorded frames at 48000 Hz again, now as the length reported for playback.
    EXPECT_DOUBLE_EQ(panel.playbackLength(), 0.2);
    pullUntil(tap, [&] { return panel.playbackSeconds() >= 0.1; });
    panel.stopPlayback();
    panel.settle();
    EXPECT_FALSE(tap.hasPlayback());
    // Playback was stopped at the first check past 0.1 of 0.2 seconds, so the cue, a fraction of
    // the take's length, is about 0.5. One pull of 480 out of 9600 frames moves it by 0.05, and
    // the tolerance of 0.055 allows for one such block of overshoot.
    EXPECT_NEAR(panel.cuePosition(), 0.5, 0.055);
    EXPECT_EQ(panel.playbackSeconds(), 0.0);
    double const cue = panel.cuePosition();

    ASSERT_TRUE(panel.play());
    panel.settle();
    // The cue is a fraction and the playback position is in seconds, hence the factor 0.2: a cue
    // of 0.55 would resume at 0.11 seconds.
    EXPECT_NEAR(panel.playbackSeconds(), cue * 0.2, 1e-6);
    pullUntil(tap, [&] {
        // No host runs the panel in this test, so the loop calls onProcess() itself between pulls,
        // giving the panel its chance to notice that the take has ended before isPlaying() is
        // asked.
        panel.onProcess(ProcessProps{});
        return !panel.isPlaying();
    });
    panel.settle();
    EXPECT_FALSE(panel.isPlaying());
    EXPECT_EQ(panel.workerState(), Running::Idle);
    EXPECT_EQ(panel.cuePosition(), 0.0); // the next play starts at the beginning
}

TEST_F(RecorderPanelTest, PlayingAFileThatIsNoAudioFails) {
    dir.write("broken.wav", "not a wave file");
    dir.write("notes.txt", "text");
    // An unsuitable extension is refused at once, while a .wav with the wrong contents is accepted
    // and becomes the current path. Its failure shows only after the worker has tried to open it,
    // so true from playFile() does not mean that anything will sound.
    EXPECT_FALSE(panel.playFile(dir.path("notes.txt")));
    EXPECT_TRUE(panel.playFile(dir.path("broken.wav")));
    EXPECT_EQ(panel.currentPath().view(), dir.path("broken.wav"));
    panel.settle();
    EXPECT_FALSE(panel.isPlaying()); // the worker could not open it
    EXPECT_EQ(panel.workerState(), Running::Idle);
    EXPECT_FALSE(tap.hasPlayback());
}

// Plants both the plain name and the _2 name, so the new take has to step on to _3. The planted
// files have distinct contents, which shows that neither was overwritten.
TEST_F(RecorderPanelTest, TakesInOneSecondGetNumberedNamesAndOverwriteNothing) {
    // Cover this second and the next, so the take lands on a taken name.
    std::time_t const now = std::time(nullptr);
    for (std::time_t t : {now, now + 1}) {
        dir.write("Recording " + stampAt(t) + ".wav", "plain");
        dir.write("Recording " + stampAt(t) + "_2.wav", "second");
    }
    ASSERT_TRUE(panel.startRecording());
    panel.settle();
    ASSERT_EQ(panel.workerState(), Running::Recording);
    panel.stopRecording();
    panel.settle();
    std::vector<std::string> const all = names();
    // Four planted files, two for each of the two seconds, plus the new take.
    ASSERT_EQ(all.size(), 5u);
    std::string const made = fs::path(panel.currentPath().toString()).filename().string();
    EXPECT_TRUE(made == "Recording " + stampAt(now) + "_3.wav" || made == "Recording " + stampAt(now + 1) + "_3.wav")
        << made;
    EXPECT_EQ(dir.read("Recording " + stampAt(now) + ".wav"), "plain");
    EXPECT_EQ(dir.read("Recording " + stampAt(now) + "_2.wav"), "second");
}

// Two recorders over one folder started within one second, as two
// instances of the instrument may be: each worker makes the file of its own
// take, so neither take is written into the other's file.
TEST(RecorderPanelConcurrent, TwoRecordersStartedInOneSecondNeverShareATakeFile) {
    // All rounds use one folder and run quickly, so a round may also meet names made by earlier
    // rounds within the same second, not just the name its partner wants.
    PlatformFiles platformFiles;
    TempFolder dir;
    constexpr int kRounds = 8;
    std::vector<std::string> made;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Taps are declared before the panels that point at them, so at the end of each round the
        // panels are destroyed first.
        AudioTap taps[2];
        ZRRecorderPanel panels[2];
        for (int i = 0; i < 2; ++i) {
            taps[i].sampleRate = 48000.0;
            panels[i].setAudioSource(&taps[i]);
            panels[i].setFolder(dir.root);
        }
        // Back to back, before either worker has made its file.
        ASSERT_TRUE(panels[0].startRecording());
        ASSERT_TRUE(panels[1].startRecording());
        for (ZRRecorderPanel& p : panels) p.settle();
        ASSERT_EQ(panels[0].workerState(), Running::Recording);
        ASSERT_EQ(panels[1].workerState(), Running::Recording);
        // Each take gets samples of its own level.
        std::vector<float> sent[2];
        for (int i = 0; i < 2; ++i) {
            // 0.25 and -0.5 are exact in binary floating point and differ in both sign and size,
            // so a sample that strayed into the other take would break the comparison below.
            std::vector<float> level(240, i == 0 ? 0.25f : -0.5f);
            float const* channels[2] = {level.data(), level.data()};
            for (int b = 0; b < 4; ++b) taps[i].record(channels, 2, 240);
            // 4 blocks of 240 frames in 2 channels make 1920 equal samples.
            sent[i].assign(4u * 240u * 2u, level[0]);
        }
        for (ZRRecorderPanel& p : panels) p.stopRecording();
        for (ZRRecorderPanel& p : panels) p.settle();
        std::string const first = panels[0].currentPath().toString();
        std::string const second = panels[1].currentPath().toString();
        ASSERT_FALSE(first.empty());
        ASSERT_NE(first, second) << "both takes went to one file";
        EXPECT_EQ(readFloatTake(first), sent[0]);
        EXPECT_EQ(readFloatTake(second), sent[1]);
        made.push_back(first);
        made.push_back(second);
    }
    size_t files = 0;
    // Eight rounds of two takes should leave 16 files. A smaller number would mean a take was
    // replaced, a larger one that a stray file was left behind.
    for (auto const& entry : fs::directory_iterator(dir.root)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, made.size());
}

TEST_F(RecorderPanelTest, NothingRecordsWithoutSourceFolderOrRate) {
    ZRRecorderPanel bare;
    EXPECT_FALSE(bare.startRecording());
    bare.setAudioSource(&tap);
    EXPECT_FALSE(bare.startRecording()); // no folder
    AudioTap silent;
    // Above zero, yet zero when rounded to whole hertz, so a test for exactly zero would let this
    // rate through.
    silent.sampleRate = 0.4;
    panel.setAudioSource(&silent);
    EXPECT_FALSE(panel.startRecording());
    silent.sampleRate = 48000.0;
    silent.numChannels = 0;
    EXPECT_FALSE(panel.startRecording());
}

TEST_F(RecorderPanelTest, AnUnwritableFolderLeavesTheWorkerIdle) {
    // An ordinary file serves as the folder. Nothing can be created beneath it whatever rights the
    // test runs with, which removing write permission would not guarantee for a privileged user.
    dir.write("blocker", "x");
    panel.setFolder(dir.path("blocker"));
    // Starting still succeeds, because the file is made later on the worker. The failure has to
    // bring the panel back to not recording, with no take listed.
    ASSERT_TRUE(panel.startRecording());
    panel.settle();
    EXPECT_EQ(panel.workerState(), Running::Idle);
    EXPECT_FALSE(panel.isRecording());
    EXPECT_TRUE(panel.takeList().empty());
}

TEST_F(RecorderPanelTest, ChangingTheSourceClosesTheTakeFirst) {
    ASSERT_TRUE(panel.startRecording());
    panel.settle();
    feedSine(tap, 4, 256);
    AudioTap other;
    panel.setAudioSource(&other);
    // There is no settle() after the switch: by the time setAudioSource() returns, the old tap
    // must already be released, the worker idle and the take complete, so the caller may then let
    // go of the old source.
    EXPECT_FALSE(tap.hasRecorder());
    EXPECT_FALSE(other.hasRecorder());
    EXPECT_EQ(panel.workerState(), Running::Idle);
    ASSERT_EQ(panel.takeList().size(), 1u);
    // 4 blocks of 256 frames in 2 channels, 2048 samples: nothing fed before the switch is lost.
    EXPECT_EQ(readFloatTake(panel.currentPath().toString()).size(), 4u * 256u * 2u);
}

// One name as typed and what should become of it. The file is null for a refused name, where the
// take must keep its old one.
struct RenameCase {
    char const* name;
    bool accepted;
    char const* file;
};

TEST_F(RecorderPanelTest, RenameKeepsFolderAndExtensionAndRefusesBadNames) {
    // Spaces and dots at the ends are trimmed before the name is judged: " Bass. " becomes "Bass",
    // whereas " . " is left empty and is refused like the empty name. Separators, control
    // characters and wildcards inside a name are refused rather than replaced.
    RenameCase const cases[] = {
        {"Bass", true, "Bass.wav"},       {" Bass. ", true, "Bass.wav"}, {"Lead take", true, "Lead take.wav"},
        {"a/b", false, nullptr},          {"a\tb", false, nullptr},      {"what?", false, nullptr},
        {"", false, nullptr},             {" . ", false, nullptr},
    };
    for (RenameCase const& c : cases) {
        // Each case starts from an emptied folder. Otherwise the second case, which also ends as
        // Bass.wav, would collide with the file left by the first.
        fs::remove_all(dir.root);
        fs::create_directory(dir.root);
        dir.write("take.wav", "take");
        panel.refreshTakes();
        ASSERT_EQ(panel.takeList().size(), 1u);
        EXPECT_EQ(panel.renameTake(0, c.name), c.accepted) << c.name;
        std::vector<std::string> const expected = {c.accepted ? c.file : "take.wav"};
        EXPECT_EQ(names(), expected) << c.name;
        EXPECT_EQ(panel.selectedIndex(), 0);
        EXPECT_EQ(dir.read(expected[0]), "take");
    }
    EXPECT_FALSE(panel.renameTake(1, "x"));
    EXPECT_FALSE(panel.renameTake(-1, "x"));
}

TEST_F(RecorderPanelTest, RenameOntoAnExistingTakeReplacesNothing) {
    dir.write("a.wav", "first");
    dir.write("b.wav", "second");
    // The leading dot begins the name and not an extension, so this file must not be listed as a
    // take.
    dir.write(".hidden", "no extension");
    panel.refreshTakes();
    ASSERT_EQ(names(), (std::vector<std::string>{"a.wav", "b.wav"}));
    EXPECT_FALSE(panel.renameTake(0, "b"));
    EXPECT_EQ(dir.read("a.wav"), "first");
    EXPECT_EQ(dir.read("b.wav"), "second");
    EXPECT_TRUE(panel.renameTake(0, "a")); // its own name: nothing to do
    // The last take was selected by the refresh, and the selection stays on it under its new name.
    EXPECT_TRUE(panel.renameTake(1, "c"));
    EXPECT_EQ(names(), (std::vector<std::string>{"a.wav", "c.wav"}));
    EXPECT_EQ(panel.selectedIndex(), 1);
}

TEST_F(RecorderPanelTest, DeleteMovesToTheTrashAndSelectsTheNewLast) {
    TempFolder data;
    char const* saved = std::getenv("XDG_DATA_HOME");
    // Copied because setenv() may invalidate the pointer getenv() returned. From here on that
    // pointer only tells whether the variable was set at all.
    std::string const keep = saved ? saved : "";
    // On Linux desktops the user's trash lies below this directory, with the files in Trash/files
    // and a description of each in Trash/info. Pointing it at a temporary folder keeps the test
    // out of the real trash.
    setenv("XDG_DATA_HOME", data.root.c_str(), 1);
    for (char const* name : {"a.wav", "b.wav", "c.wav"}) dir.write(name, name);
    panel.refreshTakes();
    EXPECT_EQ(panel.selectedIndex(), 2);
    EXPECT_TRUE(panel.deleteTake(2));
    EXPECT_EQ(names(), (std::vector<std::string>{"a.wav", "b.wav"}));
    // Deleting the last entry moves the selection to the new last one, here from 2 to 1. Once the
    // list is empty the index becomes -1 and the current path is empty.
    EXPECT_EQ(panel.selectedIndex(), 1);
    EXPECT_EQ(data.read("Trash/files/c.wav"), "c.wav");
    EXPECT_TRUE(fs::exists(data.path("Trash/info/c.wav.trashinfo")));
    EXPECT_FALSE(panel.deleteTake(5));
    EXPECT_TRUE(panel.deleteTake(0));
    EXPECT_EQ(panel.selectedIndex(), 0);
    EXPECT_TRUE(panel.deleteTake(0));
    EXPECT_EQ(panel.selectedIndex(), -1);
    EXPECT_TRUE(panel.currentPath().empty());
    // An unset variable and an empty one are different states, so it is removed again if it did
    // not exist before. The checks above are all EXPECTs, so a failed one does not skip this.
    if (saved) setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

TEST_F(RecorderPanelTest, SelectionFollowsTheListAndStepsWithinIt) {
    for (char const* name : {"a.wav", "b.wav", "notes.txt", "c.flac"}) dir.write(name, name);
    panel.refreshTakes();
    EXPECT_EQ(names(), (std::vector<std::string>{"a.wav", "b.wav", "c.flac"}));
    // With nothing selected before, a refresh picks the last take in the list. The text file is
    // left out and takes no index.
    EXPECT_EQ(panel.selectedIndex(), 2);
    panel.selectTake(0);
    // Sorts ahead of a.wav and moves it from index 0 to 1. A selection kept by index would now be
    // on the wrong take.
    dir.write("0.wav", "zero");
    panel.refreshTakes();
    EXPECT_EQ(names()[size_t(panel.selectedIndex())], "a.wav"); // kept on its path
    // Steps are clamped, not wrapped: from index 1, -5 stops at 0, and then +9 stops at 3, the
    // last of four takes.
    panel.stepTake(-5);
    EXPECT_EQ(panel.selectedIndex(), 0);
    panel.stepTake(9);
    EXPECT_EQ(panel.selectedIndex(), 3);
    panel.setFolder(dir.path("missing"));
    EXPECT_TRUE(panel.takeList().empty());
    EXPECT_EQ(panel.selectedIndex(), -1);
}

bool hasClass(ZRWidget const* widget, std::string_view cls) {
    return widget->getCSSNode().hasClass(makeZRID(cls));
}

// Hands the event directly to the widget, so no layout, pointer position or window is needed.
void click(ZRWidget* widget) {
    WidgetEvent event(EventType::Click);
    widget->invokeEvent(event);
}

TEST_F(RecorderPanelTest, ButtonsAndLabelsFollowRecordingAndPlaying) {
    ZRRecorderPanel::Parts const& w = panel.parts();
    auto const disabled = [](ZRWidget const* widget) { return widget->hasState(WidgetState::Disabled); };
    EXPECT_EQ(w.status->getText().view(), "READY");
    EXPECT_EQ(w.folder->getText().view(), fs::path(dir.root).filename().string());
    EXPECT_TRUE(disabled(w.play)); // nothing to play yet
    EXPECT_TRUE(disabled(w.stop));
    EXPECT_FALSE(disabled(w.record));
    EXPECT_EQ(w.count->getText().view(), "");

    click(w.record);
    // Checked before settle(): the panel's state and its labels follow the click at once and do
    // not wait for the worker.
    EXPECT_TRUE(panel.isRecording());
    EXPECT_EQ(w.status->getText().view(), "RECORDING");
    EXPECT_TRUE(hasClass(w.record, "recording"));
    EXPECT_EQ(w.record->getTooltipText().view(), "Stop recording");
    EXPECT_EQ(w.hide->getIcon(), ZRIconButton::Icon::Underscore);
    EXPECT_EQ(w.hide->getTooltipText().view(), "Minimize (keeps recording)");
    EXPECT_TRUE(disabled(w.folder));
    EXPECT_FALSE(disabled(w.stop));
    panel.settle();
    // The writer may refuse a block while its ring is full; feed until a
    // whole second is in the file.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (panel.recordingSeconds() < 1.0 && std::chrono::steady_clock::now() < deadline) feedSine(tap, 1, 480);
    // The clock label is brought up to date from onProcess(), so without this call it could still
    // show an earlier time.
    panel.onProcess(ProcessProps{});
    EXPECT_EQ(w.clock->getText().view(), "0:01");

    click(w.stop);
    panel.settle();
    EXPECT_FALSE(hasClass(w.record, "recording"));
    EXPECT_EQ(w.status->getText().view(), "READY");
    EXPECT_EQ(w.count->getText().view(), "1/1");
    EXPECT_FALSE(disabled(w.play));
    EXPECT_FALSE(disabled(w.bin));
    // With a single take there is nowhere to step, so both arrows are disabled although the take
    // itself can be played and deleted.
    EXPECT_TRUE(disabled(w.next));
    EXPECT_TRUE(disabled(w.previous));
    EXPECT_EQ(w.clock->getText().view(), "0:00");

    click(w.play);
    EXPECT_EQ(w.status->getText().view(), "PLAYING");
    EXPECT_TRUE(hasClass(w.play, "playing"));
    EXPECT_EQ(w.play->getTooltipText().view(), "Stop playback");
    EXPECT_TRUE(disabled(w.record));
    panel.settle();
    // The same button stops playback while a take is playing.
    click(w.play);
    panel.settle();
    EXPECT_FALSE(panel.isPlaying());
    EXPECT_EQ(w.hide->getIcon(), ZRIconButton::Icon::Close);

    ZRRecorderPanel bare;
    EXPECT_EQ(bare.parts().status->getText().view(), "NO INPUT");
    EXPECT_EQ(bare.parts().folder->getText().view(), "-");
    EXPECT_TRUE(disabled(bare.parts().show));
    // The host recognises the delete question by this number in the event's value, so the literal
    // makes an accidental change of the constant visible.
    EXPECT_EQ(uint32_t(ZRRecorderPanel::kConfirmDeleteEvent), 0xC40AA30Au);
}

TEST(RecorderTimeline, MovesFromThePointerAndClampsEverywhere) {
    ZRRecorderTimeline timeline;
    std::vector<std::pair<double, bool>> seen;
    timeline.addEventHandler(
        [&](ZRWidget*, WidgetEvent const& e) {
            if (e.type == EventType::Changed) seen.emplace_back(timeline.getPosition(), e.inProgress);
            return false;
        },
        1);
    // Without a width there is nothing to divide by: the position stays 0, but a change event is
    // still sent, the first entry in the expected list.
    timeline.moveTo(30, true); // no width yet
    EXPECT_EQ(timeline.getPosition(), 0.0);
    timeline.setRect(0, 0, 200, 12);
    // The position is the pointer's x over the width: 50 / 200 = 0.25. Then -10 clamps to 0 and
    // 400 to 1. The second argument reaches listeners as inProgress, so false marks the move that
    // ends a drag.
    timeline.moveTo(50, true);
    timeline.moveTo(-10, true);
    timeline.moveTo(400, false);
    std::vector<std::pair<double, bool>> const expected = {{0.0, true}, {0.25, true}, {0.0, true}, {1.0, false}};
    EXPECT_EQ(seen, expected);
    timeline.setPosition(-2);
    EXPECT_EQ(timeline.getPosition(), 0.0);
    timeline.setPosition(0.5);
    EXPECT_EQ(timeline.getPosition(), 0.5);
    PreferredSize const size = timeline.onCalculatePreferredContentSize(SizeConstraints{});
    EXPECT_EQ(size.minWidth, 40);
    EXPECT_EQ(size.prefWidth, 200);
    EXPECT_EQ(size.prefHeight, 12);
    EXPECT_EQ(size.maxWidth, 10000);
}

TEST_F(RecorderPanelTest, TheTimelineMovesTheCueWhileStopped) {
    ZRRecorderTimeline* timeline = panel.parts().timeline;
    timeline->setRect(0, 0, 100, 12);
    // 40 of 100 pixels puts the cue at 0.4, and moving it must not start playback.
    timeline->moveTo(40, false);
    EXPECT_DOUBLE_EQ(panel.cuePosition(), 0.4);
    EXPECT_FALSE(panel.isPlaying());
}

void pressEnter(ZRWidget* widget) {
    WidgetEvent event(EventType::KeyDown);
    event.key = Key::Enter;
    widget->invokeEvent(event);
}

// Text in the field is a draft until Enter. A refused name puts the last committed one back, and
// so does cancelling, so the field never goes on showing a name the file does not have.
TEST_F(RecorderPanelTest, TheNameFieldRenamesOnEnterAndRestoresARefusedName) {
    dir.write("take.wav", "take");
    panel.refreshTakes();
    ZRTakeNameField* field = panel.parts().takeName;
    EXPECT_EQ(field->getText().view(), "take");
    EXPECT_FALSE(field->hasState(WidgetState::Disabled));
    field->setText("Bass"); // typing alone renames nothing
    EXPECT_EQ(names(), std::vector<std::string>{"take.wav"});
    pressEnter(field);
    EXPECT_EQ(names(), std::vector<std::string>{"Bass.wav"});
    EXPECT_EQ(field->committedName().view(), "Bass");

    field->setText("a/b");
    pressEnter(field);
    EXPECT_EQ(names(), std::vector<std::string>{"Bass.wav"});
    EXPECT_EQ(field->getText().view(), "Bass");

    field->setText("Lead");
    WidgetEvent escape(EventType::Shortcut);
    // Cancelling arrives as a shortcut event carrying the id of "close", not as a key press.
    escape.value = int32_t(uint32_t(makeZRID("close")));
    field->invokeEvent(escape);
    EXPECT_EQ(field->getText().view(), "Bass");
    EXPECT_EQ(names(), std::vector<std::string>{"Bass.wav"});
}

TEST_F(RecorderPanelTest, TheBinAsksTheHostBeforeDeleting) {
    dir.write("take.wav", "take");
    panel.refreshTakes();
    int asked = 0;
    panel.addEventHandler(
        [&](ZRWidget*, WidgetEvent const& e) {
            if (e.type != EventType::Custom || uint32_t(e.value) != uint32_t(ZRRecorderPanel::kConfirmDeleteEvent))
                return false;
            ++asked;
            return true; // the host will ask the user first
        },
        1);
    // The handler answers true, which tells the panel that the host has taken the question over,
    // so the take must still be there after the click.
    click(panel.parts().bin);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(names(), std::vector<std::string>{"take.wav"});
}

// A drag event carrying files, as the drag handler sends it; answers the
// effect the panel accepted.
uint32_t dragOnto(ZRRecorderPanel& panel, EventType type, std::vector<qk::ImmutableString> files,
                  ZRWidget* source = nullptr) {
    // The helper owns the handler and deletes it at the end, so the accepted effect has to be read
    // before that. The event must be reported as handled even when the drop is refused; the
    // refusal shows only in the effect.
    auto* handler = new ZRDragHandlerWidget(new DragFileList(std::move(files)), source);
    WidgetEvent e(type);
    e.refObject = handler;
    e.target = &panel;
    EXPECT_TRUE(panel.onEvent(e));
    uint32_t const effect = handler->getDragDrop().getAcceptedDropEffect();
    delete handler;
    return effect;
}

TEST_F(RecorderPanelTest, DropsPlayTheFirstExistingAudioFileOnly) {
    dir.write("notes.txt", "text");
    dir.write("other.wav", "not really");
    qk::ImmutableString const text(dir.path("notes.txt")), audio(dir.path("other.wav")),
        missing(dir.path("gone.wav"));
    EXPECT_EQ(dragOnto(panel, EventType::DragEnter, {text}), uint32_t(DropNone));
    EXPECT_FALSE(panel.hasState(WidgetState::DropTarget));
    // The first file with an audio extension decides. It does not exist here, so the drag is
    // refused even though a usable one follows. A text file ahead of the audio file, as further
    // down, is merely skipped.
    EXPECT_EQ(dragOnto(panel, EventType::DragOver, {missing, audio}), uint32_t(DropNone));
    EXPECT_EQ(dragOnto(panel, EventType::DragOver, {audio}, &panel), uint32_t(DropNone)); // our own take
    EXPECT_EQ(dragOnto(panel, EventType::DragOver, {text, audio}), uint32_t(DropCopy));
    EXPECT_TRUE(panel.hasState(WidgetState::DropTarget));
    dragOnto(panel, EventType::DragLeave, {text, audio});
    EXPECT_FALSE(panel.hasState(WidgetState::DropTarget));
    // Hovering and leaving only change the highlight; a file becomes current when it is dropped.
    EXPECT_TRUE(panel.currentPath().empty());
    dragOnto(panel, EventType::DragDrop, {text, audio});
    EXPECT_EQ(panel.currentPath().view(), audio.view());
    EXPECT_TRUE(panel.isPlaying());
    panel.settle();
    EXPECT_FALSE(panel.isPlaying()); // no reader for it
}

// Seconds are cut off, not rounded, so 59.9 still reads 0:59. Hours appear from 3600 on and
// minutes are then padded: 3661.5 is 1 hour, 1 minute and 1 second, "1:01:01". Negative values and
// NaN read as zero.
TEST(RecorderClock, FormatsMinutesThenHours) {
    struct Case {
        double seconds;
        char const* text;
    } const cases[] = {{0, "0:00"},       {59.9, "0:59"},       {61, "1:01"},        {3599, "59:59"},
                       {3600, "1:00:00"}, {3661.5, "1:01:01"}, {-3, "0:00"},       {36000, "10:00:00"}, {std::nan(""), "0:00"}};
    for (Case const& c : cases) EXPECT_EQ(ZRRecorderPanel::formatClock(c.seconds).view(), c.text) << c.seconds;
}

} // namespace
} // namespace zr::test
