#include "glyph_ink.h"
#include "support/temp_path.h"
#include "window_app.h"
#include "zr/file/virtual_file_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

// The keyword currentcolor wherever a style or a picture expects a colour,
// in a real window: a background, a text shadow, a text decoration's line
// and a picture's fill each take the colour of the text (or, in the
// picture, its color), read back by pixels.

namespace e2e {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x008000, kBlue = 0x0000FF, kMagenta = 0xFF00FF;

const char* const kSheet = "#root { background-color: #ffffff }"
                           "ZRLabel { font-family: \"DejaVu Sans\"; font-size: 32px }"
                           "#filled { color: #ff0000; background: currentColor }"
                           "#plain, #shadowed { color: #008000 }"
                           "#shadowed { text-shadow: 6px 6px currentColor }"
                           "#underlined { color: #0000ff; text-decoration: underline currentColor }";

std::string scene(const std::string& svgPath) {
    auto label = [](const char* id, const char* text) {
        return std::string("ZRLabel\n\tid ") + id + "\n\ttext: \"" + text + "\"\n\tlp\n\t\twidth 200\n\t\theight 50\n";
    };
    return label("filled", "") + label("plain", "Ab") + label("shadowed", "Ab") + label("underlined", "Under") +
           "ZRSVGWidget\n\tid picture\n\tfilepath: \"" + svgPath + "\"\n\tlp\n\t\twidth 40\n\t\theight 40\n";
}

class CurrentColorWindow : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        svgPath = zr::test::tempPath("current_color.svg");
        std::ofstream(svgPath) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\" "
                                  "color=\"#ff00ff\"><rect width=\"40\" height=\"40\" fill=\"currentColor\"/></svg>";
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        if (vfs.getFileSystems().empty()) vfs.initialize();
        fonts.start();
        open(240, 280, scene(svgPath).c_str(), kSheet);
        if (HasFatalFailure()) return;
        fonts.useAtlasOf(vgContext);
        settle();
        shot = capture();
    }
    void TearDown() override {
        if (HasFailure()) saveLastFrame("current_color");
        WindowApp::TearDown();
        fonts.stop();
        std::remove(svgPath.c_str());
    }
    // How many pixels of a widget's box are near the colour.
    int count(const char* id, uint32_t colour, int tolerance = 60) {
        const qk::RectT<int> r = windowRect(id);
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += nearColour(shot.at(x, y), colour, tolerance) ? 1 : 0;
        return n;
    }
    // The longest run of pixels near the colour in any row of the box.
    int longestRow(const char* id, uint32_t colour) {
        const qk::RectT<int> r = windowRect(id);
        int longest = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x, run = 0; x < r.x + r.w; ++x) {
                run = nearColour(shot.at(x, y), colour, 60) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        return longest;
    }
    uint32_t centreOf(const char* id) {
        const qk::RectT<int> r = windowRect(id);
        return shot.at(r.x + r.w / 2, r.y + r.h / 2);
    }

    std::string svgPath;
    ApplicationFonts fonts;
    Screenshot shot;
};

TEST_F(CurrentColorWindow, EveryColourOfTheKeywordIsTheTextsColour) {
    EXPECT_TRUE(nearColour(centreOf("filled"), kRed)) << std::hex << centreOf("filled") << " for background";

    // The shadow doubles the green ink, and none of it is black.
    const int plain = count("plain", kGreen), shadowed = count("shadowed", kGreen);
    ASSERT_GT(plain, 40) << "the text is drawn";
    EXPECT_GT(shadowed, plain * 3 / 2) << "the text-shadow is green as the text";
    EXPECT_EQ(count("shadowed", 0x000000), 0) << "no black shadow";

    // Only the line crosses most of the word in one row.
    const int textWidth = windowRect("underlined").w;
    const int lineRun = longestRow("underlined", kBlue);
    EXPECT_GT(lineRun, 60) << "an underline in the text's colour";
    EXPECT_LT(lineRun, textWidth);

    EXPECT_TRUE(nearColour(centreOf("picture"), kMagenta)) << std::hex << centreOf("picture") << " for the fill";
    EXPECT_TRUE(nearColour(shot.at(2, shot.height - 2), kWhite));
}

} // namespace
} // namespace e2e
