#pragma once

#include "native_window.h"
#include "support/fake_backend.h"
#include "vg/vg.h"
#include "zr/platform/renderer_gl.h"
#include "zr/runtime/platform_host.h"
#include "zr/runtime/viewport.h"
#include "zr/styling/css/style_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zr {
class Context;
class X11WindowImageSink;
class ZRWidget;
} // namespace zr

namespace e2e {

// What a window shows, read back from the X server as 0xRRGGBB words.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;

    // Outside the picture: 0xFFFFFFFF, a colour no pixel has.
    uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
        return rgb[size_t(y) * size_t(width) + size_t(x)];
    }
    bool writePng(const std::string& path) const;
};

// Whether two colours differ by at most `tolerance` in every channel.
bool nearColour(uint32_t a, uint32_t b, int tolerance = 2);

// A real window on the tests' own Xvfb opened through the native layer and
// backend, a GL renderer on Mesa's software rasteriser presenting into it,
// and a UI context whose main viewport shows a widget tree inflated from a
// resource text and styled by a sheet. The test thread plays the app
// thread; the process clock moves only when the test says.
class WindowApp : public ::testing::Test, public WindowSink {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window, inflates `resource` under a vertical box root and
    // styles the tree with `sheet`. Fails the test when a step fails.
    void open(int width, int height, const char* resource, const char* sheet);
    // Runs backend updates (input, one UI frame each, drawing) until the
    // tree is laid out and painted and the native side has nothing left.
    void settle(int frames = 4);
    // One backend update; the clock first moves by `seconds`.
    void step(double seconds = 0);
    Screenshot capture();
    // The user's hand through XTest, in window pixels; each waits until
    // the server has sent the events on.
    void pointerTo(int x, int y);
    void pointerToCentreOf(const char* id);
    void button(int number, bool down);
    void click(int x, int y);
    // A click with every step settled, then past the double-click time.
    void clickSettled(int x, int y);
    // Presses and releases the key of an X keysym.
    void tapKey(unsigned long keysym);
    // Presses or releases it alone, to hold a modifier over other input.
    void holdKey(unsigned long keysym, bool down);
    // Sets the user's Xft.dpi on the server (0 removes it); windows made
    // afterwards take their scale from it.
    static void setXftDpi(int dpi);
    // What a window manager sends when the user closes the window.
    void sendCloseRequest();
    // The server's view of an X window: mapped (and how tall), or unmapped
    // or gone.
    bool viewable(uintptr_t window, int* height = nullptr);
    // An X window's size as the server has it.
    qk::Vec2T<int> xWindowSize(uintptr_t window);
    // The context's viewports other than the main one (popups' own).
    std::vector<zr::Viewport*> popupViewports();
    // Steps the app (the clock stays) until `done` holds; false after 5 s.
    // For what another process does in its own time: a window manager
    // shows a window once it has framed it, and replays a press on a
    // window it has not focused only after focusing it.
    bool stepUntil(const std::function<bool()>& done);
    bool waitUntilViewable(uintptr_t window) {
        return stepUntil([&] { return viewable(window); });
    }
    // The widget of that id, failing the test without one.
    zr::ZRWidget* widget(const char* id);
    // A widget's rectangle in window pixels.
    qk::RectT<int> windowRect(const char* id);
    // Writes the last frame as a PNG next to the test's output; the path.
    std::string saveLastFrame(const std::string& name = "");
    // Makes a change, then steps `steps` frames (0.05 s each): the window
    // pixels the frames that drew drew again, summed, and the pixels the
    // window showed, from the renderer's counts.
    struct Redraw {
        uint64_t pixels = 0;
        uint64_t shown = 0;
        int frames = 0;
    };
    Redraw redrawAfter(const std::function<void()>& change, int steps = 6);
    // The pixels of the window that differ from its viewport drawn whole
    // into a target of its own; saves both pictures (named after the test,
    // `name` and "shown" or "full") when any does. -1 (and a failure)
    // without a whole drawing to compare with.
    int pixelsUnlikeAFullRepaint(const std::string& name, bool saveWhenUnlike = true);
    // Steps the app until the window shows its viewport drawn whole; the
    // pixels still unlike it after 5 s (saving both pictures then).
    int stepUntilAFullRepaintShows(const std::string& name);

