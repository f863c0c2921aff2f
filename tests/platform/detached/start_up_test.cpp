/*
 * Runs whole programs against a shared test X server: an application main runs on its own thread
 * while the calling thread runs the X loop. The mains are plain function pointers, so the fixture
 * hands its app over through s_app and hears back through s_appReturned. ClosingApp asks for its
 * own window to be closed, which leads through onClose and terminate to the end of both threads.
 * The tests then compare exit codes, recorded lines and what is left behind: root windows, threads
 * and descriptors.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "detached/linux/app_loop.h"
#include "detached/linux/context.h"
#include "detached/linux/standalone.h"
#include "recording_app.h"
#include "x_server.h"

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xlib.h>
#undef None

namespace detached {
namespace {

// The result includes the dot entries and, for /proc/self/fd, the descriptor opendir itself holds,
// so it is no exact number of threads or files. Two counts of the same directory carry the same
// surplus and can be compared. A directory that cannot be opened counts 0.
int countEntries(const char* directory) {
    int count = 0;
    if (DIR* dir = opendir(directory)) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

// Asks over a connection of its own, closed again before returning so that it adds no descriptor
// to a later count. A display that cannot be opened gives -1, which matches neither the 0 nor the
// 1 the tests expect.
int rootChildCount(const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return -1;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    if (children)
        XFree(children);
    XCloseDisplay(display);
    return int(count);
}

// Closes its window from outside as a window manager would, then ends the
// program when the close request arrives.
class ClosingApp : public test::RecordingApp {
public:
    void init(int argc, char**, const AppInitArgs& args) override {
        initArgs = args;
        argumentCount = argc;
    }
    bool update() override {
        WindowState state;
        return !processWindowEvents(this, state, -1);
    }
    int shutdown() override { return 7; }
    // The base class records the creation first, so its line precedes the close. The request goes
    // out over a second connection, and so arrives as another client's would.
    void onCreateWindow(WindowHandle h, const WindowState& s, qk::EdgeInset inset, BorderStyle border) override {
        RecordingApp::onCreateWindow(h, s, inset, border);
        sendDeleteRequest(reinterpret_cast<uintptr_t>(s.nativeWindowHandle));
    }
    void onClose(WindowHandle h) override {
        RecordingApp::onClose(h);
        Context::current()->terminate();
    }

    AppInitArgs initArgs;
    int argumentCount = 0;

private:
    static void sendDeleteRequest(Window window) {
        Display* display = XOpenDisplay(test::XServer::shared().display());
        test::requestWindowClose(display, window);
        XCloseDisplay(display);
    }
};

ClosingApp* s_app = nullptr;
std::atomic<bool> s_appReturned{false};

int closingAppMain(int argc, char** argv, const AppInitArgs& args) {
    int result = runApp(s_app, argc, argv, args);
    s_appReturned.store(true);
    return result;
}

// s_app only borrows the object: the fixture owns it and it outlives the Context, so its fields
// can be read after the app thread has ended.
class StartUpConcurrent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        app = std::make_unique<ClosingApp>();
        s_app = app.get();
        s_appReturned.store(false);
    }
    void TearDown() override { s_app = nullptr; }

    std::unique_ptr<ClosingApp> app;
};

TEST_F(StartUpConcurrent, FirstWindowReachesTheAppThreadAndCloseEndsTheProgramCleanly) {
    const char* display = test::XServer::shared().display();
    // A first thread of the process may start helpers of the runtime's own
    // (sanitizers do); one started and joined before counting takes them in.
    std::thread([] {}).join();
    const int threadsBefore = countEntries("/proc/self/task");
    const int fdsBefore = countEntries("/proc/self/fd");
    int exitCode = -1;
    int32_t appExitCode = -1;
    {
        // The block destroys the Context before the counts at the end, which would otherwise still
        // see its connection.
        Context context(display, &closingAppMain);
        ASSERT_TRUE(context.isValid());
        ASSERT_TRUE(context.initCreateWindow(0, nullptr, 640, 480, nullptr));
        EXPECT_EQ(rootChildCount(display), 1);
        exitCode = context.eventLoop();
        // The loop returns only after the app thread has finished.
        EXPECT_TRUE(s_appReturned.load());
        EXPECT_FALSE(context.isAppThreadStarted());
        appExitCode = context.getAppThreadExitCode();
        context.shutdownAppThread();  // a second stop does nothing
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(appExitCode, 7);
    EXPECT_EQ(app->argumentCount, 1);
    EXPECT_EQ(app->initArgs.width, 640);
    EXPECT_EQ(app->initArgs.framebufferHeight, 480);
    EXPECT_EQ(app->initArgs.dpi, 96);
    EXPECT_NE(app->initArgs.nativeWindowHandle, nullptr);
    // 320,272 is the 640x480 window centred on a 1280x1024 screen: (1280 - 640) / 2 = 320 and
    // (1024 - 480) / 2 = 272.
    EXPECT_EQ(app->lines, (std::vector<std::string>{
                              "sizemove 0 640x480 fb 640x480 at 320,272 dpi 96",
                              "create 0 640x480 border 3",
                              "close 0",
                          }));
    EXPECT_EQ(rootChildCount(display), 0);
    EXPECT_EQ(countEntries("/proc/self/task"), threadsBefore);
    EXPECT_EQ(countEntries("/proc/self/fd"), fdsBefore);
}

TEST_F(StartUpConcurrent, StandaloneProgramOpensItsWindowAtTheStoredInitialSize) {
    setInitialWindowSize(800, 600);
    int exitCode = runStandalone(0, nullptr, &closingAppMain, test::XServer::shared().display());
    // The stored size outlives the run, so it is put back for later tests in the same process.
    setInitialWindowSize(0, 0);
    // The program's status is its application's, as its shutdown answered.
    EXPECT_EQ(exitCode, 7);
    EXPECT_EQ(app->initArgs.width, 800);
    EXPECT_EQ(app->initArgs.height, 600);
    EXPECT_EQ(rootChildCount(test::XServer::shared().display()), 0);
}

// Runs until the exit record, telling when it has started.
std::atomic<bool> s_waitingAppStarted{false};

int waitingAppMain(int argc, char** argv, const AppInitArgs& args) {
    class WaitingApp : public AppI {
    public:
        WaitingApp() : AppI("waiting", "") {}
        void init(int, char**, const AppInitArgs&) override { s_waitingAppStarted.store(true); }
        int shutdown() override { return 3; }
        bool update() override {
            WindowState state;
            return !processWindowEvents(this, state, -1);
        }
    } app;
    return runApp(&app, argc, argv, args);
}

TEST(StartUpSignalsConcurrent, TerminationSignalEndsTheProgramThroughItsLoop) {
    ASSERT_TRUE(test::XServer::shared().isRunning());
    s_waitingAppStarted.store(false);
    // Stored before runStandalone begins, so it holds the thread's id by the time
    // s_waitingAppStarted turns true.
    std::atomic<pid_t> mainThreadId{0};
    int exitCode = -1;
    std::thread mainThread([&] {
        mainThreadId.store(gettid());
        exitCode = runStandalone(0, nullptr, &waitingAppMain, test::XServer::shared().display());
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!s_waitingAppStarted.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(s_waitingAppStarted.load());
    // To the program's main thread only: the test's other threads keep the
    // signal's default action.
    tgkill(getpid(), mainThreadId.load(), SIGTERM);
    // exitCode is a plain int written by the other thread; the join is what makes reading it here
    // defined.
    mainThread.join();
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(rootChildCount(test::XServer::shared().display()), 0);
}

// The context never becomes valid, so no application main is needed and nullptr will do. The loop
// then returns 0 instead of waiting for events.
TEST(StartUp, NoDisplayMeansNoWindowAndNoAppThread) {
    Context context("unix:/nonexistent-x-server", nullptr);
    EXPECT_FALSE(context.isValid());
    EXPECT_FALSE(context.initCreateWindow(0, nullptr, 640, 480, nullptr));
    EXPECT_FALSE(context.isAppThreadStarted());
    EXPECT_EQ(context.eventLoop(), 0);
}

} // namespace
} // namespace detached
