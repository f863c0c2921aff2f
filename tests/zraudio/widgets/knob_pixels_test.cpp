/*
 * Renders a knob whose background is a film strip of solid colours and reads pixels back to see
 * which frame its value picked. The style sheet supplies a picture id for the knob's class, and
 * giveStrip stores generated pixels under that id. The order matters: add the knob, attach the
 * strip, set the value, invalidate, render, then remove the knob before the next case.
 */
#include "widget_render_fixture.h"
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_environment.h"
#include "zraudio/widgets/zr_knob.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

// The knob's film-strip frame for a value, drawn by the GL renderer from a
// strip texture whose frames are solid colours.

namespace zr::test {
namespace {

constexpr int kFrame = 20;
// giveStrip indexes this by frame, so columns * rows must not exceed four.
const qk::Color kFrameColours[] = {qk::Color(0xFF, 0, 0), qk::Color(0, 0xFF, 0), qk::Color(0, 0, 0xFF),
                                   qk::Color(0xFF, 0xFF, 0)};

class KnobPixels : public WidgetRenderFixture {
protected:
    // Background pictures are looked up through the style image hooks.
    void SetUp() override {
        // The untouched copy is taken first because the hooks go into a second one. TearDown puts
        // it back after the base fixture has finished, so the hooks cover that fixture's whole
        // life.
        saved = css::styleEnvironment();
        css::StyleEnvironment env = saved;
        installStyleImageHooks(env);
        css::setStyleEnvironment(env);
        WidgetRenderFixture::SetUp();
    }
    void TearDown() override {
        WidgetRenderFixture::TearDown();
        css::setStyleEnvironment(saved);
    }
    // A strip of frames laid out down the columns, frame i in colour i.
    void giveStrip(ZRWidget* w, int columns, int rows) {
        // A failed assertion here leaves this helper but not the calling test, so the test has to
        // check the fragment itself afterwards.
        const css::ComputedStyle* style = w->cssStyleForState(WidgetState::None);
        ASSERT_NE(style, nullptr);
        ASSERT_NE(style->backgroundImage, 0u);
        const int width = columns * kFrame, height = rows * kFrame;
        std::vector<unsigned char> rgba(size_t(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Frames run down a column before moving right: with two rows, the pixel at x 25,
                // y 5 belongs to frame 1 * 2 + 0 = 2.
                const qk::Color c = kFrameColours[(x / kFrame) * rows + y / kFrame];
                unsigned char* p = &rgba[(size_t(y) * width + x) * 4];
                p[0] = c.r(), p[1] = c.g(), p[2] = c.b(), p[3] = 0xFF;
            }
        const BitmapLoadTarget ownTexture = 2 | kKeepUncompressed;
        ASSERT_NE(styleFragments(styles).createNewFragment(style->backgroundImage, {width, height}, size_t(width) * 4,
                                                           rgba.data(), ownTexture),
                  nullptr);
    }

    css::StyleEnvironment saved;
};

TEST_F(KnobPixels, ShowsTheStripFrameOfItsValue) {
    struct Case {
        const char* name;
        int columns, rows, frames;
        double value;
        int colour;
    };
    // A frame count of 0 leaves it to be worked out from the picture: 20 x 60 pixels in one column
    // make three square frames.
    const Case cases[] = {
        {"three down, minimum", 1, 3, 0, 0.0, 0},
        {"three down, middle", 1, 3, 0, 0.5, 1},
        {"three down, just under the middle rounds down", 1, 3, 0, 0.24, 0},
        {"three down, maximum", 1, 3, 0, 1.0, 2},
        {"two columns of two, second column", 2, 2, 4, 0.7, 2},
        {"two columns of two, last", 2, 2, 4, 1.0, 3},
        {"two columns of two, one third", 2, 2, 4, 1.0 / 3, 1},
    };
    // A picture name per case, so that each gets its own strip.
    std::string sheet;
    for (size_t i = 0; i < std::size(cases); ++i)
        sheet += ".strip" + std::to_string(i) + " { background-image: url(\"/nowhere/knob" + std::to_string(i) +
                 ".png\") }\n";
    useSheet(sheet.c_str());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string cls = "strip" + std::to_string(i);
        auto* knob = add<ZRKnob>({40, 40, kFrame, kFrame}, cls.c_str());
        knob->setStripColumns(c.columns);
        knob->setStripFrames(c.frames);
        render();
        giveStrip(knob, c.columns, c.rows);
        knob->setValueDouble(c.value);
        knob->invalidate(); // as when a loaded picture arrives
        ASSERT_NE(knob->getCSSBackgroundFragment(), nullptr);
        render();
        // The middle and two points near opposite corners show that a single frame fills the knob.
        for (const qk::Vec2T<int> at : {qk::Vec2T<int>{50, 50}, {41, 41}, {58, 58}})
            EXPECT_TRUE(near(at.x, at.y, kFrameColours[c.colour], 8)) << "at " << at.x << ", " << at.y;
        EXPECT_TRUE(near(38, 50, qk::Color(0xFF000000u))) << "nothing outside the knob";
        root->removeChild(knob);
        delete knob;
        // Leaving the loop rather than the test still lets the strips be cleared below.
        if (HasFailure()) break;
    }
    styleFragments(styles).clear();
}

} // namespace
} // namespace zr::test
