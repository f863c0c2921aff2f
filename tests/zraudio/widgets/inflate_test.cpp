/*
 * Loads widgets from short resource texts and checks which properties their keys set. Tabs give
 * the nesting: a widget's keys are one level in, and the keys of a group one level further. Each
 * load replaces the previous widget, so a pointer from an earlier load must not be used again.
 */
#include "inflate_fixture.h"
#include "zraudio/widgets/register.h"
#include "zraudio/widgets/zr_dot_matrix.h"
#include "zraudio/widgets/zr_framebuffer_view.h"
#include "zraudio/widgets/zr_led.h"
#include "zraudio/widgets/zr_needle_meter.h"
#include "zraudio/widgets/zr_sprite_button.h"
#include "zraudio/widgets/zr_time_display.h"
#include "zr/resource/inflate/widgets_reader.h"

#include <gtest/gtest.h>

// The widgets' resource keys, read from resource text.

namespace zr {
namespace {

class WidgetKeys : public test::InflateFixture {
protected:
    void SetUp() override {
        InflateFixture::SetUp();
        // The class names in the texts have to be registered before anything is loaded.
        registerAudioWidgets();
    }
    // Returns null unless the text gave exactly one child of type T, so callers assert the pointer
    // before using it.
    template <class T> T* load(const char* text) {
        root->deleteAllChildren();
        EXPECT_TRUE(reader.loadStringData(root, text));
        return root->getChildCount() == 1 ? typedCast<T>(root->getChild(0)) : nullptr;
    }
    WidgetsReader reader;
};

TEST_F(WidgetKeys, NeedleMeterGroups) {
    auto* m = load<ZRNeedleMeter>("ZRNeedleMeter\n\trange\n\t\tmin -20\n\t\tmax -20\n\tballistics\n\t\trise-ms 0\n"
                                  "\t\tfall-ms 200\n\tsweep\n\t\tstart-deg -50\n\treversed true\n\tminor-ticks 3\n"
                                  "\tlabel VU\n");
    ASSERT_NE(m, nullptr);
    NeedleMeter& n = m->meter();
    EXPECT_EQ(n.rangeMin(), -20.0f);
    EXPECT_EQ(n.rangeMax(), -19.0f) << "an empty range is one unit wide";
    // A rise time of 0 is raised to 1 ms.
    EXPECT_EQ(n.riseMs(), 1.0f);
    EXPECT_EQ(n.fallMs(), 200.0f);
    EXPECT_EQ(n.sweepStart(), -50.0f);
    // The text sets just the start of the sweep; the end keeps its default.
    EXPECT_EQ(n.sweepEnd(), 38.0f);
    EXPECT_TRUE(n.reversed);
    EXPECT_EQ(n.minorTicks, 3);
    EXPECT_EQ(n.label.view(), "VU");
    EXPECT_TRUE(n.unit.empty());

    m = load<ZRNeedleMeter>("ZRNeedleMeter\n\tmin 5\n");
    ASSERT_NE(m, nullptr);
    // The stray key does not make the load fail; it is skipped and the minimum keeps its default
    // of 0.
    EXPECT_EQ(m->meter().rangeMin(), 0.0f) << "sub-keys only inside their group";
}

TEST_F(WidgetKeys, TimeFormatKeywords) {
    const struct {
        const char* text;
        // The keyword sms and a missing key both give MSms, while ms is a format of its own.
        TimeFormat format;
    } cases[] = {{"ZRTimeDisplay\n\ttime-format HMS\n", TimeFormat::HMS},
                 {"ZRTimeDisplay\n\ttime-format sms\n", TimeFormat::MSms},
                 {"ZRTimeDisplay\n\ttime-format ms\n", TimeFormat::ms},
                 {"ZRTimeDisplay\n", TimeFormat::MSms}};
    for (const auto& c : cases) {
        auto* d = load<ZRTimeDisplay>(c.text);
        ASSERT_NE(d, nullptr) << c.text;
        EXPECT_EQ(d->getFormat(), c.format) << c.text;
    }
}

TEST_F(WidgetKeys, SamplingKeysAndReflectedProperties) {
    auto* dots = load<ZRDotMatrix>("ZRDotMatrix\n\tfilter-nearest false\n\tinteger-scale true\n");
    ASSERT_NE(dots, nullptr);
    EXPECT_FALSE(dots->filterNearest());
    EXPECT_TRUE(dots->integerScale());
    auto* view = load<ZRFramebufferView>("ZRFramebufferView\n\tinteger-scale true\n");
    ASSERT_NE(view, nullptr);
    // The text does not set this key, so nearest filtering is the view's default.
    EXPECT_TRUE(view->filterNearest());
    EXPECT_TRUE(view->integerScale());
    auto* led = load<ZRLed>("ZRLed\n\tlit-threshold 0.25\n\tglow-gain 4\n\tvalue 0.5\n");
    ASSERT_NE(led, nullptr);
    EXPECT_FLOAT_EQ(led->litThreshold(), 0.25f);
    EXPECT_FLOAT_EQ(led->glowGain(), 4.0f);
    // The value key arrives as the LED's brightness, unchanged by the threshold and the gain set
    // beside it.
    EXPECT_DOUBLE_EQ(led->getBrightness(), 0.5);
    auto* sprite = load<ZRSpriteButton>("ZRSpriteButton\n\ttoggle true\n");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->toggle());
}

} // namespace
} // namespace zr
