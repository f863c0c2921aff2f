#include "zraudio/widgets/meter_scale.h"
#include "zraudio/widgets/zr_meter_scale.h"

#include <gtest/gtest.h>

// Where the meter scale puts its labels, without a font (widths 0).

namespace zr {
namespace {

TEST(MeterScaleLayout, DecibelToPositionOfTheDefaultMapping) {
    MeterScale s;
    s.setFullSteps({-60, -48, -36, -24, -12, 0});
    const struct {
        float dB, position;
    } cases[] = {{-60, 0}, {-48, 0.2f}, {-30, 0.5f}, {0, 1}, {-72, -0.2f}, {6, 1.1f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(s.defaultStepToPosition(c.dB), c.position) << c.dB;
    s.setFullSteps({-6});
    EXPECT_EQ(s.defaultStepToPosition(-6), 0.0f) << "one step: first equals last";
    s.setFullSteps({});
    EXPECT_EQ(s.defaultStepToPosition(-6), 0.0f);
}

TEST(MeterScaleLayout, LabelsOfTheDefaultAndTheWidgetsTexts) {
    EXPECT_EQ(MeterScale::defaultSampleToText(-60).view(), "-60.00");
    const struct {
        float step;
        const char* text;
    } cases[] = {{0, "0"}, {-0.5f, "0"}, {-12, "-12"}, {-12.9f, "-12"}, {6, "6"}};
    for (const auto& c : cases)
        EXPECT_EQ(ZRMeterScale::stepText(c.step).view(), c.text) << c.step;
}

TEST(MeterScaleLayout, WithoutAFontTheSpanIsTheWholeWidth) {
    MeterScale s;
    std::vector<float> seen;
    s.onWidthChanged = [&](float w) { seen.push_back(w); };
    s.setBounds(10, 0, 300, 20);
    s.setFullSteps({-60, 0});
    s.updateLabels();
    s.updateMargins();
    EXPECT_EQ(s.getLeftTextMargin(), 0.0f);
    EXPECT_EQ(s.getEffectiveWidth(), 300.0f);
    ASSERT_EQ(s.getLabels().size(), 2u);
    EXPECT_EQ(s.getLabels()[0].view(), "-60.00");

    s.setBounds(20, 5, 300, 40); // only x, y and height
    EXPECT_FALSE(s.isLayoutDirty());
    s.setBounds(20, 5, 250, 40);
    EXPECT_TRUE(s.isLayoutDirty());
    s.updateMargins();
    s.setFullSteps({-60, -30, 0}); // the same span again: no second report
    s.updateLabels();
    s.updateMargins();
    EXPECT_EQ(seen, (std::vector<float>{300.0f, 250.0f}));

    s.setFullSteps({});
    s.updateLabels();
    s.updateMargins();
    EXPECT_EQ(s.getEffectiveWidth(), 250.0f) << "no steps keep the old span";
}

} // namespace
} // namespace zr
