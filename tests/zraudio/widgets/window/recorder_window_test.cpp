/*
 * Records takes from an audio tap the test feeds itself, and follows them through naming,
 * renaming, trashing and revealing, with checks on the files as well as on the widgets. SetUp
 * redirects the environment to a private bus, a bin folder and a data folder, opens the window and
 * leaves the recorder panel open for the test. Work that finishes outside the frame loop is
 * awaited with stepUntil, which keeps the window running. TearDown removes portal, bus, window and
 * file system in that order and then restores the environment.
 */
#include "fake_portal.h"
#include "session_bus.h"
#include "window_app.h"
#include "zr/controls/zr_button.h"
#include "zr/file/desktop_integration.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/temp_dir.h"
#include "zr/file/virtual_file_system.h"
#include "zr/resource/property/widget_registry.h"
#include "zra/core/audio_tap.h"
#include "zraudio/widgets/zr_analyzer_view.h"
#include "zraudio/widgets/zr_icon_button.h"
#include "zraudio/widgets/zr_recorder_panel.h"
#include "zraudio/widgets/zr_take_name_field.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The take recorder inside the analyzer view, in a real window on the tests'
// Xvfb and clicked through XTest: a take recorded from the instance's tap
// shows up under its date and time, is renamed by typing and trashed after
// the view asks. Its folder dialog and its reveal reach a stand-in portal and
// file manager on a private session bus.

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char* const kResource = "ZRAnalyzerView\n"
                              "\tid view\n"
                              "\tlp\n"
                              "\t\twidth 560\n"
                              "\t\theight 360\n";

// Only a plain background, as these tests read no pixels.
const char* const kSheet = "#root { background-color: #000000 }";

// Whether text has the shape of pattern, where '#' stands for any digit.
bool shaped(const std::string& text, std::string_view pattern) {
    // Equal lengths make every index into text valid for pattern too. "a7" has the shape "a#",
    // "ab" and "a77" do not.
    if (text.size() != pattern.size()) return false;
    // std::isdigit is undefined for negative values other than EOF, which a plain char can hold,
    // hence the cast.
    for (size_t i = 0; i < text.size(); ++i)
        if (pattern[i] == '#' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i]) return false;
    return true;
}

class RecorderWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        // Saved before anything can skip or fail, because TearDown runs in those cases too and
        // restores from this list.
        for (const char* name : {"PATH", "DBUS_SESSION_BUS_ADDRESS", "XDG_DATA_HOME"}) {
            const char* old = std::getenv(name);
            // nullopt records that the variable was not set, so TearDown removes it again instead
            // of leaving it empty.
            saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        }
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::VirtualFileSystem::instance().registerFileSystem(files, zr::VirtualFileSystem::kPlatformId);
        // A short folder of its own: the bus socket's path has a length limit.
        char busTemplate[] = "/tmp/zr-bus-XXXXXX";
        // mkdtemp writes the folder's real name over the X characters, so the template has to be a
        // writable array.
        ASSERT_NE(mkdtemp(busTemplate), nullptr);
        busFolder = busTemplate;
        bus = std::make_unique<detached::test::SessionBus>(busFolder);
        ASSERT_TRUE(bus->isRunning());
        // Only dbus-send from here on: no zenity and no xdg-open stand in.
        fs::create_directories(root / "bin");
        fs::create_symlink("/usr/bin/dbus-send", root / "bin/dbus-send");
        // The bus was started above with the old PATH; whatever is looked up through PATH from
        // here on finds the bin folder alone.
        setenv("PATH", (root / "bin").c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
        // Puts the trash under the test's own folder, where the first test looks for it, and keeps
        // it out of the user's.
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        fs::create_directories(root / "takes");
        allowFileDialogs();

        zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
        if (!registry.isRegistered("ZRAnalyzerView"))
            registry.registerWidget<zr::ZRAnalyzerView>(zr::ZRValue::Null);
        open(560, 360, kResource, kSheet);
        if (HasFatalFailure()) return;
        view = zr::typedCast<zr::ZRAnalyzerView>(widget("view"));
        ASSERT_NE(view, nullptr);
        tap.sampleRate = 48000.0;
        // The view is given the tap's address. As a member of the fixture the tap outlasts the
        // window, which is gone after TearDown.
        view->setAudioSource(&tap);
        view->setRecordingFolder(qk::ImmutableString(root / "takes"));
        panel = view->parts().recorder;
        ASSERT_NE(panel, nullptr);
        frames();
        // Each test starts with the recorder open, since the panel's buttons have to be on screen
        // to be clicked.
        clickOn(view->parts().rec);
        ASSERT_TRUE(view->isRecorderOpen());
    }
    void TearDown() override {
        // The portal talks over the bus, so it goes while the bus still runs.
        portal.reset();
        bus.reset();
        std::error_code ec;
        // Empty when SetUp stopped before the folder was made. The error code keeps a failed
        // removal from throwing out of TearDown.
        if (!busFolder.empty()) fs::remove_all(busFolder, ec);
        // The window and its widgets go before the file system they may still use is unregistered
        // and deleted.
        WindowApp::TearDown();
        zr::VirtualFileSystem::instance().unregisterFileSystem(files);
        delete files;
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    // Six steps of 0.05, so 0.3 seconds of window time, then a settled frame.
    void frames() {
        for (int i = 0; i < 6; ++i) step(0.05);
        settle();
    }
    void clickOn(zr::ZRWidget* w) {
        const qk::RectT<int> r = w->getRectInRoot();
        click(r.x + r.w / 2, r.y + r.h / 2);
        frames();
    }
    // Replaces the portal with one that gives this answer: response 0 delivers uris, 1 means
    // cancelled. Assigning alone would construct the new portal while the old one still held its
    // bus names. The assertion ends only this function, not the calling test.
    void serve(uint32_t response, std::vector<std::string> uris) {
        portal.reset(); // the names go first
        portal = std::make_unique<detached::test::FakePortal>(bus->address(), response, std::move(uris));
        ASSERT_TRUE(portal->isServing());
    }
    // A stereo sine through the tap, as the audio thread hands it over.
    void feed(unsigned blocks) {
        // 480 frames at 48000 a second are 10 ms, so feed(20) hands over 9600 frames or 0.2
        // seconds.
        std::vector<float> left(480), right(480);
        for (unsigned b = 0; b < blocks; ++b) {
            // The phase runs on from block to block through b * 480 + i, so there is no jump at
            // the seams. The right channel is the left one negated, and 0.05 radians a frame make
            // about 382 Hz.
            for (unsigned i = 0; i < 480; ++i) right[i] = -(left[i] = 0.5f * std::sin(float(b * 480 + i) * 0.05f));
            const float* channels[2] = {left.data(), right.data()};
            tap.record(channels, 2, 480);
        }
    }
    // The file name without its folder. i must be below the length of the take list, which nothing
    // here checks.
    std::string takeFile(int i) const { return fs::path(panel->takeList()[i].toString()).filename().string(); }
    // Leaves one finished take in the list. Both state changes happen on the recorder's worker, so
    // each is awaited: feeding before Recording could lose blocks, and reading the list before
    // Idle could miss the take.
    void recordATake() {
        clickOn(panel->parts().record);
        ASSERT_TRUE(stepUntil([&] { return panel->workerState() == zr::ZRRecorderPanel::Running::Recording; }));
        ASSERT_TRUE(view->parts().pill->getVisibility() != zr::Visibility::Gone || panel->isRecording());
        feed(20);
        clickOn(panel->parts().stop);
        ASSERT_TRUE(stepUntil([&] { return panel->workerState() == zr::ZRRecorderPanel::Running::Idle; }));
        frames();
    }

    // The names are string literals, so keeping bare pointers to them is enough.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    // Made together with the fixture, so TearDown has something to delete even after a skipped
    // SetUp.
    zr::PlatformFileSystem* files = new zr::PlatformFileSystem("./");
    // Holds the bin, data, takes and elsewhere folders; as a member it goes only after TearDown.
    zr::test::TempDir root;
    std::string busFolder;
    std::unique_ptr<detached::test::SessionBus> bus;
    std::unique_ptr<detached::test::FakePortal> portal;
    zr::AudioTap tap;
    zr::ZRAnalyzerView* view = nullptr;
    zr::ZRRecorderPanel* panel = nullptr;
};

