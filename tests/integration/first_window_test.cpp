#include "glyph_ink.h"
#include "styled_scene.h"
#include "window_app.h"
#include "zr/file/virtual_file_system.h"
#include "zr/graphics/font/font_glyph_baker.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/image/image_writer.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_environment.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>


// A resource text and a style sheet become a window on the screen: nested
// box layouts, a grid and a wrapping flex container, laid out, styled and
// drawn through the GL renderer into a real X window, read back from the
// server.

namespace e2e {
namespace {

using FirstWindowConcurrent = StyledWindow;

TEST_F(FirstWindowConcurrent, BoxesAreLaidOutWhereTheResourcePutsThem) {
    // 10 of spacing and 200 for the inner column. Rectangles are inside the
    // borders.
    const qk::RectT<int> top = windowRect("top");
    EXPECT_EQ(top, (qk::RectT<int>{(kWidth - 338) / 2, 0, 338, 100}));
    EXPECT_EQ(windowRect("panel"), (qk::RectT<int>{top.x + 4, 4, 120, 92}));
    EXPECT_EQ(windowRect("inner"), (qk::RectT<int>{top.x + 138, 0, 200, 100}));
    EXPECT_EQ(windowRect("gradient"), (qk::RectT<int>{top.x + 138, 0, 200, 50}));
    // Its 6 pixel transparent border lies outside the framed box's rectangle.
    EXPECT_EQ(windowRect("framed"), (qk::RectT<int>{top.x + 144, 56, 188, 50}));
    // Below it, after the root's default spacing, the grid's 2 x 2 tracks.
    const qk::RectT<int> grid = windowRect("grid");
    EXPECT_EQ(grid.h, 80);
    EXPECT_GT(grid.y, 100);
    EXPECT_EQ(windowRect("cellA"), (qk::RectT<int>{grid.x, grid.y, 60, 40}));
    EXPECT_EQ(windowRect("cellB"), (qk::RectT<int>{grid.x + 60, grid.y, 60, 40}));
    EXPECT_EQ(windowRect("cellC"), (qk::RectT<int>{grid.x, grid.y + 40, 60, 40}));
    // Two chips fill a line of 400 pixels, the third wraps onto the second
    // line; the two lines share the container's 100 pixels.
    const qk::RectT<int> flex = windowRect("flex");
    EXPECT_EQ(windowRect("chip1"), (qk::RectT<int>{flex.x, flex.y, 150, 30}));
    EXPECT_EQ(windowRect("chip2"), (qk::RectT<int>{flex.x + 150, flex.y, 150, 30}));
    EXPECT_EQ(windowRect("chip3"), (qk::RectT<int>{flex.x, flex.y + 50, 150, 30}));
}

TEST_F(FirstWindowConcurrent, BackgroundsAndGradientStopsShowOnScreen) {
    struct Point {
        const char* name;
        int x, y;
        uint32_t colour;
        int tolerance;
    };
    const qk::RectT<int> gradient = windowRect("gradient");
    const qk::RectT<int> panel = windowRect("panel");
    const Point points[] = {
        {"panel fill", panel.x + 60, 50, 0x3060C0, 2},
        {"panel rounded corner, outside the curve", panel.x - 4, 0, 0x202020, 2},
        {"gradient start stop", gradient.x + 1, gradient.y + 25, 0xFF0000, 12},
        {"gradient end stop", gradient.x + gradient.w - 2, gradient.y + 25, 0x0000FF, 12},
        {"gradient middle", gradient.x + gradient.w / 2, gradient.y + 25, 0x800080, 12},
        {"root background below the flex lines", 399, 299, 0x202020, 2},
    };
    for (const Point& p : points)
        EXPECT_TRUE(nearColour(shot.at(p.x, p.y), p.colour, p.tolerance))
            << p.name << " at " << p.x << "," << p.y << ": " << std::hex << shot.at(p.x, p.y);
    EXPECT_TRUE(nearColour(centreOf("cellA"), 0x00A000)) << std::hex << centreOf("cellA");
    EXPECT_TRUE(nearColour(centreOf("cellB"), 0xA000A0)) << std::hex << centreOf("cellB");
    EXPECT_TRUE(nearColour(centreOf("chip3"), 0xC0C000)) << std::hex << centreOf("chip3");
}

TEST_F(FirstWindowConcurrent, BordersWithRadiiAndShadowsDrawAroundTheLaidOutBox) {
    // Borders are laid out outside the widget's rectangle, so they are
    // painted there too: the fill reaches the rectangle's corner, the
    // border ring lies around it and the rounded outer corner leaves the
    // root's colour.
    const qk::RectT<int> panel = windowRect("panel");
    const uint32_t leftEdge = shot.at(panel.x - 2, panel.y + 40), topEdge = shot.at(panel.x + 60, panel.y - 2);
    EXPECT_TRUE(nearColour(leftEdge, 0xFF8000)) << std::hex << leftEdge;
    EXPECT_TRUE(nearColour(topEdge, 0xFF8000)) << std::hex << topEdge;
    EXPECT_TRUE(nearColour(shot.at(panel.x + 2, panel.y + 40), 0x3060C0)) << std::hex << shot.at(panel.x + 2, panel.y + 40);
    EXPECT_TRUE(nearColour(shot.at(panel.x - 4, panel.y - 4), 0x202020, 2));
    // The shadow falls 4 pixels lower, darker than the root below the box.
    const uint32_t belowPanel = shot.at(panel.x + 60, panel.y + panel.h + 5);
    EXPECT_LT(belowPanel & 0xFF, 0x1Cu) << std::hex << belowPanel;
}

// The scene as an application shows it: the frame image ships with its
// resources (here the in-memory file system) and a sheet names it by url;
// the style image loader, fonts and the atlas the renderer shares for small
// images are what the process start-up sets up.
class ApplicationWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        savedEnvironment = zr::css::styleEnvironment();
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        installApplicationServices();
        open(kWidth, kHeight, kResource, kSheet);
        if (HasFatalFailure()) return;
        fonts.useAtlasOf(vgContext);
        // The scene's own rule draws no image; the application's sheet,
        // added once the atlas is there, names the shipped one.
        auto* sheet = new zr::css::StyleSheet();
        ASSERT_TRUE(zr::css::CSSParser::parse(".framed { border-image: url(/images/frame.png) 6 }", *sheet,
                                              &styles, nullptr, nullptr, false, nullptr));
        styles.addProvider(sheet, zr::css::kPriorityUser, true);
        settle();
        shot = capture();
        ASSERT_EQ(shot.width, kWidth);
    }
    void TearDown() override {
        WindowApp::TearDown();
        fonts.stop();
        zr::css::setStyleEnvironment(savedEnvironment);
    }
    void installApplicationServices() {
        zr::VirtualFileSystem& files = zr::VirtualFileSystem::instance();
        if (files.memoryFileSystem() == nullptr) files.initialize();
        static const std::vector<char> png = whitePng();
        files.addMemoryFile("/images/frame.png", reinterpret_cast<const uint8_t*>(png.data()), png.size());
        zr::css::StyleEnvironment hooks = savedEnvironment;
        zr::installStyleImageHooks(hooks);
        zr::css::setStyleEnvironment(hooks);
        fonts.start();
    }
    static std::vector<char> whitePng() {
        const std::vector<unsigned char> pixels(18 * 18 * 4, 0xFF);
        std::vector<char> out;
        EXPECT_TRUE(zr::encodePng(pixels.data(), 18, 18, out, zr::PngSpeed::Fast));
        return out;
    }

