/*
 * Checks that an LED and a sprite button size themselves to one frame of their background strip.
 * The style has to be settled first, because the strip is registered under the image id found in
 * the computed style. No picture is loaded: a bare size is put in the image's place, and
 * updateSizeFromStrip() is then called by hand.
 */
#include "styled_frame_fixture.h"
#include "zraudio/widgets/zr_led.h"
#include "zraudio/widgets/zr_sprite_button.h"
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_environment.h"

#include <gtest/gtest.h>

// Widgets drawn from a CSS background strip take the size of one frame.

namespace zr::test {
namespace {

class StripSizing : public ImageStyledFrameFixture {
protected:
    // Places a strip of that size where the widget's background image is.
    void giveStrip(ZRWidget* w, qk::Vec2T<int> size) {
        // Needs a resolved style, so this works only after settle(); the assertions stop the
        // helper if the style or its image id is absent.
        const css::ComputedStyle* style = w->cssStyleForState(WidgetState::None);
        ASSERT_NE(style, nullptr);
        ASSERT_NE(style->backgroundImage, 0u);
        // The image handle is deliberately invalid, as the size of the strip is all these tests
        // read.
        ASSERT_NE(styleFragments(styles).adoptShared(style->backgroundImage, 0, kInvalidImageHandle, size), nullptr);
    }

    template <class W> W* addWith(const char* cls) {
        auto* w = new W();
        // A starting size of 40 by 20 matches neither expected frame, 20 by 20 or 40 by 40.
        w->setRect(0, 0, 40, 20);
        root->addChildRelative(w, WidgetZRel::Before, nullptr);
        // An empty class name leaves the widget without a background image, which is the plain
        // case below.
        if (*cls != 0) w->setCSSClassString(qk::ImmutableString(cls));
        return w;
    }
};

TEST_F(StripSizing, OneFrameOfTheStrip) {
    useSheet(".led { background-image: url(\"/nowhere/led.png\") }"
             " .sprite { background-image: url(\"/nowhere/sprite.png\") }");
    auto* led = addWith<ZRLed>("led");
    auto* plain = addWith<ZRLed>("");
    auto* sprite = addWith<ZRSpriteButton>("sprite");
    settle();
    EXPECT_EQ(led->getLayoutParams(), nullptr) << "no picture yet";
    // Neither height divides evenly, so the checks also cover rounding down: 61 / 3 gives 20 and
    // 81 / 2 gives 40.
    giveStrip(led, {20, 61});
    giveStrip(sprite, {40, 81});
    led->updateSizeFromStrip();
    sprite->updateSizeFromStrip();
    plain->updateSizeFromStrip();
    ASSERT_NE(led->getLayoutParams(), nullptr);
    EXPECT_EQ(led->getLayoutParams()->getWidth(), 20);
    EXPECT_EQ(led->getLayoutParams()->getHeight(), 20) << "three frames, 61 / 3";
    EXPECT_TRUE(led->getPaintNoBackground()) << "the strip is not painted whole";
    ASSERT_NE(sprite->getLayoutParams(), nullptr);
    EXPECT_EQ(sprite->getLayoutParams()->getWidth(), 40);
    EXPECT_EQ(sprite->getLayoutParams()->getHeight(), 40) << "two frames, 81 / 2";
    // With no strip there is nothing to measure, so the widget keeps its missing layout parameters
    // and its normal background.
    EXPECT_EQ(plain->getLayoutParams(), nullptr);
    EXPECT_FALSE(plain->getPaintNoBackground());
}

} // namespace
} // namespace zr::test
