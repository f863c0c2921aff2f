/*
 * Drives the plug-in editor functions the way a plug-in host does, against the test X server.
 * EditorApp runs on the app thread and records its callbacks as lines of text; the tests wait for
 * those lines and look at the real windows through an X connection of their own. In the first
 * fixture the plug-in side runs its native loop itself; in the second the loop is lent by
 * TestRunLoop and moves only while the test thread spins it. The recorded lines, DISPLAY and the
 * app's main function belong to the whole process, so these tests cannot overlap within one.
 */
#include "thread_count.h"
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "detached/linux/app_loop.h"
#include "detached/linux/context.h"
#include "detached/linux/host_run_loop.h"
#include "detached/linux/plugin_editor.h"
#include "detached/linux/window_ops.h"
#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef None

namespace detached {
namespace {

using Lines = std::vector<std::string>;

// What the shared app thread saw, for the test thread to read.
std::mutex s_linesMutex;
std::condition_variable s_linesChanged;
// Guarded by s_linesMutex. SetUp() empties it, so that a line left by an earlier test cannot
// satisfy a wait in the next one.
Lines s_lines;

void record(std::string line) {
    std::lock_guard lock(s_linesMutex);
    s_lines.push_back(std::move(line));
    s_linesChanged.notify_all();
}

// A null pointer becomes "-". Anything else is read as a null-terminated string on the app thread,
// so it has to live as long as the window that carries it; s_userA to s_userC are static for that
// reason.
std::string userName(void* user) {
    return user ? std::string(static_cast<const char*>(user)) : "-";
}

// Turns its callbacks into fixed text such as "size 0 600x400 fb 600x400 dpi 96", with the
// window's handle after the word. The tests match whole lines or count them by their first word,
// so a change of format here has to be made in the expected strings as well.
class EditorApp : public AppI {
public:
    EditorApp() : AppI("editor", "") {}
    void init(int argc, char**, const AppInitArgs& args) override {
        record("init " + std::to_string(argc) + " " + std::to_string(args.width) + "x" + std::to_string(args.height) +
               " " + userName(args.instanceData));
    }
    int shutdown() override {
        record("shutdown");
        // Comes back through pluginLastExitCode() once the app thread has ended, which shows that
        // the app's exit code is carried all the way out.
        return 5;
    }
    bool update() override {
        WindowState state;
        return !processWindowEvents(this, state, -1);
    }
    // The "monitors" line is written only after getMonitors() has returned. A test that sees it
    // therefore knows that the native loop answered a query from the app thread.
    void onCreateWindow(WindowHandle h, const WindowState& state, qk::EdgeInset, BorderStyle) override {
        record("create " + std::to_string(h) + " " + std::to_string(state.width) + "x" +
               std::to_string(state.height) + " " + userName(state.userPointer));
        // A query that waits for whichever thread runs the native loop.
        record("monitors " + std::to_string(getMonitors().size()));
    }
    void onSizeMove(WindowHandle h, const WindowState& state) override {
        record("size " + std::to_string(h) + " " + std::to_string(state.width) + "x" + std::to_string(state.height) +
               " fb " + std::to_string(state.framebufferWidth) + "x" + std::to_string(state.framebufferHeight) +
               " dpi " + std::to_string(state.dpi));
    }
    void onDestroyWindow(WindowHandle h) override { record("destroy " + std::to_string(h)); }
    void onRepaint(WindowHandle h, const std::vector<ExposedBox>&) override { record("repaint " + std::to_string(h)); }
};

// The app lives on this function's stack, so an app thread started again after a stop gets a new
// EditorApp and writes a second "init".
int editorAppMain(int argc, char** argv, const AppInitArgs& args) {
    EditorApp app;
    return runApp(&app, argc, argv, args);
}

char s_userA[] = "a";
char s_userB[] = "b";
char s_userC[] = "c";

// Host windows made by a connection of the test, as a plug-in host would.
class PluginEditorConcurrent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        // The plug-in side opens the display a host would give it.
        setenv("DISPLAY", test::XServer::shared().display(), 1);
        // A connection separate from the one the plug-in side opens. The server keeps no order
        // between requests of two connections, hence the XSync calls in the helpers below.
        host = XOpenDisplay(test::XServer::shared().display());
        ASSERT_NE(host, nullptr);
        plugin_detached::setAppMain(&editorAppMain);
        std::lock_guard lock(s_linesMutex);
        s_lines.clear();
    }
    void TearDown() override {
        // The property belongs to the root window, not to this test's windows, and could reach the
        // next test: left at 192, it would give that test's editors a scale of 2.
        if (xftDpiSet)
            XDeleteProperty(host, DefaultRootWindow(host), XA_RESOURCE_MANAGER);
        for (Window window : hostWindows)
            XDestroyWindow(host, window);
        XCloseDisplay(host);
        unsetenv("DISPLAY");
    }