    zr::test::FakeBackend clock;
    // The framework's host of the backend runs each frame and draws the
    // viewport through the GL renderer into the window.
    int frame() override;
    bool presented() const override;
    bool verticalSync() const override;
    void resized(int width, int height, int framebufferWidth, int framebufferHeight, float scale) override;
    void exposed(std::span<const qk::RectT<int>> boxes) override;
    void mouseMove(int x, int y, uint32_t modifiers) override;
    void mouseButton(int x, int y, int button, bool down, uint32_t modifiers) override;
    void mouseWheel(int x, int y, float dx, float dy, uint32_t modifiers) override;
    void mouseLeave() override;
    void key(int32_t key, bool down, bool repeat, uint32_t modifiers, int character) override;
    void character(int codePoint, bool repeat, uint32_t modifiers) override;
    // Only popup windows hear of focus: the main window's tests assume none.
    void focusChanged(bool focused) override;
    void closeRequested() override;
    void eventFrom(zr::Viewport* from) override { eventViewport = from; }
    void moved(int x, int y) override;
    void dragEnter(std::span<const qk::ImmutableString> paths, int x, int y) override;
    void dragOver(int x, int y) override;
    void dragLeave() override;
    void dropFiles(std::span<const qk::ImmutableString> paths, int x, int y) override;
    void dropRefused(int x, int y, std::string_view why) override;
    void fileDragEnded() override;
    uint32_t dropEffect() const override;
    void fileDialogClosed(int kind, int status, std::span<const qk::ImmutableString> paths) override;
    void clipboardText(uint64_t id, const zr::ClipboardTextResult& result) override;
    bool windowDestroyed() override;
    zr::Viewport* eventTarget() const { return eventViewport != nullptr ? eventViewport : viewport; }
    // Lets popups open X windows of their own through the native backend;
    // call after SetUp, before they open.
    void allowPopupWindows();
    // Lets file dialogs go to the native layer (the desktop portal, else
    // zenity) and their answers back to the context; call after SetUp.
    void allowFileDialogs();

    std::unique_ptr<NativeWindow> native;
    uint32_t frameNumber = 0;
    int framesDrawn = 0;
    // Longest wait the last process frame allowed, in ms.
    int lastWait = 0;
    // Frames tell the backend the framework's own wait (which blocks the
    // next update until an event), whether they presented and whether
    // their swaps wait for the display (which pace it), as the program's
    // host does, instead of no wait and a swap that paced it.
    bool passWaits = false;
    float screenScale = 0;
    bool closeAsked = false;
    // The platform's service bits before allowFileDialogs, put back at the end.
    uint32_t savedFeatures = 0;
    bool fileDialogsAllowed = false;
    std::unique_ptr<zr::RendererGL> renderer;
    // The renderer's pictures of the windows, on its connection, shared by
    // every test of the process.
    zr::X11WindowImageSink* windowImages = nullptr;
    // Declared after the renderer: it lets go of the window first.
    std::unique_ptr<zr::PlatformHost> host;
    vgu::DefaultAllocator allocator;
    vg::Context* vgContext = nullptr;
    zr::Context* context = nullptr;
    zr::css::StyleContext styles;
    // The vertical box the resource is inflated into, inside the main
    // viewport's content root.
    zr::ZRWidget* root = nullptr;
    zr::Viewport* viewport = nullptr;
    // The viewport the last native call was about.
    zr::Viewport* eventViewport = nullptr;
    void* xDisplay = nullptr;
    Screenshot lastFrame;
};

} // namespace e2e
