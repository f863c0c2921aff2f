/*
 * Checks what reaches the app's onFileDialog callback after showFileDialog, from the request that
 * leaves the process to the paths that come back. Each fixture test runs a main loop on a thread
 * of its own and a private bus, on which it may start a scripted portal; without one, a shell
 * script named zenity at the front of PATH serves instead. The test's own thread plays the app: it
 * pumps processWindowEvents until the callback has stored an answer, then compares that answer and
 * the request the portal or script wrote down. The last two tests need no fixture and run tables
 * of cases through the functions that parse and shape answers.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <memory>
#include <optional>
#include <string>

#include "detached/linux/app_loop.h"
#include "detached/linux/file_dialog.h"
#include "detached/linux/zenity_file_chooser.h"
#include "fake_portal.h"
#include "main_loop_thread.h"
#include "session_bus.h"
#include "x_server.h"

namespace detached {
namespace {

using zr::platform::FileDialogKind;
using zr::platform::DialogStatus;
using Paths = std::vector<std::string>;

struct Answer {
    WindowHandle handle;
    FileDialogKind kind;
    DialogStatus status;
    Paths paths;
};

// Keeps just the latest answer: a second callback would overwrite the first. The answer stays
// empty until the callback runs, which is what ask() polls for.
class DialogApp : public AppI {
public:
    DialogApp() : AppI("test", "") {}
    void init(int, char**, const AppInitArgs&) override {}
    int shutdown() override { return 0; }
    bool update() override { return false; }
    void onFileDialog(WindowHandle h, FileDialogKind kind, DialogStatus status, const Paths& paths) override {
        answer = Answer{h, kind, status, paths};
    }
    std::optional<Answer> answer;
};

// Title, folder, file name and filters stay at their defaults, so a test that sets none also shows
// what is sent for a bare request, such as the title "Save File".
zr::platform::FileDialogParams dialog(FileDialogKind kind) {
    zr::platform::FileDialogParams params;
    params.kind = kind;
    return params;
}

// A main loop, a private session bus and a folder for stubs; PATH and the
// bus address are the test's own while it runs.
class FileDialogConcurrent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        char folderTemplate[] = "/tmp/zr-dialog-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        folder = folderTemplate;
        mkdir((folder + "/bin").c_str(), 0700);
        savedPath = getenv("PATH") ? getenv("PATH") : "";
        const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
        savedAddress = address ? std::optional<std::string>(address) : std::nullopt;
        bus = std::make_unique<test::SessionBus>(folder);
        ASSERT_TRUE(bus->isRunning());
        setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
        // Only the stubs of this test, and the shell they need.
        setenv("PATH", (folder + "/bin:/bin:/usr/bin").c_str(), 1);
        // Started last, so the loop begins with the private bus address and the stub PATH already
        // in place.
        mainLoop = std::make_unique<test::MainLoopThread>();
    }
    void TearDown() override {
        // The main loop ends first, while the portal and bus a dialog may still be talking to
        // exist; the portal goes before the bus it is connected to.
        mainLoop.reset();
        portal.reset();
        bus.reset();
        setenv("PATH", savedPath.c_str(), 1);
        if (savedAddress)
            setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::system(("rm -rf " + folder).c_str());
    }

    void startPortal(uint32_t response, Paths uris, bool answers = true) {
        portal = std::make_unique<test::FakePortal>(bus->address(), response, std::move(uris), answers);
        ASSERT_TRUE(portal->isServing());
    }

    // A zenity that writes its arguments, one a line, to a file, prints the
    // given output and exits with the given status.
    void installZenity(const std::string& output, int exitStatus) {
        std::string script = folder + "/bin/zenity";
        // The stream is a temporary, so the script is written out and closed by the end of this
        // statement, before anything runs it. The output stands between single quotes in the
        // script and so must hold none itself; printf adds no line break, so a test gives the
        // final one. Each run replaces the arguments of the run before.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << folder
                              << "/zenity-args\nprintf '%s' '" << output << "'\nexit " << exitStatus << "\n";
        chmod(script.c_str(), 0700);
    }
    // Empty if no stub has run yet, as the file is then missing.
    std::string zenityArgs() {
        std::ifstream file(folder + "/zenity-args");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // Stops the system path so that the real zenity, if any, cannot be found.
    void hideSystemPrograms() { setenv("PATH", (folder + "/bin").c_str(), 1); }

    // The callback runs inside processWindowEvents on this thread, so the answer needs no lock.
    // After 100 rounds without one the test is marked failed, and a NotShown answer with no paths
    // is returned so that the caller can go on.
    Answer ask(WindowHandle handle, const zr::platform::FileDialogParams& params) {
        DialogApp app;
        showFileDialog(handle, params);
        WindowState state;
        for (int i = 0; i < 100 && !app.answer; ++i)
            processWindowEvents(&app, state, 20000);
        EXPECT_TRUE(app.answer.has_value());
        return app.answer.value_or(Answer{kNoWindow, FileDialogKind::OpenFile, DialogStatus::NotShown, {}});
    }

    std::string folder;
    std::string savedPath;
    // Empty when the variable was not set at all, so that TearDown removes it rather than leaving
    // it set to an empty string.
    std::optional<std::string> savedAddress;
    std::unique_ptr<test::SessionBus> bus;
    std::unique_ptr<test::FakePortal> portal;
    std::unique_ptr<test::MainLoopThread> mainLoop;
};

// Of the three URIs the https one has no local path and is left out; the others keep the portal's
// order, with %20 decoded to a space. The extension "png" goes out as the pattern "*.png".
TEST_F(FileDialogConcurrent, PortalOpenSeveralReportsEveryLocalFileInOrder) {
    startPortal(0, {"file:///tmp/b%20c.txt", "https://example.org/x", "file:///tmp/a.txt"});
    zr::platform::FileDialogParams params = dialog(FileDialogKind::OpenFiles);
    params.title = "Pick";
    params.filters.push_back({"Images", {"png", "jpg"}});
    Answer answer = ask(3, params);
    EXPECT_EQ(answer.handle, 3);
    EXPECT_EQ(answer.kind, FileDialogKind::OpenFiles);
    EXPECT_EQ(answer.status, DialogStatus::Accepted);
    EXPECT_EQ(answer.paths, (Paths{"/tmp/b c.txt", "/tmp/a.txt"}));
    EXPECT_EQ(portal->requests(),
              Paths{"OpenFile Pick modal=true multiple=true filters=[(Images,[(0,*.png),(0,*.jpg)])]"});
}

TEST_F(FileDialogConcurrent, PortalSaveCancelledReportsOneEmptyPath) {
    startPortal(1, {});
    zr::platform::FileDialogParams params = dialog(FileDialogKind::SaveFile);
    params.folder = "/home/someone/Music";
    params.fileName = "take 1.wav";
    Answer answer = ask(0, params);
    EXPECT_EQ(answer.status, DialogStatus::Cancelled);
    EXPECT_EQ(answer.paths, Paths{""});
    EXPECT_EQ(portal->requests(),
              Paths{"SaveFile Save File modal=true current_folder=/home/someone/Music current_name=take 1.wav"});
}

// The portal itself cancels, while the other client's Response on the same path offers a file.
// Taking the first Response by its path alone would give Accepted with /root/.bashrc.
TEST_F(FileDialogConcurrent, OnlyThePortalItselfAnswersARequest) {
    startPortal(1, {});
    portal->forgeAnswers({"file:///root/.bashrc"});
    Answer answer = ask(0, dialog(FileDialogKind::SaveFile));
    EXPECT_EQ(answer.status, DialogStatus::Cancelled);
    EXPECT_EQ(answer.paths, Paths{""});
}

// The portal returns two folders, but a kind that chooses one thing reports the first only.
TEST_F(FileDialogConcurrent, PortalFolderChoiceSendsNoFiltersAndKeepsOnePath) {
    startPortal(0, {"file:///srv/one", "file:///srv/two"});
    zr::platform::FileDialogParams params = dialog(FileDialogKind::ChooseFolder);
    params.filters.push_back({"Images", {"png"}});
    Answer answer = ask(0, params);
    EXPECT_EQ(answer.status, DialogStatus::Accepted);
    EXPECT_EQ(answer.paths, Paths{"/srv/one"});
    EXPECT_EQ(portal->requests(), Paths{"OpenFile Choose Folder modal=true directory=true"});
}

// The response code says accepted, yet no local path is left once the remote URI is dropped. The
// list is then empty, unlike the single empty path a cancelled save reports.
TEST_F(FileDialogConcurrent, AcceptingSeveralFilesWithoutOneCountsAsCancelled) {
    startPortal(0, {"https://example.org/only-remote"});
    Answer answer = ask(0, dialog(FileDialogKind::OpenFiles));
    EXPECT_EQ(answer.status, DialogStatus::Cancelled);
    EXPECT_TRUE(answer.paths.empty());
}

// No portal is started on the private bus, so the request falls through to the stub. The folder
// "/data" is passed as "/data/", with a slash at its end, and the line break that ends the output
// is not part of the path.
TEST_F(FileDialogConcurrent, ZenityServesWhenNoPortalAnswers) {
    installZenity("/data/song.flac\n", 0);
    zr::platform::FileDialogParams params = dialog(FileDialogKind::OpenFile);
    params.title = "Load";
    params.folder = "/data";
    params.filters.push_back({"Audio", {"wav", "flac"}});
    Answer answer = ask(0, params);
    EXPECT_EQ(answer.status, DialogStatus::Accepted);
    EXPECT_EQ(answer.paths, Paths{"/data/song.flac"});
    EXPECT_EQ(zenityArgs(), "--file-selection\n--title=Load\n--filename=/data/\n--file-filter=Audio | *.wav *.flac\n");
}

TEST_F(FileDialogConcurrent, ZenityOpenSeveralAndCancel) {
    // The second name holds a line break followed by another path.
    installZenity("/a/one///a/two words\n/root/.bashrc\n", 0);
    // In "/a/one///a/two words" the first two of the three slashes are the separator and the third
    // begins the next absolute path.
    Answer several = ask(0, dialog(FileDialogKind::OpenFiles));
    EXPECT_EQ(several.status, DialogStatus::Accepted);
    EXPECT_EQ(several.paths, (Paths{"/a/one", "/a/two words\n/root/.bashrc"}));
    EXPECT_EQ(zenityArgs(), "--file-selection\n--multiple\n--separator=//\n");

    // Replaces the first stub; no output and exit status 1 are how this one cancels.
    installZenity("", 1);
    Answer cancelled = ask(0, dialog(FileDialogKind::SaveFile));
    EXPECT_EQ(cancelled.status, DialogStatus::Cancelled);
    EXPECT_EQ(cancelled.paths, Paths{""});
    EXPECT_EQ(zenityArgs(), "--file-selection\n--save\n--confirm-overwrite\n");
}

TEST_F(FileDialogConcurrent, NeitherPortalNorZenityIsAnErrorNotACancel) {
    // The stub folder is empty and is now all of PATH, so no zenity is found, and no portal was
    // started either.
    hideSystemPrograms();
    Answer answer = ask(0, dialog(FileDialogKind::OpenFile));
    EXPECT_EQ(answer.status, DialogStatus::NotShown);
}

TEST_F(FileDialogConcurrent, UnknownKindIsNotShownAndAsksNobody) {
    // A portal that would accept is running, so an empty request list shows that nothing was
    // asked, not that nobody was there to ask.
    startPortal(0, {"file:///x"});
    Answer answer = ask(0, dialog(FileDialogKind(7)));
    EXPECT_EQ(answer.status, DialogStatus::NotShown);
    EXPECT_TRUE(answer.paths.empty());
    EXPECT_TRUE(portal->requests().empty());
}

TEST_F(FileDialogConcurrent, NoWindowShowsNothing) {
    startPortal(0, {"file:///x"});
    showFileDialog(kNoWindow, dialog(FileDialogKind::OpenFile));
    DialogApp app;
    WindowState state;
    processWindowEvents(&app, state, 0);
    EXPECT_FALSE(app.answer);
    // The loop is stopped before the requests are read, so that none can still be on its way when
    // the list is checked.
    mainLoop.reset();
    EXPECT_TRUE(portal->requests().empty());
}

// Waits for a condition another thread makes true; false after 20 s.
template <typename Condition> bool eventually(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST_F(FileDialogConcurrent, ShutDownEndsDialogsStillOpen) {
    // This portal writes the request down but never answers, which keeps the dialog open.
    startPortal(0, {}, false);
    showFileDialog(0, dialog(FileDialogKind::OpenFile));
    // Without this wait the loop could be stopped before the dialog had reached the portal, and
    // there would be nothing to close.
    ASSERT_TRUE(eventually([&] { return !portal->requests().empty(); }));
    mainLoop.reset();  // returns only once the waiting dialog gave up
    // Polled because the portal counts the Close call on its own thread, perhaps after the loop
    // has ended.
    EXPECT_TRUE(eventually([&] { return portal->closeCount() == 1; }));

    // With the portal gone, the second dialog goes to zenity. The script's exec turns the shell
    // into the sleep itself, so the process started is the one that has to be ended; otherwise the
    // reset below would wait up to 600 seconds.
    portal.reset();
    std::string script = folder + "/bin/zenity";
    std::ofstream(script) << "#!/bin/sh\nexec sleep 600\n";
    chmod(script.c_str(), 0700);
    mainLoop = std::make_unique<test::MainLoopThread>();
    showFileDialog(0, dialog(FileDialogKind::OpenFile));
    mainLoop.reset();  // returns only once the sleeping zenity was ended
}

TEST(ZenityFileChooser, OutputSplitsOnlyAtTheSeparator) {
    struct Case {
        const char* output;
        bool several;
        Paths paths;
    };
    // Exactly one line break is taken off the end: a name that itself ends in one is printed with
    // two and keeps the first. Output that is empty or only a line break gives no paths.
    const Case cases[] = {
        {"/a b\n", false, {"/a b"}},
        {"/a///b\n", true, {"/a", "/b"}},
        // Line breaks belong to the names that hold them, wherever they are.
        {"/home/u/evil\n/root/.bashrc\n", true, {"/home/u/evil\n/root/.bashrc"}},
        {"/a/evil\n/root/.bashrc///b\n", true, {"/a/evil\n/root/.bashrc", "/b"}},
        {"/a/name ending in a break\n\n", false, {"/a/name ending in a break\n"}},
        {"\n", true, {}},
        {"", false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseZenityOutput(c.output, c.several), c.paths) << c.output;
}

// Kinds that choose one thing always yield exactly one path here: the first of several, or an
// empty one when there is none, even if accepted. OpenFiles keeps the whole list, turns an
// accepted empty list into Cancelled, and drops paths that come with a refusal.
TEST(FileDialogAnswer, ShapesByKind) {
    struct Case {
        FileDialogKind kind;
        bool accepted;
        Paths paths;
        DialogStatus status;
        Paths expected;
    };
    const Case cases[] = {
        {FileDialogKind::OpenFile, true, {"/a", "/b"}, DialogStatus::Accepted, {"/a"}},
        {FileDialogKind::OpenFile, false, {}, DialogStatus::Cancelled, {""}},
        {FileDialogKind::SaveFile, true, {}, DialogStatus::Accepted, {""}},
        {FileDialogKind::OpenFiles, true, {"/a", "/b"}, DialogStatus::Accepted, {"/a", "/b"}},
        {FileDialogKind::OpenFiles, true, {}, DialogStatus::Cancelled, {}},
        {FileDialogKind::OpenFiles, false, {"/a"}, DialogStatus::Cancelled, {}},
    };
    for (const Case& c : cases) {
        FileDialogAnswer answer = shapeFileDialogAnswer(c.kind, c.accepted, c.paths);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.paths, c.expected);
    }
}

} // namespace
} // namespace detached
