#include "app/x11_window_image_sink.h"
#include "tooltip_window_app.h"
#include "zr/graphics/image/bitmap_data.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Xlib last: its macros clash with names above.
#include <X11/Xlib.h>

// What a frame sends to the X server is what it drew, nothing more. The
// window is painted over behind the program's back in a colour the scene
// has nowhere; after a small change the frames show the new picture where
// they drew, and every other pixel keeps the paint. The pixels put are the
// pixels drawn, a small part of the window. An expose of the whole window
// brings the whole picture back. At UI scale 1 and 2.

namespace e2e {
namespace {

const char* const kScene = "ZRWidget\n"
                           "\tid lamp\n"
                           "\tcss-class lamp\n"
                           "\tlp\n\t\twidth 30\n\t\theight 30\n"
                           "ZRLabel\n"
                           "\tid readout\n"
                           "\ttext: \"CPU 42%\"\n"
                           "\tlp\n\t\twidth 100\n\t\theight 30\n"
                           "ZRWidget\n"
                           "\tid panel\n"
                           "\tcss-class panel\n"
                           "\tlp\n\t\twidth 300\n\t\theight 120\n";

const char* const kSheet =
    "#root { background-image: linear-gradient(to bottom, #203040, #402010) }"
    ".lamp { background-color: #402020; border-radius: 15px }"
    ".lamp.lit { background-color: #ff4040 }"
    ".panel { background-image: linear-gradient(to right, #3060c0, #103060); border-radius: 12px }"
    "ZRLabel { color: #e0e0e0; font-family: \"DejaVu Sans\"; font-size: 16px }";

// Nowhere in the scene.
constexpr uint32_t kPaint = 0xFF00FF;

class PresentBoxesConcurrent : public TooltipWindowApp, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        openAt(GetParam(), false, kScene, kSheet);
        if (HasFatalFailure()) return;
        ASSERT_EQ(pixelsUnlikeAFullRepaint("start"), 0);
    }
    std::string tag(const char* what) const { return std::string(what) + "-x" + std::to_string(scale); }

    // Paints the whole window as another client may, leaving the program
    // to think it still shows its picture.
    void paintOver() {
        Display* display = static_cast<Display*>(xDisplay);
        const Window window = Window(viewport->platformHandle);
        GC gc = XCreateGC(display, window, 0, nullptr);
        XSetForeground(display, gc, kPaint);
        const qk::Vec2T<int> size = xWindowSize(window);
        XFillRectangle(display, window, gc, 0, 0, unsigned(size.x), unsigned(size.y));
        XFreeGC(display, gc);
        XSync(display, False);
    }
    uint64_t pixelsPut() const { return windowImages->pictures().pixelsPut(); }
};

TEST_P(PresentBoxesConcurrent, AFrameSendsOnlyWhatItDrew) {
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* touched;
    };
    const Case cases[] = {
        {"lamp", [this] { widget("lamp")->addCSSClass(zr::makeZRID("lit")); }, "lamp"},
        {"digits", [this] { widget("readout")->setText(qk::ImmutableString("CPU 43%")); }, "readout"},
    };
    ASSERT_TRUE(windowImages->pictures().shared()) << "the test server takes shared pictures";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paintOver();
        const uint64_t putBefore = pixelsPut();
        const Redraw drawn = redrawAfter(c.change);
        const uint64_t put = pixelsPut() - putBefore;
        ASSERT_GT(drawn.frames, 0) << "nothing was drawn";
        EXPECT_GT(put, 0u);
        EXPECT_LE(put, drawn.pixels) << "sent beyond what was drawn";
        EXPECT_LT(put, drawn.shown / 10) << "of " << drawn.shown << " in the window";

        // Each pixel the program sent is its whole picture's; the rest keeps
        // the paint. The changed widget was sent.
        const Screenshot shown = capture();
        zr::BitmapData whole;
        ASSERT_TRUE(renderer->readPixels(viewport, whole));
        ASSERT_EQ(whole.width, shown.width);
        ASSERT_EQ(whole.height, shown.height);
        uint64_t sent = 0, wrong = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                const uint8_t* p = whole.pixels + (size_t(y) * size_t(whole.width) + size_t(x)) * 4;
                const uint32_t full = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                const uint32_t seen = shown.at(x, y);
                if (seen == kPaint) continue;
                ++sent;
                if (seen != full) ++wrong;
            }
        EXPECT_EQ(wrong, 0u) << "pixels unlike the whole picture";
        EXPECT_LE(sent, put) << "pixels shown other than those put";
        const qk::RectT<int> r = windowRect(c.touched);
        EXPECT_NE(shown.at(r.x + r.w / 2, r.y + r.h / 2), kPaint) << "the change was not sent";
        if (HasFailure()) saveLastFrame(tag(c.name));

        // The window system asks for all of it again.
        Display* display = static_cast<Display*>(xDisplay);
        XClearArea(display, Window(viewport->platformHandle), 0, 0, 0, 0, True);
        XSync(display, False);
        EXPECT_EQ(stepUntilAFullRepaintShows(tag(c.name)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, PresentBoxesConcurrent, ::testing::Values(1, 2));

} // namespace
} // namespace e2e