    // The server's resources hold only Xft.dpi, as xrdb leaves them.
    void setXftDpi(int dpi) {
        const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
        // Replaces whatever resources were there. The length leaves out the string's terminating
        // null, which is not part of the property.
        XChangeProperty(host, DefaultRootWindow(host), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.c_str()), int(resources.size()));
        XSync(host, False);
        xftDpiSet = true;
    }

    Window makeHostWindow(unsigned width, unsigned height) {
        Window window = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, width, height, 0, 0, 0);
        XMapWindow(host, window);
        // The window has to exist on the server before its id is handed to the plug-in side, which
        // uses it over another connection.
        XSync(host, False);
        hostWindows.push_back(window);
        return window;
    }

    std::vector<Window> children(Window window) {
        Window root = 0, parent = 0;
        Window* list = nullptr;
        unsigned count = 0;
        XQueryTree(host, window, &root, &parent, &list, &count);
        // For a window without children the list stays null and the count 0, which gives an empty
        // vector. Children made by other connections are listed too, and that is how the tests
        // find the editor's window.
        std::vector<Window> result(list, list + count);
        if (list)
            XFree(list);
        return result;
    }

    // Waits until the app thread has written the line; false after 20 s.
    bool seen(const std::string& line) {
        // The condition is checked before the first wait, so a line written earlier counts as
        // seen. For the same reason this cannot wait for a second copy of a line already there;
        // compare counts for that.
        std::unique_lock lock(s_linesMutex);
        return s_linesChanged.wait_for(lock, std::chrono::seconds(20), [&] {
            return std::find(s_lines.begin(), s_lines.end(), line) != s_lines.end();
        });
    }

    // Returns a copy made under the lock. Positions found in the results of two calls belong to
    // different vectors, so a test that compares the order of lines has to keep one copy.
    Lines lines() {
        std::lock_guard lock(s_linesMutex);
        return s_lines;
    }

    // rfind with position 0 matches only at the start of the line. "destroy" counts "destroy 0"
    // and "destroy 12" alike, and a prefix of "destroy 1" would count "destroy 12" as well.
    static int count(const Lines& lines, const std::string& prefix) {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }

    Display* host = nullptr;
    std::vector<Window> hostWindows;
    bool xftDpiSet = false;
};

// The plug-in functions take and return X window ids in the bits of a pointer. The tests turn a
// returned editor back into a Window the same way and never follow the pointer.
void* asParent(Window window) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
}

