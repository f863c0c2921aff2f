/*
 * Checks the layer that turns what happens to detached windows into calls on the framework's host
 * interface. It does so in three stages: static translations by value, callbacks called by hand on
 * a backend without a window, and a backend with real X windows fed with injected input. In the
 * last stage an event goes from the X server to the main loop thread, from there into the event
 * queue, and backend.update hands it to RecordingHost, which writes it down as a line. Window
 * operations are carried out on the main loop thread, so a test lets that settle before it looks
 * at their effect on the server or pumps for the reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cursor_file_bytes.h"
#include "detached/linux/backend_detached.h"
#include "detached/linux/context.h"
#include "detached/linux/input.h"
#include "detached/linux/window_ops.h"
#include "main_loop_thread.h"
#include "zr/runtime/context_services.h"
#include "zr/runtime/viewport.h"
#include "x_property.h"
#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#undef None

namespace zr {
namespace {

using detached::Key;
using detached::WindowHandle;
using Lines = std::vector<std::string>;

// The framework's side, writing each entry point it is called at as a line.
class RecordingHost : public PlatformHostI {
public:
    // A viewport without an entry reads as "?". The count comes first because the index operator
    // would add an empty entry for it.
    std::string name(Viewport* vp) { return names.count(vp) ? names[vp] : "?"; }
    void add(const std::string& line) { lines.push_back(line); }
    static std::string at(qk::Vec2T<int> p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

    // The words "repeat" and "caps" appear when set and are otherwise left out. Modifiers,
    // characters and the physical key are decimal numbers, so Ctrl+A with caps lock on reads "key
    // A 69 down m1 ch97 un97 ph69 caps".
    void invokeKey(Viewport* vp, int32_t key, bool repeat, uint32_t mods, bool down, int ch, int unshifted,
                   int32_t physical, bool caps) override {
        add("key " + name(vp) + " " + std::to_string(key) + (down ? " down" : " up") + (repeat ? " repeat" : "") +
            " m" + std::to_string(mods) + " ch" + std::to_string(ch) + " un" + std::to_string(unshifted) + " ph" +
            std::to_string(physical) + (caps ? " caps" : ""));
    }
    void invokeChar(Viewport* vp, int codePoint, bool repeat, uint32_t mods) override {
        add("char " + name(vp) + " " + std::to_string(codePoint) + (repeat ? " repeat" : "") + " m" +
            std::to_string(mods));
    }
    void invokeMarkedText(Viewport* vp, std::string_view text) override {
        add("marked " + name(vp) + " '" + std::string(text) + "'");
    }
    void invokeMouseMove(Viewport* vp, qk::Vec2T<int> pos, uint32_t mods) override {
        add("move " + name(vp) + " " + at(pos) + " m" + std::to_string(mods));
    }
    void invokeMouseButton(Viewport* vp, qk::Vec2T<int> pos, int32_t button, bool down, uint32_t) override {
        add("button " + name(vp) + " " + at(pos) + " b" + std::to_string(button) + (down ? " down" : " up"));
    }
    void invokeMouseWheel(Viewport* vp, qk::Vec2T<int> pos, uint32_t, qk::Vec2T<float> delta) override {
        // Two fixed decimals keep float rounding out of the text that is compared.
        char text[64];
        std::snprintf(text, sizeof(text), " %.2f,%.2f", double(delta.x), double(delta.y));
        add("wheel " + name(vp) + " " + at(pos) + text);
    }
    void invokeMouseLeave(Viewport* vp) override { add("leave " + name(vp)); }
    void invokeTouch(Viewport* vp, int phase, qk::Vec2T<int> pos, uint64_t id, uint32_t) override {
        add("touch " + name(vp) + " " + std::to_string(phase) + " " + at(pos) + " id" + std::to_string(id));
    }
    void invokeTouchpadGesture(Viewport* vp, int gesture, qk::Vec2T<float>, float, uint32_t) override {
        add("gesture " + name(vp) + " " + std::to_string(gesture));
    }
    void invokeDragEnter(Viewport* vp, std::span<const qk::ImmutableString> paths, qk::Vec2T<int> pos) override {
        // Writes the first path; an empty span gives empty text, as there is no element to read.
        add("drag " + name(vp) + " " + at(pos) + " " + std::string(paths.empty() ? "" : paths[0].view()));
    }
    void invokeDragOver(Viewport* vp, qk::Vec2T<int> pos) override { add("over " + name(vp) + " " + at(pos)); }
    void invokeDragLeave(Viewport* vp) override { add("dragleave " + name(vp)); }
    void invokeDropFiles(Viewport* vp, std::span<const qk::ImmutableString> paths, qk::Vec2T<int>) override {
        add("drop " + name(vp) + " " + std::to_string(paths.size()));
    }
    void invokeDropRefused(Viewport* vp, qk::Vec2T<int>, std::string_view why) override {
        add("refused " + name(vp) + " " + std::string(why));
    }
    void invokePlatformWindowFocusChanged(Viewport* vp, bool focused) override {
        add("focus " + name(vp) + (focused ? " 1" : " 0"));
    }
    void invokePlatformWindowVisibilityChanged(Viewport* vp, bool visible) override {
        add("visible " + name(vp) + (visible ? " 1" : " 0"));
    }
    void invokePlatformWindowClose(Viewport* vp) override { add("close " + name(vp)); }
    void invokePlatformWindowMoved(Viewport* vp, qk::Vec2T<int> pos) override {
        add("moved " + name(vp) + " " + at(pos));
    }
    void invokePlatformWindowModeChanged(Viewport* vp, int mode) override {
        add("mode " + name(vp) + " " + std::to_string(mode));
    }
    void invokePlatformWindowResized(Viewport* vp, qk::Vec2T<int> size, qk::Vec2T<int> framebuffer,
                                     float scale) override {
        // The scale is written in whole percent, cut and not rounded: 1.25 becomes 125.
        add("resized " + name(vp) + " " + std::to_string(size.x) + "x" + std::to_string(size.y) + " fb " +
            std::to_string(framebuffer.x) + "x" + std::to_string(framebuffer.y) + " scale " +
            std::to_string(int(scale * 100)));
    }
    void invalidateViewport(Viewport* vp) override { add("invalidate " + name(vp)); }
    void invokeFileDialogClosed(platform::FileDialogKind kind, platform::DialogStatus status,
                                std::span<const qk::ImmutableString> paths) override {
        add("dialog " + std::to_string(int(kind)) + " " + std::to_string(int(status)) + " " +
            std::to_string(paths.size()));
    }
    void invokeMessageBoxClosed(platform::MessageBoxButton button) override {
        add("box " + std::to_string(int(button)));
    }
    void invokeMenuClosed(const platform::NativeMenuSelection& selection) override {
        add("menu " + std::to_string(selection.row));
    }
    void invokeMonitorsChanged() override { add("monitors"); }
    // Kept apart from the lines: the desktop's scheme comes in its own time.
    void invokeColorSchemeChanged(css::ColorScheme scheme) override { schemes.push_back(scheme); }
    // Called for a window the backend knows no viewport for. Null leaves that window without one,
    // and the line lets tests notice that the backend asked.
    Viewport* viewportForNativeWindow(uint16_t handle, void*) override {
        add("new window " + std::to_string(handle));
        return nullptr;
    }
    void platformWindowDestroyed(Viewport* vp) override { add("destroyed " + name(vp)); }
    // The answer is how long the backend may wait before the next frame, in milliseconds. Tests
    // set it to 0 for the next frame at once, to 500 for a quiet framework and to -1 to quit.
    int frame() override {
        add("frame");
        return frameWait;
    }
    bool framePresented() const override { return presented; }
    bool verticalSync() const override { return swapsWait; }
    std::span<const PlatformMonitor> knownMonitors() const override { return monitors; }
    bool isActiveViewport(const Viewport* vp) const override { return vp == active; }

    std::map<Viewport*, std::string> names;
    std::vector<PlatformMonitor> monitors;
    // Set by hand and independent of the window focus on the server, as the backend asks the
    // framework which viewport is active.
    const Viewport* active = nullptr;
    Lines lines;
    std::vector<css::ColorScheme> schemes;
    int frameWait = 0;
    // Together with swapsWait this tells the backend whether the last frame was already held back
    // by its swap or has to be paced by a wait.
    bool presented = true;
    bool swapsWait = true;
};

// Two distinct addresses used as viewport identities. They are compared and looked up but must not
// be read through, since there is no Viewport behind them. The viewport manager test needs
// position, size and context and makes real ones.
int s_viewportA = 0;
int s_viewportB = 0;
Viewport* const kViewportA = reinterpret_cast<Viewport*>(&s_viewportA);
Viewport* const kViewportB = reinterpret_cast<Viewport*>(&s_viewportB);

TEST(BackendDetachedTranslation, KeysModifiersAndButtons) {
    struct KeyCase {
        Key key;
        int32_t framework;
    };
    // Digits and letters are consecutive on the framework's side: Key0 is 59, so the ten digits
    // end at 68, KeyA is 69, KeyO is 69 + 14 = 83 and KeyZ is 69 + 25 = 94. The two ends of the
    // enum, None and Count, both give 0.
    const KeyCase keys[] = {{Key::None, 0},       {Key::Esc, 10},        {Key::Return, 11},     {Key::F1, 37},
                            {Key::Key0, 59},      {Key::KeyA, 69},       {Key::KeyO, 83},       {Key::KeyZ, 94},
                            {Key::LeftAlt, 1},    {Key::RightAlt, 2},    {Key::LeftCtrl, 3},    {Key::RightCtrl, 4},
                            {Key::LeftShift, 5},  {Key::RightShift, 6},  {Key::LeftSuper, 7},   {Key::RightSuper, 8},
                            {Key::GamepadA, 95},  {Key::GamepadGuide, 109}, {Key::Count, 0}};
    for (const KeyCase& c : keys)
        EXPECT_EQ(BackendDetached::translateKey(c.key), c.framework) << detached::getName(c.key);

    // Left and right variants fall together into Ctrl 1, Shift 2, Alt 4 and Super 8, so Alt with
    // Super is 12. Caps lock is no modifier here and reaches the host as a flag of its own.
    EXPECT_EQ(BackendDetached::translateModifierKeys(detached::kModLeftCtrl), 1u);
    EXPECT_EQ(BackendDetached::translateModifierKeys(detached::kModRightShift), 2u);
    EXPECT_EQ(BackendDetached::translateModifierKeys(detached::kModLeftAlt | detached::kModRightSuper), 12u);
    EXPECT_EQ(BackendDetached::translateModifierKeys(detached::kModCapsLock), 0u);
    EXPECT_EQ(BackendDetached::translateMouseButton(detached::MouseButton::Right), 3);
    EXPECT_EQ(BackendDetached::translateMouseButton(detached::MouseButton::Middle), 2);
    EXPECT_EQ(BackendDetached::translateMouseButton(detached::MouseButton::Left), 1);
    // A button of no kind counts as the left one.
    EXPECT_EQ(BackendDetached::translateMouseButton(detached::MouseButton::None), 1);
}

class BackendDetachedMapping : public ::testing::Test {
protected:
    // Handle 2 gets a viewport and other handles stay unknown, which the tests below use for
    // records that must be dropped. No X window is behind the handle.
    void SetUp() override {
        host.names[kViewportA] = "A";
        backend.attachViewport(2, kViewportA);
    }
    RecordingHost host;
    // Declared after the host because it is given the host's address; members go in reverse order,
    // so the backend is destroyed first.
    BackendDetached backend{"test", "", &host};
};

TEST_F(BackendDetachedMapping, TextBecomesTypedCharactersOnly) {
    // 'é', a private-use character, a broken byte, 'a', a control character.
    const char text[] = "\xc3\xa9\xee\x80\x80\xff" "a\x01";
    // The size is passed without the closing zero. Of five pieces, two come through: c3 a9 is 233
    // and 'a' is 97. The literal is split before the 'a' because a hex escape would take that
    // letter in as another digit.
    backend.onTextInput(2, text, sizeof(text) - 1);
    // Decodes to U+F700, another private-use character, so onChar filters in the same way as
    // onTextInput.
    const uint8_t privateUse[] = {0xef, 0x9c, 0x80};
    backend.onChar(2, 3, privateUse, 0, false);
    // Decodes to 0xDF, which is 223. Shift arrives as m2 and the repeat flag is kept.
    const uint8_t sharp[] = {0xc3, 0x9f};
    backend.onChar(2, 2, sharp, detached::kModShift, true);
    EXPECT_EQ(host.lines, (Lines{"char A 233 m0", "char A 97 m0", "char A 223 repeat m2"}));
}

TEST_F(BackendDetachedMapping, KeysWithoutCounterpartAndUnknownWindowsAreDropped) {
    // KeyQ as the physical key gives 69 + 16 = 85, separate from the key itself. Caps lock leaves
    // the modifiers at 1 and shows as "caps".
    backend.onKey(2, Key::KeyA, detached::kModCtrl | detached::kModCapsLock, true, false, 'a', 'a', Key::KeyQ);
    // Neither the key nor its place has a counterpart, so nothing is passed on. The two calls
    // after it fail on the window: 5 has no viewport and kNoWindow names none.
    backend.onKey(2, Key::Count, 0, true, false, 0, 0, Key::None);
    backend.onKey(5, Key::KeyA, 0, true, false, 'a', 'a', Key::KeyA);
    backend.onMouseButton(detached::kNoWindow, 1, 1, detached::MouseButton::Left, true, 0);
    // A Cyrillic letter has no key of its own but keeps its place (A).
    backend.onKey(2, Key::None, 0, false, false, 0x444, 0x444, Key::KeyA);
    EXPECT_EQ(host.lines, (Lines{"key A 69 down m1 ch97 un97 ph85 caps", "key A 0 up m0 ch1092 un1092 ph69"}));
}

TEST_F(BackendDetachedMapping, WheelMovesBeforeTheMoveAndTinyWheelChangesAreNone) {
    // Wheel values are running totals, so the host gets the change since the last call, ahead of
    // the move. From 0 to 0.5 gives 0.50 in x; y changes sign on the way, so -1 arrives as 1.00.
    // The next call brings a move without a wheel line.
    backend.onMouseMove(2, 10, 20, 0.5f, -1.0f, 0);
    backend.onMouseMove(2, 11, 20, 0.5f + 1e-8f, -1.0f, 0);
    backend.onMouseButton(2, 11, 20, detached::MouseButton::Right, true, 0);
    EXPECT_EQ(host.lines,
              (Lines{"wheel A 10,20 0.50,1.00", "move A 10,20 m0", "move A 11,20 m0", "button A 11,20 b3 down"}));
}

TEST_F(BackendDetachedMapping, AnswersNeedNoViewportAndMenusAreLeftToTheFramework) {
    // Handle 9 has no viewport, yet the answers are passed on: a dialog's result belongs to
    // whoever asked, not to a window. The last number of a line counts the paths, so the cancelled
    // dialog with its one empty path says 1.
    backend.onFileDialog(9, platform::FileDialogKind::OpenFiles, platform::DialogStatus::Accepted, {"/a", "/b"});
    backend.onFileDialog(9, platform::FileDialogKind::SaveFile, platform::DialogStatus::Cancelled, {""});
    backend.onFileDialog(9, platform::FileDialogKind::OpenFile, platform::DialogStatus::NotShown, {});
    backend.onMessageBoxClosed(platform::MessageBoxButton::Cancel);
    backend.onMenuClosed(platform::NativeMenuSelection{4, 2});
    EXPECT_EQ(host.lines, (Lines{"dialog 1 1 2", "dialog 2 2 1", "dialog 0 0 0", "box 2", "menu 4"}));
    // A result of 0 means that no native menu was shown. The selection has to keep what the caller
    // put in, which the 7 shows.
    platform::NativeMenuSelection selection{7, 1};
    EXPECT_EQ(backend.showNativeMenu(kViewportA, platform::NativeMenuRequest{}, selection), 0);
    EXPECT_EQ(selection.row, 7);
}

TEST(BackendDetachedTranslation, TheContextsDialogsBecomeNativeOnes) {
    FileDialogParams save;
    save.title = "Export";
    save.kind = FileDialogKind::Save;
    save.folder = "/tmp";
    save.fileName = "take.wav";
    // The list is split at semicolons. The doubled one and the one at the end leave empty pieces,
    // which must not become extensions. An empty list stays a filter without extensions.
    save.filters = {{"Audio", "wav;aiff;;flac;"}, {"Any", ""}};
    const platform::FileDialogParams native = BackendDetached::nativeFileDialogParams(save);
    EXPECT_EQ(native.kind, platform::FileDialogKind::SaveFile);
    EXPECT_EQ(native.title.view(), "Export");
    EXPECT_EQ(native.folder.view(), "/tmp");
    EXPECT_EQ(native.fileName.view(), "take.wav");
    ASSERT_EQ(native.filters.size(), 2u);
    std::vector<std::string> extensions;
    for (const qk::ImmutableString& e : native.filters[0].extensions)
        extensions.emplace_back(e.view());
    EXPECT_EQ(extensions, (std::vector<std::string>{"wav", "aiff", "flac"})) << "empty pieces dropped";
    EXPECT_TRUE(native.filters[1].extensions.empty());

    // The button bits choose the nearest native kind. Adding 0x2 to 0xC turns YesNo into
    // YesNoCancel, just as adding it to 0x1 turns Ok into OkCancel. Half a pair, 0x4 alone, still
    // gives YesNo, and no bits at all give Ok, so a box can be closed in each case.
    struct BoxCase {
        uint32_t buttons;
        platform::MessageBoxKind kind;
    } boxes[] = {
        {0x1, platform::MessageBoxKind::Ok},         {0x0, platform::MessageBoxKind::Ok},
        {0x3, platform::MessageBoxKind::OkCancel},   {0xC, platform::MessageBoxKind::YesNo},
        {0xE, platform::MessageBoxKind::YesNoCancel}, {0x4, platform::MessageBoxKind::YesNo},
        {0x32, platform::MessageBoxKind::SaveDiscardCancel}, // Save, Don't Save, Cancel
    };
    for (const BoxCase& c : boxes) {
        MessageBoxParams box;
        box.title = "Preset";
        box.text = "Overwrite?";
        box.buttons = c.buttons;
        const platform::MessageBoxParams out = BackendDetached::nativeMessageBoxParams(box);
        EXPECT_EQ(out.kind, c.kind) << c.buttons;
        EXPECT_EQ(out.title.view(), "Preset");
        EXPECT_EQ(out.message.view(), "Overwrite?");
    }
}

TEST(BackendDetachedTranslation, ViewportFlagsAndScales) {
    struct FlagCase {
        uint32_t viewport, native;
    };
    // The two sides number their flags differently, so bits are mapped one by one: 0x21 is 0x1 and
    // 0x20, which become 0x4 and 0x40, together 0x44. The flag 0x200 has no native counterpart and
    // disappears.
    const FlagCase flags[] = {{0x1, 0x4},   {0x2, 0x8},   {0x4, 0x400},  {0x8, 0x10}, {0x10, 0x20},
                              {0x20, 0x40}, {0x40, 0x200}, {0x80, 0x80}, {0x100, 0x100}, {0x200, 0},
                              {0x21, 0x44}};
    for (const FlagCase& c : flags)
        EXPECT_EQ(BackendDetached::translateWindowFlags(c.viewport), c.native) << c.viewport;
    // A scale of 1 is 96 dpi, so 1.25 gives 120. The result is kept between 1 and 12288: a scale
    // of 200 would be 19200 and is cut, and a scale of 0 gives 1, so later divisions by the dpi do
    // not meet a zero.
    EXPECT_EQ(BackendDetached::dpiFromViewportScale(1.0f), 96);
    EXPECT_EQ(BackendDetached::dpiFromViewportScale(2.0f), 192);
    EXPECT_EQ(BackendDetached::dpiFromViewportScale(1.25f), 120);
    EXPECT_EQ(BackendDetached::dpiFromViewportScale(200.0f), 12288);
    EXPECT_EQ(BackendDetached::dpiFromViewportScale(0.0f), 1);
}

// The backend on a real X window: injected input reaches the entry points.
class BackendDetachedConcurrent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning());
        mainLoop = std::make_unique<detached::test::MainLoopThread>();
        // A connection apart from the backend's, playing the user and other clients. Its requests
        // are buffered, so an XSync has to follow before the main loop can be expected to see
        // their effect.
        user = XOpenDisplay(detached::test::XServer::shared().display());
        ASSERT_NE(user, nullptr);
        detached::inputInit();
        host.names[kViewportA] = "A";
        host.names[kViewportB] = "B";
    }
    void TearDown() override {
        detached::inputShutdown();
        // The main loop stops here, while the backend as a member lives on until after TearDown. A
        // test that leaves a window open therefore has no loop left to close it.
        mainLoop.reset();
        // Out of the way of later tests' windows.
        XTestFakeMotionEvent(user, 0, 1279, 1023, CurrentTime);
        XSync(user, False);
        XCloseDisplay(user);
    }
    // Runs updates (frames that ask for no wait) until a whole update brings
    // nothing new; answers what came, frames left out.
    Lines pump() {
        // Brings what the server has sent so far into the queue. Without it an update could find
        // the queue empty while an event is still on its way.
        mainLoop->settle();
        host.lines.clear();
        size_t before = 0;
        // An update without news adds one "frame" line, so two quiet updates add exactly two
        // lines. More means that records came, and the loop goes round again. It relies on updates
        // that draw a frame: once the backend is quitting, the count would not come out, so pump
        // is of no use then.
        do {
            before = host.lines.size();
            backend.update();
            backend.update();
        } while (host.lines.size() != before + 2);
        Lines lines;
        for (const std::string& line : host.lines)
            if (line != "frame")
                lines.push_back(line);
        return lines;
    }

    // Window A shown with the pointer over it, and an 8 x 8 blue pointer
    // with its hot spot at 3,2 loaded (null when that failed).
    WindowHandle showWindowAndLoadPointer(void*& loaded) {
        PlatformWindowRequest request{{10, 10}, {200, 100}, 1.0f, 0, nullptr};
        const WindowHandle handle = backend.createPlatformWindow(kViewportA, nullptr, request);
        // The pointer argument is left unset on this path, so callers start it out as null.
        if (handle == detached::kNoWindow)
            return handle;
        backend.showHidePlatformWindow(kViewportA, true);
        pump();
        // The point lies inside the window, which spans 10 to 209 in x and 10 to 109 in y. The
        // server reports the cursor of whatever is under the pointer, so the window has to be
        // visible there first.
        XTestFakeMotionEvent(user, 0, 60, 50, CurrentTime);
        XSync(user, False);
        const std::vector<uint8_t> file = detached::test::solidCursorFile(8, 0xFF0000FFu, 3, 2);
        loaded = backend.appLoadCustomMouseCursorData(file.data(), file.size());
        return handle;
    }

    std::unique_ptr<detached::test::MainLoopThread> mainLoop;
    Display* user = nullptr;
    RecordingHost host;
    // Constructed before SetUp and destroyed after TearDown, so both happen without a running main
    // loop.
    BackendDetached backend{"test", "", &host};
};

TEST_F(BackendDetachedConcurrent, InjectedInputReachesTheEntryPointsOfTheWindowsViewport) {
    detached::WindowHandle handle = detached::createWindow(50, 50, 200, 150, 96, detached::kNoWindow, nullptr, 0, "b");
    ASSERT_EQ(handle, 0);
    // This window was made past the backend, which cannot know its viewport. Attached before the
    // first pump, its creation reports go to A; otherwise the host would be asked for a viewport.
    backend.attachViewport(handle, kViewportA);
    EXPECT_EQ(pump(), (Lines{"moved A 50,50", "resized A 200x150 fb 200x150 scale 100"}));
    Window window = Window(detached::getNativeWindowHandle(handle));
    // Key events go to the window with the input focus, not to the one under the pointer.
    XSetInputFocus(user, window, RevertToParent, CurrentTime);
    // Given in screen coordinates. The window starts at 50,50, so the host sees 10,20.
    XTestFakeMotionEvent(user, 0, 60, 70, CurrentTime);
    XTestFakeButtonEvent(user, 1, True, CurrentTime);
    XTestFakeButtonEvent(user, 1, False, CurrentTime);
    // X key codes are the Linux ones plus 8.
    XTestFakeKeyEvent(user, 30 + 8, True, CurrentTime);  // the A key at its US position
    XTestFakeKeyEvent(user, 30 + 8, False, CurrentTime);
    XSync(user, False);
    Lines lines = pump();
    // Looks lines up by text and compares their places, because other reports such as focus or
    // visibility may come in between.
    auto position = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line); };
    EXPECT_NE(position("move A 10,20 m0"), lines.end()) << testing::PrintToString(lines);
    EXPECT_LT(position("move A 10,20 m0"), position("button A 10,20 b1 down"));
    EXPECT_LT(position("button A 10,20 b1 down"), position("button A 10,20 b1 up"));
    EXPECT_NE(position("key A 69 down m0 ch97 un97 ph69"), lines.end()) << testing::PrintToString(lines);
    EXPECT_NE(position("char A 97 m0"), lines.end()) << testing::PrintToString(lines);
}

TEST_F(BackendDetachedConcurrent, ResizingChangesTheStateAndWaitsNoMore) {
    detached::WindowHandle handle = detached::createWindow(0, 0, 100, 100, 96, detached::kNoWindow, nullptr, 0, "r");
    backend.attachViewport(handle, kViewportA);
    pump();
    // With nothing happening, the framework's wish for 500 ms is passed through unchanged.
    host.frameWait = 500;
    backend.update();
    EXPECT_FALSE(backend.hasStateChanged());
    EXPECT_EQ(backend.getWait(), 500);
    detached::setWindowSize(handle, 300, 200);
    // The resize is carried out on the main loop thread; its record has to be queued before the
    // update that should take it.
    mainLoop->settle();
    backend.update();
    EXPECT_TRUE(backend.hasStateChanged());
    // A changed window overrides the 500 ms, so the new size is drawn without delay.
    EXPECT_EQ(backend.getWait(), 0);
    EXPECT_EQ(backend.getWindowState(handle).framebufferWidth, 300u);
    EXPECT_NE(std::find(host.lines.begin(), host.lines.end(), "resized A 300x200 fb 300x200 scale 100"),
              host.lines.end());

    // Hidden, the frames keep to the display's pace even when the
    // framework asks for none.
    host.frameWait = 0;
    detached::showWindow(handle, detached::WindowShow::Hide);
    mainLoop->settle();
    // The first update takes in the record that the window is hidden, the second draws a frame in
    // that state.
    backend.update();
    backend.update();
    EXPECT_GT(backend.getWait(), 0);
    // One frame at 60 Hz is 16.7 ms, rounded up. A hidden window has no swap to wait for, and a
    // wait of 0 would keep the loop spinning.
    EXPECT_LE(backend.getWait(), 17);

    detached::destroyWindow(handle);
    Lines lines = pump();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "destroyed A"), lines.end());
    // The handle lost its viewport when the destruction was dispatched, so a later window with
    // this handle starts without one.
    EXPECT_EQ(backend.getViewport(handle), nullptr);
}

// A shown window with vsync on: a frame that asks for the next one at once is
// left to its swap when it presented, and paced by the backend when it
// presented nothing (no swap waited for the display).
TEST_F(BackendDetachedConcurrent, FramesThatPresentNothingKeepToTheDisplaysPace) {
    detached::WindowHandle handle = detached::createWindow(0, 0, 100, 100, 96, detached::kNoWindow, nullptr, 0, "p");
    backend.attachViewport(handle, kViewportA);
    detached::showWindow(handle, detached::WindowShow::ShowActivate);
    pump();
    host.frameWait = 0;
    struct Case {
        bool presented;
        bool paced;
    };
    // Presenting again comes last, to show that the pacing ends with the frame it was for.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, false}}) {
        host.presented = c.presented;
        backend.update();
        if (c.paced) {
            EXPECT_GT(backend.getWait(), 0) << "presented " << c.presented;
            EXPECT_LE(backend.getWait(), 17);
        } else {
            EXPECT_EQ(backend.getWait(), 0) << "presented " << c.presented;
        }
    }
    detached::destroyWindow(handle);
    pump();
}

// Records that come sooner than a display interval after a frame are handed
// on at once; the frame that shows them waits for the interval's end unless
// the last frame's swap waited for the display, which paces them the same
// way. Moves over two windows are two batches of records, one an update.
TEST_F(BackendDetachedConcurrent, InputSoonerThanTheDisplayIntervalWaitsForTheNextFrame) {
    const detached::WindowHandle a = detached::createWindow(0, 0, 100, 100, 96, detached::kNoWindow, nullptr, 0, "a");
    const detached::WindowHandle b =
        detached::createWindow(300, 0, 100, 100, 96, detached::kNoWindow, nullptr, 0, "b");
    backend.attachViewport(a, kViewportA);
    backend.attachViewport(b, kViewportB);
    pump();
    // A long wait, so the frames counted below come from the posted input and not from the
    // framework asking for them.
    host.frameWait = 500;
    // Shortens the recorded lines to one letter each in their order: "afbf" is a move over A, a
    // frame, a move over B and a frame. Other lines leave no letter.
    const auto framesAndMoves = [&] {
        std::string kinds;
        for (const std::string& line : host.lines)
            kinds += line == "frame" ? "f" : line.rfind("move A", 0) == 0 ? "a" : line.rfind("move B", 0) == 0 ? "b" : "";
        return kinds;
    };
    for (const bool swapsWait : {true, false}) {
        SCOPED_TRACE(swapsWait ? "swaps wait for the display" : "shown at once");
        host.swapsWait = swapsWait;
        backend.update(); // takes the setting in
        {
            detached::Context* context = detached::Context::current();
            // The queue is shared with the main loop thread, so the context's mutex is held while
            // posting. Posting both records under one lock keeps them neighbours, which fixes the
            // order of the two batches.
            std::lock_guard lock(context->mutex);
            context->eventQueue.postMouseEvent(a, 10, 10, 0, 0, 0);
            context->eventQueue.postMouseEvent(b, 20, 20, 0, 0, 0);
        }
        // The last frame is an interval old: the first batch's frame comes at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        host.lines.clear();
        const auto first = std::chrono::steady_clock::now();
        backend.update();
        backend.update();
        const auto second = std::chrono::steady_clock::now();
        if (swapsWait) {
            // The swap paces the frames, so each update ends in a frame of its own and no check of
            // the time is needed.
            EXPECT_EQ(framesAndMoves(), "afbf");
            continue;
        }
        // Normally the second update hands on the move over B without a frame. On a slow machine
        // the interval may have run out between the updates; a frame is then allowed, but not
        // before 16 ms have passed.
        if (framesAndMoves() != "afb") {
            EXPECT_GE(second - first, std::chrono::milliseconds(16)) << framesAndMoves() << ": framed too soon";
        }
        // Updates go on until the held-back frame has come. The limit of five seconds turns a
        // frame that does not come into a failed test instead of a hang.
        const auto waitUntil = first + std::chrono::seconds(5);
        while (framesAndMoves().size() < 4 && std::chrono::steady_clock::now() < waitUntil)
            backend.update();
        const auto framed = std::chrono::steady_clock::now();
        EXPECT_EQ(framesAndMoves(), "afbf");
        // The clock was read before the first frame, so a correct second frame cannot fall short
        // of this, however slow the machine is.
        EXPECT_GE(framed - first, std::chrono::milliseconds(16)) << "the frame came before the interval's end";
    }
    detached::destroyWindow(a);
    detached::destroyWindow(b);
    pump();
}

TEST_F(BackendDetachedConcurrent, QuittingStopsFramesUntilTheExitRecord) {
    // A negative answer from frame asks to quit. The update still returns true, as the loop has to
    // run on until the exit record arrives.
    host.frameWait = -1;
    EXPECT_TRUE(backend.update());
    EXPECT_TRUE(backend.isQuitting());
    {
        detached::Context* context = detached::Context::current();
        // The main loop thread uses the same queue, hence the lock.
        std::lock_guard lock(context->mutex);
        context->eventQueue.postExitEvent();
    }
    host.lines.clear();
    // The exit record ends the loop with false, and the host is not asked for another frame.
    EXPECT_FALSE(backend.update());
    EXPECT_TRUE(host.lines.empty());
}

TEST_F(BackendDetachedConcurrent, ViewportWindowsAreMadePlacedFoundAndDestroyed) {
    PlatformWindowRequest main{{20, 30}, {200, 100}, 1.0f, 0, nullptr};
    WindowHandle first = backend.createPlatformWindow(kViewportA, nullptr, main);
    PlatformWindowRequest popup{{-5555, 40}, {200, 100}, 1.0f, 0x20, nullptr};
    WindowHandle second = backend.createPlatformWindow(kViewportB, kViewportA, popup);
    ASSERT_NE(first, detached::kNoWindow);
    ASSERT_NE(second, detached::kNoWindow);
    EXPECT_EQ(backend.getWindowHandle(kViewportB), second);
    pump();

    // No preference in x: centred on the 1280 pixels wide screen.
    int x = 0, y = 0;
    ASSERT_TRUE(detached::getWindowPos(second, x, y));
    // Works out at 540, so the popup covers 540 to 739 in x and 40 to 139 in y. The point 600,50
    // further down lies in it.
    EXPECT_EQ(x, (1280 - 200) / 2);
    EXPECT_EQ(y, 40);
    // The owner's window is the popup's transient parent.
    Window transientFor = 0;
    XGetTransientForHint(user, Window(detached::getNativeWindowHandle(second)), &transientFor);
    EXPECT_EQ(transientFor, Window(detached::getNativeWindowHandle(first)));

    // Overlapping windows: the lower handle wins; click-through ones are passed over.
    EXPECT_EQ(backend.findViewportAtPoint(nullptr, {25, 35}), kViewportA);
    // The last pixel of the window: 20 + 200 - 1 and 30 + 100 - 1. One further in both directions
    // is already outside, so right and bottom edges are exclusive.
    EXPECT_EQ(backend.findViewportAtPoint(nullptr, {219, 129}), kViewportA);
    EXPECT_EQ(backend.findViewportAtPoint(nullptr, {220, 130}), nullptr);
    EXPECT_EQ(backend.findViewportAtPoint(nullptr, {600, 50}), kViewportB);

    backend.setPlatformWindowRect(kViewportA, {300, 400}, {120, 80});
    Lines lines = pump();
    EXPECT_EQ(lines.front(), "moved A 300,400");
    EXPECT_EQ(lines.back(), "resized A 120x80 fb 120x80 scale 100");
    backend.setPlatformWindowMode(kViewportA, 1);
    EXPECT_EQ(backend.getPlatformWindowMode(kViewportA), 1);

    // The lock has to go with its window. Destroying it while locked must clear the backend's own
    // note and also release the pointer on the server.
    backend.setMouseLock(kViewportB);
    EXPECT_EQ(backend.getMouseLockViewport(), kViewportB);
    mainLoop->settle();
    backend.destroyPlatformWindow(kViewportB);
    EXPECT_EQ(backend.getMouseLockViewport(), nullptr);
    EXPECT_EQ(backend.getWindowHandle(kViewportB), detached::kNoWindow);
    // The release happens on the main loop thread. Before it is done, the grab below would be
    // refused as already taken.
    mainLoop->settle();
    // The lock went with the window: another client can take the pointer.
    EXPECT_EQ(XGrabPointer(user, DefaultRootWindow(user), False, 0, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime),
              GrabSuccess);
    XUngrabPointer(user, CurrentTime);
    XSync(user, False);
}

// A window made and let go of before its creation was reported (a tooltip
// shown and hidden in one frame) is no window the native side opened: it is
// given to no viewport, so its late reports reach none (the main window's
// viewport lost its surface to them).
TEST_F(BackendDetachedConcurrent, AWindowLetGoBeforeItsCreationReportIsAdoptedByNoViewport) {
    // There is no pump between making and destroying, so the reports of both are still queued when
    // the backend has already forgotten the viewport.
    PlatformWindowRequest request{{10, 10}, {60, 20}, 1.0f, 0x20, nullptr};
    ASSERT_NE(backend.createPlatformWindow(kViewportB, nullptr, request), detached::kNoWindow);
    backend.destroyPlatformWindow(kViewportB);
    host.lines.clear();
    const Lines lines = pump();
    for (const std::string& line : lines) {
        // With a start of 0, rfind looks at the beginning of the line alone, so this tests for a
        // prefix.
        EXPECT_EQ(line.rfind("new window", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("destroyed", 0), std::string::npos) << line;
    }
}

// One popup goes and the next opens before the first one's end is reported
// (a hover tooltip after a drag's readout): the late report is about the
// first window only. Were its handle given to the second, the report would
// tear the second window's viewport down and its creation would hand the
// window to the main viewport, which then took the popup's size.
TEST_F(BackendDetachedConcurrent, APopupMadeAsAnotherGoesKeepsItsViewportAndHandle) {
    PlatformWindowRequest readout{{10, 10}, {60, 20}, 1.0f, 0x20, nullptr};
    const WindowHandle gone = backend.createPlatformWindow(kViewportB, nullptr, readout);
    ASSERT_NE(gone, detached::kNoWindow);
    pump();
    backend.destroyPlatformWindow(kViewportB);
    // The window is gone on the server now, but its report still waits in the queue because no
    // update has run since. The next window is made in just this gap.
    mainLoop->settle();
    PlatformWindowRequest tip{{100, 50}, {340, 54}, 1.0f, 0x20, nullptr};
    const WindowHandle shown = backend.createPlatformWindow(kViewportA, nullptr, tip);
    ASSERT_NE(shown, detached::kNoWindow);
    EXPECT_NE(shown, gone) << "a handle whose window's end is not heard yet";
    const Lines lines = pump();
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("new window", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("destroyed", 0), std::string::npos) << line;
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "resized A 340x54 fb 340x54 scale 100"), lines.end());
    // The late report of the first window has been dispatched by now and must not have loosened
    // the tie between A and its own handle.
    EXPECT_EQ(backend.getWindowHandle(kViewportA), shown);
    backend.setPlatformWindowRect(kViewportA, {120, 60}, {200, 40});
    // A resize still reaches A, so its window takes requests and reports back as before.
    EXPECT_EQ(pump().back(), "resized A 200x40 fb 200x40 scale 100");

    // Heard of, the first window's handle serves again.
    mainLoop->settle();
    EXPECT_EQ(backend.createPlatformWindow(kViewportB, nullptr, readout), gone);
    backend.destroyPlatformWindow(kViewportB);
    backend.destroyPlatformWindow(kViewportA);
    pump();
}

TEST_F(BackendDetachedConcurrent, MonitorAndFocusAreTheFrameworksOwnRecords) {
    PlatformWindowRequest request{{10, 10}, {200, 100}, 1.0f, 0, nullptr};
    ASSERT_NE(backend.createPlatformWindow(kViewportA, nullptr, request), detached::kNoWindow);
    pump();

    // The test server's one screen, as the framework is told about it.
    const std::vector<PlatformMonitor> screens = BackendDetached::platformMonitors();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].rect, (qk::RectT<int>{0, 0, 1280, 1024}));
    EXPECT_NE(screens[0].nativeHandle, 0u);

    EXPECT_EQ(backend.getPlatformMonitor(kViewportA), nullptr) << "the framework knows no monitor yet";
    // Its id differs from the real screen's by one, so it must be passed over although it comes
    // first in the list.
    PlatformMonitor elsewhere{{1280, 0, 800, 600}, {1280, 0, 800, 600}, 2.0f, screens[0].nativeHandle + 1};
    host.monitors = {elsewhere, screens[0], screens[0]};
    // Compared by address: the answer points into the host's list, not to a copy, and with two
    // equal entries the first one wins. Such a pointer holds as long as the list is not changed.
    EXPECT_EQ(backend.getPlatformMonitor(kViewportA), &host.monitors[1]) << "the first with the window's id";
    EXPECT_EQ(backend.getPlatformMonitor(kViewportB), nullptr) << "no window";

    // The answer needs both parts, a window of the backend and the host naming the viewport as
    // active. The checks below take away one and then the other.
    EXPECT_FALSE(backend.getPlatformWindowFocus(kViewportA));
    host.active = kViewportA;
    EXPECT_TRUE(backend.getPlatformWindowFocus(kViewportA));
    host.active = kViewportB;
    EXPECT_FALSE(backend.getPlatformWindowFocus(kViewportB)) << "active but without a window";
    backend.destroyPlatformWindow(kViewportA);
    mainLoop->settle();
}

TEST_F(BackendDetachedConcurrent, CustomPointersLoadFromCursorFilesOnly) {
    std::vector<uint8_t> file = detached::test::solidCursorFile(1, 0xFF000000u, 0, 0);
    EXPECT_NE(backend.appLoadCustomMouseCursorData(file.data(), file.size()), nullptr);
    // Byte 2 is the file's type field, which is 2 in a cursor file. With another type the same
    // bytes have to be refused.
    file[2] = 3;
    EXPECT_EQ(backend.appLoadCustomMouseCursorData(file.data(), file.size()), nullptr);
    EXPECT_EQ(backend.appLoadCustomMouseCursor("/nonexistent/pointer.cur"), nullptr);
    // Nothing to ask for on X: visibility changes arrive by themselves.
    backend.appSetVisibilityPolling(kViewportA, true);
}

TEST_F(BackendDetachedConcurrent, ALoadedPointerBecomesTheWindowsCursorAndOnlyAChangeIsPassedOn) {
    void* loaded = nullptr;
    const WindowHandle handle = showWindowAndLoadPointer(loaded);
    ASSERT_NE(handle, detached::kNoWindow);
    ASSERT_NE(loaded, nullptr);
    // Reads back what the server displays as one line: name, size, hot spot and first pixel. It
    // settles first because the cursor is set on the main loop thread. A loaded pointer has no
    // name, so its line starts with a blank.
    auto shown = [&] {
        mainLoop->settle();
        XFixesCursorImage* image = XFixesGetCursorImage(user);
        std::string text = "?";
        if (image != nullptr) {
            char pixel[16];
            // Xlib hands 32-bit values out in longs, sign-extended.
            std::snprintf(pixel, sizeof(pixel), "%08lx", image->width > 0 ? image->pixels[0] & 0xFFFFFFFFul : 0ul);
            text = std::string(image->name ? image->name : "") + " " + std::to_string(image->width) + "x" +
                   std::to_string(image->height) + " hot " + std::to_string(image->xhot) + "," +
                   std::to_string(image->yhot) + " " + pixel;
            // The image is allocated by the library and has to be freed by the caller.
            XFree(image);
        }
        return text;
    };

    backend.setMouseCursor(kViewportA, 10, loaded);
    EXPECT_EQ(shown(), " 8x8 hot 3,2 ff0000ff") << "the loaded pointer, not the kind";
    backend.setMouseCursor(kViewportA, 10, nullptr);
    // Five characters take in the blank after the name, so a longer name that starts the same way
    // would not match.
    EXPECT_EQ(shown().substr(0, 5), "text ");

    // Shown behind the backend's back, the loaded pointer stays while the
    // backend is asked for what it showed last.
    detached::setCustomMouseCursor(handle, reinterpret_cast<uintptr_t>(loaded), true);
    EXPECT_EQ(shown(), " 8x8 hot 3,2 ff0000ff");
    // The same request as the last one, so it goes no further and the loaded pointer stays up.
    backend.setMouseCursor(kViewportA, 10, nullptr);
    EXPECT_EQ(shown(), " 8x8 hot 3,2 ff0000ff");
    backend.setMouseCursor(kViewportB, 5, nullptr);  // no window: nothing
    backend.destroyPlatformWindow(kViewportA);
    mainLoop->settle();
}

// Global because an X error handler is a plain function without an argument of the caller's.
int g_badCursors = 0;

int countBadCursors(Display*, XErrorEvent* error) {
    // Other errors are passed over without being counted. Xlib's default handler would end the
    // process instead.
    if (error->error_code == BadCursor)
        ++g_badCursors;
    return 0;
}

TEST_F(BackendDetachedConcurrent, AFreedPointerLeavesTheServerAndTheKindIsShownInstead) {
    void* loaded = nullptr;
    const WindowHandle handle = showWindowAndLoadPointer(loaded);
    ASSERT_NE(handle, detached::kNoWindow);
    ASSERT_NE(loaded, nullptr);
    // Any client may name another's cursor; the server refuses an id it freed.
    // The free is carried out on the main loop, so that settles first.
    auto serverHas = [&](void* cursor) {
        mainLoop->settle();
        // Errors of earlier requests arrive here, while the usual handler is still in place, and
        // so cannot be counted below.
        XSync(user, False);
        g_badCursors = 0;
        XErrorHandler previous = XSetErrorHandler(countBadCursors);
        XColor black{}, white{};
        white.red = white.green = white.blue = 0xFFFF;
        // Recolouring needs a live cursor and therefore serves as the question whether the id
        // still exists. The error comes back later, so the XSync after it has to finish before the
        // handler is put back.
        XRecolorCursor(user, Cursor(reinterpret_cast<uintptr_t>(cursor)), &black, &white);
        XSync(user, False);
        XSetErrorHandler(previous);
        return g_badCursors == 0;
    };
    auto shownName = [&] {
        mainLoop->settle();
        XFixesCursorImage* image = XFixesGetCursorImage(user);
        std::string name = image && image->name ? image->name : "";
        if (image)
            XFree(image);
        return name;
    };

    // Sets the kind first, so there is one to fall back on once the loaded pointer is freed.
    backend.setMouseCursor(kViewportA, 10, nullptr);
    backend.setMouseCursor(kViewportA, 10, loaded);
    EXPECT_EQ(shownName(), "");
    EXPECT_TRUE(serverHas(loaded));
    backend.appFreeCustomMouseCursor(loaded);
    EXPECT_FALSE(serverHas(loaded));
    // The id is already gone; a second free and a null pointer must both pass without effect.
    backend.appFreeCustomMouseCursor(loaded);  // once only
    backend.appFreeCustomMouseCursor(nullptr);

    // Asked for again, the freed pointer gives way to the kind last set.
    detached::setCustomMouseCursor(handle, reinterpret_cast<uintptr_t>(loaded), true);
    EXPECT_EQ(shownName(), "text");
    backend.destroyPlatformWindow(kViewportA);
    mainLoop->settle();
}

// Sets the height from the width and leaves the width alone, which describes a fixed ratio of 2 to
// 1.
void halfAsHigh(void*, int* width, int* height) {
    *height = *width / 2;
}

TEST_F(BackendDetachedConcurrent, WindowSettingsReachTheWindowAndTheUsersDpiItsScale) {
    PlatformWindowRequest request{{10, 10}, {200, 100}, 1.0f, 0, nullptr};
    WindowHandle handle = backend.createPlatformWindow(kViewportA, nullptr, request);
    ASSERT_NE(handle, detached::kNoWindow);
    pump();
    Window window = Window(detached::getNativeWindowHandle(handle));
    auto property = [&](const char* name) { return detached::test::readProperty(user, window, name); };

    PlatformWindowProps props;
    props.minSize = {50, 40};
    props.title = "props";
    props.opacity = 0.0f;
    backend.setPlatformWindowProps(kViewportA, props);
    backend.setPlatformWindowTitleBar(kViewportA, 1);
    backend.setPlatformWindowSizeConstraint(kViewportA, nullptr, &halfAsHigh);
    // The call with B must leave the window of A as it was, though the same props are used.
    backend.setPlatformWindowProps(kViewportB, props);  // no window: nothing
    mainLoop->settle();
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(user, window, &hints, &supplied);
    EXPECT_EQ(std::make_pair(hints.min_width, hints.min_height), std::make_pair(50, 40));
    // The props set no maximum size, so no such hint may appear; a maximum of zero would be a
    // different request.
    EXPECT_FALSE(hints.flags & PMaxSize);
    ASSERT_TRUE(hints.flags & PAspect);
    // The window manager cannot call the constraint function, so its ratio is passed on as an
    // aspect hint.
    EXPECT_EQ(hints.min_aspect.x, 2 * hints.min_aspect.y);
    EXPECT_EQ(property("_NET_WM_NAME"), "props");
    // Zero is a real value, fully transparent, and must not be taken for a setting left out.
    EXPECT_EQ(property("_NET_WM_WINDOW_OPACITY"), "0");
    EXPECT_EQ(property("_MOTIF_WM_HINTS"), "2,0,2,0,0");
    EXPECT_EQ(backend.getPlatformWindowButtonsRect(kViewportA), (qk::RectT<int>{}));

    // The user's Xft.dpi makes the same pixels a scale of 2.
    const char resources[] = "Xft.dpi:\t192\n";
    // X clients find the user's resources in this property of the root window. Replacing it is the
    // notice the main loop reacts to. The scale is 192 / 96 = 2, and the size in pixels stays
    // 200x100.
    XChangeProperty(user, DefaultRootWindow(user), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), int(sizeof(resources) - 1));
    XSync(user, False);
    Lines lines = pump();
    // Taken away before the checks, as the server is shared with other tests. The removal is
    // itself a change, and the second pump has to bring the scale back to 100.
    XDeleteProperty(user, DefaultRootWindow(user), XA_RESOURCE_MANAGER);
    XSync(user, False);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "resized A 200x100 fb 200x100 scale 200"), lines.end())
        << testing::PrintToString(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "monitors"), lines.end());
    lines = pump();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "resized A 200x100 fb 200x100 scale 100"), lines.end())
        << testing::PrintToString(lines);
}

TEST_F(BackendDetachedConcurrent, ViewportManagerWindowsFollowTheViewportsOwnRecord) {
    BackendViewportI* windows = backend.appGetViewportsInterface();
    // The interface is the backend itself, so windows made through it can be asked for by the
    // backend's own methods as well.
    ASSERT_EQ(windows, static_cast<BackendViewportI*>(&backend));
    // Contexts are only compared here.
    int contextA = 0, contextB = 0;
    // Real viewports, since this path reads their position, size and context instead of taking a
    // request. They live on the stack while the backend outlives the test body, so both have to be
    // let go before the end.
    Viewport first, second;
    first.context = reinterpret_cast<Context*>(&contextA);
    first.pos = {30, 40};
    first.size = {160, 90};
    second.context = reinterpret_cast<Context*>(&contextB);
    second.pos = {kViewportUnset, 60};
    second.size = {kViewportUnset, 50};
    host.names[&first] = "F";
    host.names[&second] = "S";
    windows->createPlatformWindow(&first, nullptr);
    windows->createPlatformWindow(&second, &first);
    pump();

    EXPECT_EQ(windows->getPlatformWindowPos(&first), (qk::Vec2T<int>{30, 40}));
    EXPECT_EQ(windows->getPlatformWindowSize(&first), (qk::Vec2T<int>{160, 90}));
    // An unset width is the smallest window there is, centred in x.
    EXPECT_EQ(windows->getPlatformWindowSize(&second), (qk::Vec2T<int>{1, 50}));
    // Integer division makes this 639.
    EXPECT_EQ(windows->getPlatformWindowPos(&second).x, (1280 - 1) / 2);
    Window transientFor = 0;
    XGetTransientForHint(user, Window(detached::getNativeWindowHandle(backend.getWindowHandle(&second))),
                         &transientFor);
    EXPECT_EQ(transientFor, Window(detached::getNativeWindowHandle(backend.getWindowHandle(&first))));

    EXPECT_EQ(windows->findViewportAtPoint(first.context, {35, 45}), &first);
    // The point is over the window of the first viewport, but that one belongs to the other
    // context. With a null context, as used in an earlier test, windows are found regardless of
    // theirs.
    EXPECT_EQ(windows->findViewportAtPoint(second.context, {35, 45}), nullptr);
    first.moving = true;
    // While a viewport is being dragged or resized it lies under the pointer itself and would hide
    // the one beneath, so it is left out of the search.
    EXPECT_EQ(windows->findViewportAtPoint(first.context, {35, 45}), nullptr);
    first.moving = false;
    first.resizing = true;
    EXPECT_EQ(windows->findViewportAtPoint(first.context, {35, 45}), nullptr);

    // The framework let go itself: it is not told again.
    first.resizing = false;
    windows->destroyPlatformWindow(&first);
    windows->destroyPlatformWindow(&second);
    // No "destroyed" line may come, even though the windows really end and their reports are taken
    // in by this pump.
    EXPECT_EQ(pump(), Lines{});
    EXPECT_EQ(backend.getWindowHandle(&first), detached::kNoWindow);
    EXPECT_EQ(backend.getWindowHandle(&second), detached::kNoWindow);
    EXPECT_EQ(windows->findViewportAtPoint(first.context, {35, 45}), nullptr);
}

} // namespace
} // namespace zr