    Screenshot shot;
    zr::css::StyleEnvironment savedEnvironment;
    ApplicationFonts fonts;
};

TEST_F(ApplicationWindowConcurrent, BorderImageAndBeforeGlyphAreDrawn) {
    const qk::RectT<int> framed = windowRect("framed");
    EXPECT_TRUE(nearColour(shot.at(framed.x + framed.w / 2, framed.y - 3), 0xFFFFFF, 8))
        << std::hex << shot.at(framed.x + framed.w / 2, framed.y - 3);

    // The ::before glyph is the icon family's heart, white on the box's
    // green; only the content box is read, so the white border image around
    // it cannot stand in for the glyph.
    const std::string iconFile = fontFileOf("FontAwesome");
    ASSERT_FALSE(iconFile.empty()) << "the FontAwesome family is missing (scripts/setup.sh installs it)";
    const InkMask expected = freeTypeInk(iconFile, 0xF004, 30);
    ASSERT_GT(expected.count(), 100) << "FontAwesome has no heart at U+F004";
    const InkMask drawn = inkWithin(framed.w, framed.h, [&](int x, int y) {
        const uint32_t red = shot.at(framed.x + x, framed.y + y) >> 16;
        return red != 0xFF'FF && red >= 0x88;
    });
    ASSERT_GT(drawn.count(), 0) << "nothing light in the content box";
    EXPECT_NEAR(drawn.width, expected.width, 2);
    EXPECT_NEAR(drawn.height, expected.height, 2);
    // Bounds may round a pixel apart; the shape must still be the same.
    const int differing = differingPixels(drawn, expected);
    EXPECT_LT(differing, expected.count() / 8) << "of " << expected.count() << " inked pixels";
}

TEST_F(FirstWindowConcurrent, PassingRunLeavesAPictureToLookAt) {
    if (HasFailure()) return;
    EXPECT_FALSE(saveLastFrame("first-window.png").empty());
}

} // namespace
} // namespace e2e