TEST_F(PluginEditorConcurrent, ThreeEditorsShareOneAppThreadThatStopsWithTheLastInAnyOrder) {
    // The oldest editor closed first, then the newest first, then the middle one first.
    const int orders[][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
    for (const auto& order : orders) {
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
        {
            std::lock_guard lock(s_linesMutex);
            // The counts of "init" and "destroy" below are for one round. The app thread of the
            // round before has ended by now, so it cannot add a late line after the clearing.
            s_lines.clear();
        }
        Window hosts[3] = {makeHostWindow(300, 200), makeHostWindow(400, 300), makeHostWindow(500, 400)};
        char* users[3] = {s_userA, s_userB, s_userC};
        void* editors[3] = {};
        for (int i = 0; i < 3; ++i) {
            // In and out: 10x10 is asked for, but a usable host window decides, and its size comes
            // back. For i = 2 that is 500x400.
            int width = 10, height = 10;
            editors[i] = plugin_detached::pluginCreateEditorWindow(asParent(hosts[i]), width, height, 0.0, users[i]);
            ASSERT_NE(editors[i], nullptr);
            EXPECT_EQ(width, 300 + 100 * i);
            EXPECT_EQ(height, 200 + 100 * i);
            EXPECT_EQ(children(hosts[i]), std::vector<Window>{Window(reinterpret_cast<uintptr_t>(editors[i]))});
        }
        // Once the third editor's line is there, the start can be judged: the app was started with
        // the first editor's size and user, and the other two joined it without another "init".
        ASSERT_TRUE(seen("create 2 500x400 c"));
        EXPECT_EQ(lines().front(), "init 1 300x200 a");
        EXPECT_EQ(count(lines(), "init"), 1);

        for (int step = 0; step < 3; ++step) {
            int i = order[step];
            plugin_detached::pluginDestroyEditorWindow(editors[i]);
            EXPECT_TRUE(children(hosts[i]).empty());
            // Checked without any waiting: when the call returns, the editor's window is gone from
            // the server, and after the third closing (step 2) the app thread has ended too.
            EXPECT_EQ(plugin_detached::pluginAppThreadRunning(), step < 2);
        }
        EXPECT_EQ(Context::current(), nullptr);
        EXPECT_EQ(lines().back(), "shutdown");
        EXPECT_EQ(count(lines(), "destroy"), 3);
        EXPECT_EQ(plugin_detached::pluginLastExitCode(), 5);
    }
}

TEST_F(PluginEditorConcurrent, ResizeReachesTheServerAndTheAppThread) {
    Window hostWindow = makeHostWindow(320, 240);
    int width = 0, height = 0;
    void* editor = plugin_detached::pluginCreateEditorWindow(asParent(hostWindow), width, height, 0.0, s_userA);
    ASSERT_TRUE(seen("create 0 320x240 a"));
    EXPECT_EQ(plugin_detached::pluginSetSize(editor, 600, 400), 0);
    EXPECT_TRUE(seen("size 0 600x400 fb 600x400 dpi 96"));
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    // Asks the server over the host's connection, so the check does not rest on what the plug-in
    // side believes the size to be.
    XGetGeometry(host, Window(reinterpret_cast<uintptr_t>(editor)), &root, &x, &y, &w, &h, &border, &depth);
    EXPECT_EQ(w, 600u);
    EXPECT_EQ(h, 400u);
    plugin_detached::pluginSetSize(reinterpret_cast<void*>(uintptr_t(0x1234)), 10, 10);  // no such editor
    plugin_detached::pluginDestroyEditorWindow(editor);
    EXPECT_FALSE(plugin_detached::pluginAppThreadRunning());
}

// A host's menu over the editor and gone: where the server keeps what it
// covered, the editor draws nothing again; where it keeps nothing, the
// uncovered part comes back as a repaint.
TEST_F(PluginEditorConcurrent, AMenuPassingOverTheEditorCostsARepaintOnlyWhereNothingWasKept) {
    if (DoesBackingStore(DefaultScreenOfDisplay(host)) == NotUseful)
        GTEST_SKIP() << "this X server keeps nothing under other windows";
    Window hostWindow = makeHostWindow(320, 240);
    int width = 0, height = 0;
    void* editor = plugin_detached::pluginCreateEditorWindow(asParent(hostWindow), width, height, 0.0, s_userA);
    ASSERT_TRUE(seen("repaint 0")) << "the editor shown";
    const auto passAMenuOver = [&] {
        XSetWindowAttributes attributes{};
        // Keeps a window manager, if there is one, from placing or decorating the menu. At 40,40
        // with 100x80 it lies wholly over the 320x240 host window, which was made at the screen's
        // corner.
        attributes.override_redirect = True;
        const Window menu = XCreateWindow(host, DefaultRootWindow(host), 40, 40, 100, 80, 0, CopyFromParent,
                                          InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapRaised(host, menu);
        XSync(host, False);
        XDestroyWindow(host, menu);
        XSync(host, False);
    };
    // Showing the editor may cause more than one repaint. The pause lets them all arrive before
    // they are counted, or a late one would be taken for the menu's doing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int shown = count(lines(), "repaint");
    passAMenuOver();
    // Long enough for an expose to come through if one were sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(count(lines(), "repaint"), shown) << "the server kept what the menu covered";

    XSetWindowAttributes keepNothing{};
    // Any X client may change a window's attributes, so the host's connection can turn the keeping
    // off for the editor's window without the plug-in side taking part.
    keepNothing.backing_store = NotUseful;
    XChangeWindowAttributes(host, Window(reinterpret_cast<uintptr_t>(editor)), CWBackingStore, &keepNothing);
    passAMenuOver();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls the count, because seen("repaint 0") would be satisfied at once by the earlier line.
    // More than before is enough: one uncovering may be reported in several parts.
    while (count(lines(), "repaint") == shown && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(count(lines(), "repaint"), shown) << "the uncovered part is drawn again";
    plugin_detached::pluginDestroyEditorWindow(editor);
}

TEST_F(PluginEditorConcurrent, EditorTakesTheDensityOfTheScreenItShowsOn) {
    const char resources[] = "Xft.dpi:\t144\n";
    XChangeProperty(host, DefaultRootWindow(host), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), int(sizeof(resources) - 1));
    XSync(host, False);
    Window hostWindow = makeHostWindow(300, 200);
    int width = 0, height = 0;
    void* editor = plugin_detached::pluginCreateEditorWindow(asParent(hostWindow), width, height, 0.0, s_userA);
    // Only the dpi follows the desktop. The window and the framebuffer keep the host's 300x200
    // pixels, and once the property is deleted the open editor goes back to 96.
    EXPECT_TRUE(seen("size 0 300x200 fb 300x200 dpi 144"));
    XDeleteProperty(host, DefaultRootWindow(host), XA_RESOURCE_MANAGER);
    XSync(host, False);
    EXPECT_TRUE(seen("size 0 300x200 fb 300x200 dpi 96"));
    plugin_detached::pluginDestroyEditorWindow(editor);
}

// The content of an editor whose host gives a scale of its own takes that
// one, whatever the desktop's; without it again, the desktop's.
TEST_F(PluginEditorConcurrent, TheHostsScaleWinsOverTheDesktopsForTheContent) {
    setXftDpi(144);
    Window hostWindow = makeHostWindow(300, 200);
    int width = 0, height = 0;
    void* editor = plugin_detached::pluginCreateEditorWindow(asParent(hostWindow), width, height, 2.0, s_userA);
    // A scale is a multiple of 96 dpi: 2.0 gives 192 although the desktop says 144, and 1.25 gives
    // 120. A scale of 0.0 means the host gives none, so the desktop's 144 applies.
    EXPECT_TRUE(seen("size 0 300x200 fb 300x200 dpi 192"));
    plugin_detached::pluginSetEditorScale(editor, 1.25);
    EXPECT_TRUE(seen("size 0 300x200 fb 300x200 dpi 120"));
    plugin_detached::pluginSetEditorScale(editor, 0.0);
    EXPECT_TRUE(seen("size 0 300x200 fb 300x200 dpi 144"));
    const Lines said = lines();
    // Gives the first place a line appears, or the number of lines if it is missing. A 144 sent
    // too early, while the host's scale still held, would stand before the 120 and fail the
    // comparison.
    const auto at = [&](const char* line) { return std::find(said.begin(), said.end(), line) - said.begin(); };
    EXPECT_LT(at("size 0 300x200 fb 300x200 dpi 120"), at("size 0 300x200 fb 300x200 dpi 144"))
        << "the desktop's scale came only once the host's was taken back";
    plugin_detached::pluginDestroyEditorWindow(editor);
}

// The desktop's scale and monitor, asked before any editor opened (the
// size a host asks for first), for an open editor, and after Xft.dpi is
// set anew; without a display nothing is known.
TEST_F(PluginEditorConcurrent, TheDesktopIsTheMonitorsScaleBeforeAndWhileAnEditorIsOpen) {
    plugin_detached::EditorDesktop desktop;
    unsetenv("DISPLAY");
    EXPECT_FALSE(plugin_detached::pluginEditorDesktop(nullptr, desktop));
    setenv("DISPLAY", test::XServer::shared().display(), 1);
    setXftDpi(192);
    const int screenWidth = DisplayWidth(host, DefaultScreen(host)), screenHeight = DisplayHeight(host, DefaultScreen(host));
    // The expected scale is Xft.dpi divided by 96, so 192 gives 2.0 and 96 gives 1.0. A failed
    // ASSERT leaves only this lambda, and the test goes on to its next case.
    const auto expect = [&](void* window, double scale, const char* when) {
        plugin_detached::EditorDesktop d;
        ASSERT_TRUE(plugin_detached::pluginEditorDesktop(window, d)) << when;
        EXPECT_DOUBLE_EQ(d.scale, scale) << when;
        EXPECT_EQ(d.width, screenWidth) << when;
        EXPECT_EQ(d.height, screenHeight) << when;
    };
    expect(nullptr, 2.0, "before any editor");
    Window hostWindow = makeHostWindow(300, 200);
    int width = 0, height = 0;
    void* editor = plugin_detached::pluginCreateEditorWindow(asParent(hostWindow), width, height, 0.0, s_userA);
    ASSERT_TRUE(seen("size 0 300x200 fb 300x200 dpi 192"));
    expect(editor, 2.0, "the open editor");
    setXftDpi(96);
    // The app thread's line shows that the new value has arrived. Asked sooner, the plug-in side
    // could still answer with the old scale of 2.0.
    ASSERT_TRUE(seen("size 0 300x200 fb 300x200 dpi 96"));
    expect(editor, 1.0, "the open editor after the change");
    expect(nullptr, 1.0, "the next editor after the change");
    expect(reinterpret_cast<void*>(uintptr_t(0x1234)), 1.0, "a window not ours");
    plugin_detached::pluginDestroyEditorWindow(editor);
}

// A host's top level holding a socket window with the editor in it, its
// keyboard focus on the top level. A key pressed with the pointer over the
// editor reaches the top level while no field holds the keys; once a click
// gave the editor's window the focus it is the editor's, until a click
// outside gives the focus back.
TEST_F(PluginEditorConcurrent, AKeyOverTheEditorReachesTheHostUnlessTheEditorHoldsTheFocus) {
    const Window topLevel = makeHostWindow(400, 300);
    // While the focus is on the top level, X offers a key to the window under the pointer and then
    // to its parents, up to the first that selected key presses. The socket window does not select
    // them, so it never holds a key back.
    XSelectInput(host, topLevel, KeyPressMask);
    const Window socket = XCreateSimpleWindow(host, topLevel, 0, 0, 300, 200, 0, 0, 0);
    XMapWindow(host, socket);
    XSetInputFocus(host, topLevel, RevertToParent, CurrentTime);
    XSync(host, False);
    int width = 0, height = 0;
    void* editor = plugin_detached::pluginCreateEditorWindow(asParent(socket), width, height, 0.0, s_userA);
    ASSERT_TRUE(seen("repaint 0")) << "the editor shown";
    const Window editorWindow = Window(reinterpret_cast<uintptr_t>(editor));
    const auto press = [&](KeySym key) {
        const KeyCode code = XKeysymToKeycode(host, key);
        XTestFakeKeyEvent(host, code, True, CurrentTime);
        // The release follows at once, so no key stays held down and repeats into the later
        // checks.
        XTestFakeKeyEvent(host, code, False, CurrentTime);
        XSync(host, False);
    };
    // The next key press the top level gets, 0 for none within 20 s.
    const auto nextKeyOfTheHost = [&]() -> KeySym {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        XEvent event;
        while (std::chrono::steady_clock::now() < until) {
            // Takes only the top level's key presses and does not block; other events stay queued.
            // The short poll below keeps the loop from spinning while letting it look at the
            // deadline again. Index 0 is the key without modifiers, so the A key gives XK_a.
            if (XCheckTypedWindowEvent(host, topLevel, KeyPress, &event))
                return XLookupKeysym(&event.xkey, 0);
            pollfd ready{ConnectionNumber(host), POLLIN, 0};
            ::poll(&ready, 1, 50);
        }
        return 0;
    };
    // The socket window covers the first 300x200 of the 400x300 top level: 150,100 is over the
    // editor, and 350,250 is over the top level alone.
    XTestFakeMotionEvent(host, -1, 150, 100, CurrentTime);
    press(XK_space);
    EXPECT_EQ(nextKeyOfTheHost(), KeySym(XK_space)) << "the pointer over the editor, no field";
    XTestFakeMotionEvent(host, -1, 350, 250, CurrentTime);
    press(XK_a);
    EXPECT_EQ(nextKeyOfTheHost(), KeySym(XK_a)) << "the pointer over the host";

    XTestFakeMotionEvent(host, -1, 150, 100, CurrentTime);
    XTestFakeButtonEvent(host, 1, True, CurrentTime);
    XTestFakeButtonEvent(host, 1, False, CurrentTime);
    XSync(host, False);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Window focus = 0;
    int revert = 0;
    // The comma expression asks for the focus anew on each pass before comparing it. The deadline
    // is shared with the loop after the second click, so both changes of focus together have 20 s.
    while ((XGetInputFocus(host, &focus, &revert), focus != editorWindow) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(focus, editorWindow) << "the click gave the editor the focus";
    // Nothing waits for this key. That the host did not get it shows further down, where the first
    // key it receives has to be XK_c; a leaked XK_b would come before it.
    press(XK_b);
    // Back to the host with a click on it, then a key of the host's: the
    // first key it gets is that one, not the editor's before it.
    XTestFakeMotionEvent(host, -1, 350, 250, CurrentTime);
    XTestFakeButtonEvent(host, 1, True, CurrentTime);
    XTestFakeButtonEvent(host, 1, False, CurrentTime);
    XSync(host, False);
    while ((XGetInputFocus(host, &focus, &revert), focus == editorWindow) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(focus, editorWindow) << "a click outside took the focus back";
    press(XK_c);
    EXPECT_EQ(nextKeyOfTheHost(), KeySym(XK_c)) << "the editor's key stayed the editor's";
    plugin_detached::pluginDestroyEditorWindow(editor);
}

// An open editor and a reference from pluginAddRef() both keep the app thread, and it stops when
// the last of them goes. The first half closes the editor before the reference is released, the
// second half does it the other way round.
TEST_F(PluginEditorConcurrent, LivingInstancesKeepTheAppThreadUntilTheLastGoes) {
    Window hostWindow = makeHostWindow(200, 100);
    int width = 0, height = 0;
    // Closing the only editor while an instance lives.
    plugin_detached::pluginAddRef();
    void* editor = plugin_detached::pluginCreateEditorWindow(asParent(hostWindow), width, height, 0.0, s_userA);
    plugin_detached::pluginDestroyEditorWindow(editor);
    EXPECT_TRUE(plugin_detached::pluginAppThreadRunning());
    EXPECT_NE(Context::current(), nullptr);
    plugin_detached::pluginRelease();
    EXPECT_FALSE(plugin_detached::pluginAppThreadRunning());
    EXPECT_EQ(Context::current(), nullptr);
    EXPECT_EQ(plugin_detached::pluginRefCount(), 0);

    // Releasing the last instance while an editor is open.
    plugin_detached::pluginAddRef();
    editor = plugin_detached::pluginCreateEditorWindow(asParent(hostWindow), width, height, 0.0, s_userB);
    plugin_detached::pluginRelease();
    EXPECT_TRUE(plugin_detached::pluginAppThreadRunning());
    plugin_detached::pluginDestroyEditorWindow(editor);
    EXPECT_FALSE(plugin_detached::pluginAppThreadRunning());
    // One for each half: the thread really stopped in between and was started afresh, rather than
    // being kept and reused.
    EXPECT_EQ(count(lines(), "init"), 2);
    EXPECT_EQ(count(lines(), "shutdown"), 2);
}

TEST_F(PluginEditorConcurrent, ClosingAnEditorClosesTheWindowsItOpened) {
    Window hostWindow = makeHostWindow(200, 100);
    int width = 0, height = 0;
    void* editor = plugin_detached::pluginCreateEditorWindow(asParent(hostWindow), width, height, 0.0, s_userA);
    ASSERT_TRUE(seen("create 0 200x100 a"));
    // The popup carries the editor's user pointer and the other window a different one. That
    // pointer ties a window to an editor, so closing the editor takes the popup along and leaves
    // the other open.
    WindowHandle popup = createWindow(10, 10, 50, 40, 96, kNoWindow, s_userA, 0, "popup");
    WindowHandle other = createWindow(10, 10, 60, 40, 96, kNoWindow, s_userB, 0, "other");
    ASSERT_TRUE(seen("create " + std::to_string(other) + " 60x40 b"));
    plugin_detached::pluginAddRef();  // keeps the app thread for the look at what is left
    plugin_detached::pluginDestroyEditorWindow(editor);
    Lines seenLines = lines();
    auto position = [&](const std::string& line) { return std::find(seenLines.begin(), seenLines.end(), line); };
    // A missing line has the end position, which is not before anything, so this also fails if the
    // popup was never destroyed.
    EXPECT_LT(position("destroy " + std::to_string(popup)), position("destroy 0"));
    EXPECT_EQ(position("destroy " + std::to_string(other)), seenLines.end());
    destroyWindow(other);
    ASSERT_TRUE(seen("destroy " + std::to_string(other)));
    plugin_detached::pluginRelease();
    EXPECT_FALSE(plugin_detached::pluginAppThreadRunning());
}

TEST_F(PluginEditorConcurrent, EditorWithoutAUsableHostWindowGetsItsRequestedSizeUnmapped) {
    // No parent at all, then an id that names no window. The second makes the server answer with
    // an X error, which Xlib's default handler would end the process for, so creating the editor
    // has to survive it.
    for (void* parent : {static_cast<void*>(nullptr), reinterpret_cast<void*>(uintptr_t(0x7fffff0))}) {
        int width = 333, height = 222;
        void* editor = plugin_detached::pluginCreateEditorWindow(parent, width, height, 0.0, s_userA);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(width, 333);
        EXPECT_EQ(height, 222);
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(host, Window(reinterpret_cast<uintptr_t>(editor)), &attributes));
        EXPECT_EQ(attributes.map_state, IsUnmapped);
        plugin_detached::pluginDestroyEditorWindow(editor);
        EXPECT_FALSE(plugin_detached::pluginAppThreadRunning());
    }
}

// A plug-in host's run loop on the test thread: each pass waits for a
// registered descriptor for at most the shortest timer's interval, then
// calls back the ready descriptors' handlers and every timer.
class TestRunLoop : public HostRunLoopI {
public:
    bool registerEventHandler(Handler* handler, int fd) override {
        if (refuse)
            return false;
        descriptors.emplace_back(handler, fd);
        return true;
    }
    bool registerTimer(Handler* handler, uint64_t intervalMs) override {
        if (refuse)
            return false;
        timers.emplace_back(handler, intervalMs);
        return true;
    }
    void unregisterHandler(Handler* handler) override {
        // One handler may have registered several descriptors and timers; all its entries go, in
        // both lists.
        std::erase_if(descriptors, [&](const auto& entry) { return entry.first == handler; });
        std::erase_if(timers, [&](const auto& entry) { return entry.first == handler; });
    }

    void spinOnce() {
        std::vector<pollfd> ready;
        for (const auto& entry : descriptors)
            ready.push_back({entry.second, POLLIN, 0});
        // At most 100 ms a pass, or less with a shorter timer: intervals of 50 and 16 give 16.
        // This bounds how late seenWhileSpinning() notices its deadline.
        int timeout = 100;
        for (const auto& entry : timers)
            timeout = std::min(timeout, int(entry.second));
        ::poll(ready.data(), ready.size(), timeout);
        // Handlers may leave the loop while they are called.
        auto calls = descriptors;
        // calls was copied before any handler ran, so its entries still match those of ready by
        // index, even if a handler changes descriptors.
        for (size_t i = 0; i < calls.size(); ++i)
            if (ready[i].revents & POLLIN)
                calls[i].first->onFdIsReady(calls[i].second);
        // Copied only after the descriptor handlers ran, so a timer that one of them took out is
        // not called in this pass.
        auto ticks = timers;
        for (const auto& entry : ticks)
            entry.first->onTimer();
    }

    std::vector<std::pair<Handler*, int>> descriptors;
    std::vector<std::pair<Handler*, uint64_t>> timers;
    bool refuse = false;
};

using test::threadIds;
using test::threadsStartedSince;

class HostRunLoopConcurrent : public PluginEditorConcurrent {
protected:
    void SetUp() override {
        PluginEditorConcurrent::SetUp();
        // Has to come before the first editor, since creating that one starts the native loop and
        // settles which thread it runs on.
        plugin_detached::setHostRunLoop(&runLoop);
    }
    void TearDown() override {
        // runLoop is a member and dies with the fixture, so the plug-in side must let go of its
        // address first, or the next test would start on a loop that no longer exists.
        plugin_detached::setHostRunLoop(nullptr);
        PluginEditorConcurrent::TearDown();
    }
    // Runs the host's loop until the app thread has written the line; false
    // after 20 s.
    bool seenWhileSpinning(const std::string& line) {
        // seen() would block the test thread, which is the one running the native loop here, and a
        // query from the app thread would then wait for an answer that cannot come. This looks at
        // the lines and runs one pass in turn.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            Lines current = lines();
            if (std::find(current.begin(), current.end(), line) != current.end())
                return true;
            runLoop.spinOnce();
        }
        return false;
    }

    TestRunLoop runLoop;
};

TEST_F(HostRunLoopConcurrent, EditorsRunOnTheHostsLoopWithoutAThreadOfTheirOwn) {
    const std::set<int> before = threadIds();
    Window hostA = makeHostWindow(300, 200), hostB = makeHostWindow(400, 300);
    int width = 0, height = 0;
    void* editorA = plugin_detached::pluginCreateEditorWindow(asParent(hostA), width, height, 0.0, s_userA);
    ASSERT_NE(editorA, nullptr);
    EXPECT_FALSE(plugin_detached::pluginLoopOnOwnThread());
    EXPECT_EQ(runLoop.descriptors.size(), 2u);  // the X connection and the wake descriptor
    EXPECT_EQ(runLoop.timers.size(), 1u);
    // The test thread created the editor and lends its loop, so it counts as the native main
    // thread; tasks queued for that thread run inside spinOnce().
    EXPECT_TRUE(Context::current()->mainQueue.isMainThread());
    // The app thread's query is answered on this thread, by the host's loop.
    EXPECT_TRUE(seenWhileSpinning("monitors 1"));
    EXPECT_EQ(threadsStartedSince(before, 1).size(), 1u);  // the app thread alone

    void* editorB = plugin_detached::pluginCreateEditorWindow(asParent(hostB), width, height, 0.0, s_userB);
    EXPECT_TRUE(seenWhileSpinning("create 1 400x300 b"));
    EXPECT_EQ(plugin_detached::pluginSetSize(editorB, 600, 400), 0);
    EXPECT_TRUE(seenWhileSpinning("size 1 600x400 fb 600x400 dpi 96"));
    EXPECT_EQ(threadsStartedSince(before, 1).size(), 1u);

    plugin_detached::pluginDestroyEditorWindow(editorA);
    EXPECT_TRUE(plugin_detached::pluginAppThreadRunning());
    EXPECT_TRUE(children(hostA).empty());
    // No pass of the loop is made around this call. It returns with the app thread ended and all
    // handlers taken out of the loop, although the thread that runs the native loop is busy inside
    // it.
    plugin_detached::pluginDestroyEditorWindow(editorB);
    EXPECT_FALSE(plugin_detached::pluginAppThreadRunning());
    EXPECT_EQ(Context::current(), nullptr);
    EXPECT_TRUE(runLoop.descriptors.empty());
    EXPECT_TRUE(runLoop.timers.empty());
    EXPECT_EQ(lines().back(), "shutdown");
    EXPECT_EQ(count(lines(), "destroy"), 2);
    EXPECT_EQ(plugin_detached::pluginLastExitCode(), 5);
    EXPECT_EQ(threadsStartedSince(before).size(), 0u);
}

TEST_F(HostRunLoopConcurrent, AHostLoopThatRefusesLeavesTheEditorsOnTheirOwnThread) {
    runLoop.refuse = true;
    const std::set<int> before = threadIds();
    // A window here, hiding the fixture's display connection of the same name for the rest of this
    // test.
    Window host = makeHostWindow(200, 100);
    int width = 0, height = 0;
    void* editor = plugin_detached::pluginCreateEditorWindow(asParent(host), width, height, 0.0, s_userA);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(plugin_detached::pluginLoopOnOwnThread());
    EXPECT_TRUE(seen("monitors 1"));  // no spinning: our own loop answers
    // The app thread and the thread of the native loop, one more than when the host lends its
    // loop. Both are gone after the only editor is closed.
    EXPECT_EQ(threadsStartedSince(before, 2).size(), 2u);
    plugin_detached::pluginDestroyEditorWindow(editor);
    EXPECT_FALSE(plugin_detached::pluginAppThreadRunning());
    EXPECT_EQ(threadsStartedSince(before).size(), 0u);
}

} // namespace
} // namespace detached