TEST_F(RecorderWindowConcurrent, ATakeIsNamedByItsTimeRenamedAndTrashedAfterAsking) {
    const std::time_t before = std::time(nullptr);
    recordATake();
    ASSERT_EQ(panel->takeList().size(), 1u);
    const std::string name = takeFile(0);
    EXPECT_TRUE(shaped(name, "Recording ####-##-## ######.wav")) << name;
    std::tm local{};
    localtime_r(&before, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    EXPECT_NE(name.find(day), std::string::npos) << "today's date";
    // Four characters are cut off the end, the length of ".wav": the row shows the name without
    // its extension.
    EXPECT_EQ(panel->parts().takeName->getText().view(), name.substr(0, name.size() - 4)) << "the row shows it";

    // Rename by typing into the name field.
    clickOn(panel->parts().takeName);
    // Control and A select the whole name, so the typed letters replace it. No extension is typed,
    // yet the file has to end up as kick.wav.
    holdKey(XK_Control_L, true);
    tapKey(XK_a);
    holdKey(XK_Control_L, false);
    for (unsigned long key : {XK_k, XK_i, XK_c, XK_k}) tapKey(key);
    tapKey(XK_Return);
    frames();
    EXPECT_TRUE(fs::exists(root / "takes/kick.wav"));
    // The old name must be gone, which tells a rename from a copy.
    EXPECT_FALSE(fs::exists(root / ("takes/" + name)));
    EXPECT_EQ(takeFile(0), "kick.wav");

    // The bin asks first; No keeps the take, Yes trashes it.
    clickOn(panel->parts().bin);
    ASSERT_TRUE(view->isConfirmOpen());
    clickOn(view->parts().confirmNo);
    EXPECT_FALSE(view->isConfirmOpen());
    EXPECT_TRUE(fs::exists(root / "takes/kick.wav"));
    clickOn(panel->parts().bin);
    ASSERT_TRUE(view->isConfirmOpen());
    clickOn(view->parts().confirmYes);
    EXPECT_FALSE(view->isConfirmOpen());
    EXPECT_FALSE(fs::exists(root / "takes/kick.wav"));
    // A trashed file has two parts in the desktop trash layout: the file itself under files, and a
    // record of the same name plus .trashinfo under info.
    EXPECT_TRUE(fs::exists(root / "data/Trash/files/kick.wav"));
    EXPECT_TRUE(fs::exists(root / "data/Trash/info/kick.wav.trashinfo"));
    EXPECT_TRUE(panel->takeList().empty());
}

TEST_F(RecorderWindowConcurrent, TheFolderButtonAsksThePortalForAFolder) {
    fs::create_directories(root / "elsewhere");
    serve(0, {zr::fileUriOf(root / "elsewhere")});
    clickOn(panel->parts().folder);
    // The answer comes back over the bus some frames later, so the window is stepped until the
    // panel has taken it over.
    ASSERT_TRUE(stepUntil([&] { return panel->folderPath().view() == root / "elsewhere"; }))
        << panel->folderPath().view();
    const std::vector<std::string> calls = portal->requests();
    ASSERT_EQ(calls.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a test for a prefix.
    EXPECT_EQ(calls[0].rfind("OpenFile Recordings Folder", 0), 0u) << calls[0];
    EXPECT_NE(calls[0].find("directory=true"), std::string::npos) << calls[0];
    frames();
    // The button shows the last part of the path, not all of it.
    EXPECT_EQ(panel->parts().folder->getText().view(), "elsewhere");

    // A cancelled dialog keeps the folder.
    serve(1, {});
    clickOn(panel->parts().folder);
    // A cancelled dialog changes nothing in the panel that could be awaited, so the wait is for
    // the request to reach the portal. The frames after it give the reply time to arrive.
    ASSERT_TRUE(stepUntil([&] { return !portal->requests().empty(); }));
    frames();
    EXPECT_EQ(panel->folderPath().view(), root / "elsewhere");
}

TEST_F(RecorderWindowConcurrent, ShowRevealsTheTakeInTheFileManager) {
    // No dialog is opened here; the portal object also answers as the file manager, and needs no
    // folder to return.
    serve(0, {});
    recordATake();
    ASSERT_EQ(panel->takeList().size(), 1u);
    clickOn(panel->parts().show);
    const std::vector<std::string> calls = portal->requests();
    ASSERT_EQ(calls.size(), 1u);
    // The call names the take itself and not its folder, so the file manager can point it out.
    EXPECT_EQ(calls[0], "ShowItems [" + zr::fileUriOf(panel->currentPath().view()) + "]");

    // Without a file manager on the bus nothing answers and the reveal fails.
    portal.reset();
    EXPECT_FALSE(panel->showInFileManager());
}

} // namespace
} // namespace e2e
