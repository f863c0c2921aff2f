#include "app_process.h"
#include "driver_files.h"
#include "glyph_ink.h"
#include "support/bounded_wait.h"
#include "window_probe.h"
#include "x_server.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

// The guide's example program in its own process on the test's Xvfb: what
// its window shows, read back from the X server, and what the GUI driver
// answers about it.

namespace {

using orvane::e2e::AppProcess;
using orvane::e2e::DriverFiles;
using orvane::e2e::ScratchFolder;
using orvane::e2e::WindowProbe;

constexpr const char* kTitle = "First window";
constexpr const char* kLabelText = "Hello, first window";
constexpr const char* kButtonText = "Press me";
// What window.css asks for.
constexpr uint32_t kBackground = 0x1D2430, kButtonFace = 0x2F6FD0, kTrack = 0x3C4656, kRange = 0xE09A2C,
                   kThumb = 0xF4F1E8;
constexpr int kLabelPx = 18, kButtonPx = 14;
// Half way from the face to the text colour, in the red channel: a pixel at
// least half covered by a glyph.
constexpr uint32_t kLabelInk = (0x1D + 0xF4) / 2, kCaptionInk = (0x2F + 0xFF) / 2;

// Waits (bounded, 20 s) for something the program does in its own time.
bool within20s(const std::function<bool()>& done) {
    return zrtest::within(std::chrono::seconds(20), done);
}

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// The bounds of the pixels near `colour` within `area` of the shot.
Box boundsOf(const WindowProbe::Shot& shot, uint32_t colour, Box area, int tolerance = 6) {
    int left = area.x + area.w, top = area.y + area.h, right = -1, bottom = -1;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (orvane::e2e::nearColour(shot.at(x, y), colour, tolerance)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right < 0 ? Box{} : Box{left, top, right - left + 1, bottom - top + 1};
}

Box unionOf(Box a, Box b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, right - x, bottom - y};
}

Box whole(const WindowProbe::Shot& shot) {
    return {0, 0, shot.width, shot.height};
}

// The pixels of `area` whose red channel is past `threshold` (light text on
// the example's dark or blue faces).
e2e::InkMask lightInk(const WindowProbe::Shot& shot, Box area, uint32_t threshold) {
    return e2e::inkWithin(area.w, area.h, [&](int x, int y) {
        return (shot.at(area.x + x, area.y + y) >> 16 & 0xFF) > threshold;
    });
}

// Drawn text against FreeType's own rendering of the font the example
// ships: the same bounds within two pixels and nearly the same pixels.
// Boxes of a missing font, or another face, differ in both.
void expectTextInShippedFont(const e2e::InkMask& drawn, const std::string& text, int pixelSize) {
    SCOPED_TRACE(text);
    const std::string file = e2e::fontFileOf("DejaVu Sans");
    ASSERT_FALSE(file.empty()) << "DejaVu Sans is missing (scripts/setup.sh installs fonts-dejavu-core)";
    const e2e::InkMask expected = e2e::freeTypeLineInk(file, text, pixelSize, nullptr);
    ASSERT_GT(expected.count(), 0);
    ASSERT_GT(drawn.count(), 0) << "no text drawn";
    EXPECT_NEAR(drawn.width, expected.width, 2);
    EXPECT_NEAR(drawn.height, expected.height, 2);
    EXPECT_LT(e2e::unmatchedPixels(drawn, expected, 1), expected.count() / 10) << "of " << expected.count();
}

// A fontconfig setup that knows no font at all.
std::string writeEmptyFontConfig(const std::string& folder) {
    const std::string path = folder + "/fonts.conf";
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                        << "<fontconfig><cachedir>" << folder << "/fc-cache</cachedir></fontconfig>\n";
    return path;
}

class FirstWindowExample : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning());
        ASSERT_FALSE(scratch.path().empty());
    }

    // A failing test leaves the frame it judged beside its output, as
    // <Suite>.<Test>.failed.png.
    void TearDown() override {
        if (!HasFailure() || shot.width == 0) return;
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        name = name + "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        orvane::e2e::writePng(std::string(FIRST_WINDOW_TEST_OUTPUT "/") + name + ".failed.png", shot);
    }

    // The program with `env` added to the test's environment, once its
    // window shows something in each of its widgets' places: light text on
    // the background above the button, the button's face with its caption
    // and the slider's range. Fails the test otherwise.
    void start(std::vector<std::string> env = {}) {
        // Mesa's software rasteriser would start a thread per core; under
        // the sanitizers the GL driver's allocations would fail the exit.
        env.insert(env.end(), {"LP_NUM_THREADS=2", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
        app = std::make_unique<AppProcess>(std::vector<std::string>{FIRST_WINDOW_PROGRAM}, env,
                                           scratch.path() + "/first_window.log");
        ASSERT_TRUE(app->isRunning());
        const bool drawn = within20s([&] {
            shot = probe.capture(kTitle);
            if (shot.width == 0 || !orvane::e2e::nearColour(shot.at(2, 2), kBackground, 2)) return false;
            button = boundsOf(shot, kButtonFace, whole(shot));
            return !button.empty() && !boundsOf(shot, kRange, whole(shot)).empty() &&
                   lightInk(shot, button, kCaptionInk).count() > 0 &&
                   lightInk(shot, {0, 0, shot.width, button.y}, kLabelInk).count() > 0;
        });
        ASSERT_TRUE(drawn) << "windows: " << probe.describeWindows() << "\nlog: " << app->log();
    }
    ScratchFolder scratch{"first-window"};
    WindowProbe probe;
    std::unique_ptr<AppProcess> app;
    WindowProbe::Shot shot;
    // The button's face in the shot.
    Box button;
};

// The whole window as the resource text and sheet describe it: the label's
// text, the button with its caption, the slider's track, range and thumb
// at the value 30 of 0 to 100. With the machine's fonts and with none at
// all: the text is drawn in the font the program registers either way.
class FirstWindowLook : public FirstWindowExample, public ::testing::WithParamInterface<bool> {};

TEST_P(FirstWindowLook, ShowsLabelButtonAndSliderInItsOwnFont) {
    const bool withoutFonts = GetParam();
    start(withoutFonts ? std::vector<std::string>{"FONTCONFIG_FILE=" + writeEmptyFontConfig(scratch.path())}
                       : std::vector<std::string>{});
    if (HasFatalFailure()) return;

    EXPECT_NEAR(button.w, 140, 1);
    EXPECT_NEAR(button.h, 32, 1);
    EXPECT_NEAR(button.x + button.w / 2, shot.width / 2, 1) << "the button sits in the middle";
    expectTextInShippedFont(lightInk(shot, button, kCaptionInk), kButtonText, kButtonPx);

    // Everything light above the button is the label's text.
    const Box aboveButton{0, 0, shot.width, button.y};
    expectTextInShippedFont(lightInk(shot, aboveButton, kLabelInk), kLabelText, kLabelPx);

    const Box belowButton{0, button.y + button.h, shot.width, shot.height - button.y - button.h};
    const Box track = boundsOf(shot, kTrack, belowButton);
    const Box range = boundsOf(shot, kRange, belowButton);
    const Box thumb = boundsOf(shot, kThumb, belowButton);
    ASSERT_FALSE(track.empty() || range.empty() || thumb.empty());
    const Box slider = unionOf(unionOf(track, range), thumb);
    EXPECT_NEAR(slider.w, 300, 1);
    EXPECT_NEAR(slider.h, 20, 1);
    EXPECT_EQ(range.x, slider.x) << "the range starts at the low end";
    EXPECT_EQ(range.h, slider.h) << "the range fills the track's height";
    EXPECT_NEAR(thumb.w, 16, 1);
    EXPECT_NEAR(thumb.h, 20, 1);
    // 30 % of the travel (300 less the thumb's 16) from the left end.
    EXPECT_NEAR(thumb.x - slider.x, 85, 1);
    // Up to the thumb, and under its rounded corners.
    EXPECT_GE(range.x + range.w, thumb.x);
    EXPECT_LE(range.x + range.w, thumb.x + thumb.w / 2);

    EXPECT_EQ(app->log().find("dummy font"), std::string::npos) << app->log();
    EXPECT_EQ(app->stop(), 0) << "SIGTERM ends it with 0\n" << app->log();
}

INSTANTIATE_TEST_SUITE_P(Fonts, FirstWindowLook, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "NoFontsOnTheMachine" : "MachineFonts";
                         });

TEST_F(FirstWindowExample, ClosingTheWindowEndsTheProgram) {
    start();
    if (HasFatalFailure()) return;
    probe.requestClose(kTitle);
    EXPECT_EQ(app->waitExit(20), 0) << app->log();
}

// Without an EGL vendor library (a machine with no OpenGL driver) the
// program says why and fails, so a script or a launcher can tell.
TEST_F(FirstWindowExample, WithoutOpenGLItSaysWhyAndExitsWithAFailure) {
    AppProcess noRenderer({FIRST_WINDOW_PROGRAM}, {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl.json"},
                          scratch.path() + "/first_window.log");
    ASSERT_TRUE(noRenderer.waitForOutput("no OpenGL renderer", 20)) << noRenderer.log();
    EXPECT_EQ(noRenderer.waitExit(20), 1) << noRenderer.log();
    EXPECT_NE(noRenderer.log().find("no OpenGL renderer: no EGL display for the platform"), std::string::npos)
        << noRenderer.log();
}

// The program says which display it could not open a window on, so a user
// sees at once whether DISPLAY pointed at the wrong server or at none.
TEST_F(FirstWindowExample, WithoutItsDisplayItNamesTheDisplayAndExitsWithAFailure) {
    struct Case {
        const char* name;
        std::string env;
        const char* said;
    } cases[] = {
        {"a display that does not exist", "DISPLAY=:4711", "cannot open a window on the X display :4711\n"},
        {"no DISPLAY", "DISPLAY", "cannot open a window on the X display (DISPLAY is not set)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppProcess program({FIRST_WINDOW_PROGRAM}, {c.env}, scratch.path() + "/no-display.log");
        EXPECT_EQ(program.waitExit(20), 1) << program.log();
        EXPECT_NE(program.log().find(c.said), std::string::npos) << program.log();
    }
}

// At a UI scale of 2 (the user's Xft.dpi 192) the window's size in the
// framework's units opens twice as large in pixels, and what it holds
// fits as at scale 1: the label's text whole, the button and the slider
// twice their size inside the window.
TEST(FirstWindowAtScaleTwo, TheWindowIsTwiceAsLargeAndItsTextIsWhole) {
    detached::test::XServer server("1600x1000x24");
    ASSERT_TRUE(server.isRunning()) << "Xvfb did not start";
    ScratchFolder scratch{"first-window-x2"};
    WindowProbe probe(server.display());
    ASSERT_TRUE(probe.isOpen());
    probe.setXftDpi(192);
    std::vector<std::string> env{std::string("DISPLAY=") + server.display()};
    // On a server of its own, Mesa's software driver, unloaded as the
    // program ends, leaves two small blocks that LeakSanitizer can only
    // report from an unknown module; the program's own leaks are checked
    // by the tests on the shared server.
    if (const char* asan = std::getenv("ASAN_OPTIONS"); asan != nullptr)
        env.push_back(std::string("ASAN_OPTIONS=") + asan + ":detect_leaks=0");
    AppProcess app({FIRST_WINDOW_PROGRAM}, env, scratch.path() + "/first_window.log");
    WindowProbe::Shot shot;
    Box button;
    const bool drawn = within20s([&] {
        shot = probe.capture(kTitle);
        if (shot.width == 0) return false;
        button = boundsOf(shot, kButtonFace, whole(shot));
        return !button.empty() && lightInk(shot, button, kCaptionInk).count() > 0 &&
               lightInk(shot, {0, 0, shot.width, button.y}, kLabelInk).count() > 0 &&
               !boundsOf(shot, kThumb, whole(shot)).empty();
    });
    if (!drawn || ::testing::Test::HasFailure())
        orvane::e2e::writePng(std::string(FIRST_WINDOW_TEST_OUTPUT "/FirstWindowAtScaleTwo.failed.png"), shot);
    ASSERT_TRUE(drawn) << "windows: " << probe.describeWindows() << "\nlog: " << app.log();

    int width = 0, height = 0;
    probe.windowSize(kTitle, width, height);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 340);
    EXPECT_NEAR(button.w, 280, 2);
    EXPECT_NEAR(button.h, 64, 2);
    expectTextInShippedFont(lightInk(shot, {0, 0, shot.width, button.y}, kLabelInk), kLabelText, 2 * kLabelPx);
    // The caption whole: as wide and tall as FreeType sets it.
    const e2e::InkMask caption = lightInk(shot, button, kCaptionInk);
    const e2e::InkMask setCaption =
        e2e::freeTypeLineInk(e2e::fontFileOf("DejaVu Sans"), kButtonText, 2 * kButtonPx, nullptr);
    EXPECT_NEAR(caption.width, setCaption.width, 2);
    EXPECT_NEAR(caption.height, setCaption.height, 2);
    const Box belowButton{0, button.y + button.h, shot.width, shot.height - button.y - button.h};
    const Box slider = unionOf(unionOf(boundsOf(shot, kTrack, belowButton), boundsOf(shot, kRange, belowButton)),
                               boundsOf(shot, kThumb, belowButton));
    EXPECT_NEAR(slider.w, 600, 2);
    EXPECT_NEAR(slider.h, 40, 2);
    EXPECT_LT(slider.y + slider.h, shot.height) << "the slider lies inside the window";
    if (::testing::Test::HasFailure())
        orvane::e2e::writePng(std::string(FIRST_WINDOW_TEST_OUTPUT "/FirstWindowAtScaleTwo.failed.png"), shot);
    EXPECT_EQ(app.stop(), 0) << app.log();
}

// "rect=x,y,w,h" of an answer.
Box rectOf(const std::string& answer) {
    Box box;
    const size_t at = answer.find("rect=");
    if (at == std::string::npos ||
        std::sscanf(answer.c_str() + at, "rect=%d,%d,%d,%d", &box.x, &box.y, &box.w, &box.h) != 4)
        return {};
    return box;
}

TEST_F(FirstWindowExample, AnswersTheGuiDriverAndCountsPressesOfItsButton) {
    DriverFiles driver(scratch.path());
    start(driver.env());
    if (HasFatalFailure()) return;

    const std::string tree = driver.send("QUERY_TREE");
    ASSERT_EQ(tree.rfind("OK", 0), 0u) << tree;
    EXPECT_NE(tree.find("ZRLabel"), std::string::npos) << tree;
    EXPECT_NE(tree.find("text=\"Hello, first window\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("ZRButton"), std::string::npos) << tree;
    EXPECT_NE(tree.find("ZRSlider"), std::string::npos) << tree;

    // A real click through XTest, then one the driver injects.
    const Box rect = rectOf(driver.send("QUERY_RECT press"));
    ASSERT_FALSE(rect.empty());
    probe.click(shot.x + rect.x + rect.w / 2, shot.y + rect.y + rect.h / 2);
    EXPECT_TRUE(within20s([&] {
        return driver.send("QUERY_TEXT greeting") == "OK text=\"Pressed 1 time\"\n";
    })) << driver.send("QUERY_TEXT greeting");
    driver.send("MOUSE_CLICK " + std::to_string(rect.x + rect.w / 2) + " " +
                std::to_string(rect.y + rect.h / 2));
    EXPECT_TRUE(within20s([&] {
        return driver.send("QUERY_TEXT greeting") == "OK text=\"Pressed 2 times\"\n";
    })) << driver.send("QUERY_TEXT greeting");

    EXPECT_EQ(driver.send("QUIT"), "OK\n");
    EXPECT_EQ(app->waitExit(20), 0) << app->log();
}

} // namespace
