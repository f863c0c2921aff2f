/*
 * Tests how a time in seconds becomes text, first through TimeComponents alone and then through
 * the widget. Splitting comes before formatting: the sign and the fields are separated once, and
 * the format picks which of them to print. The widget tests change value and format in turn, since
 * the text has to follow both.
 */
#include "zraudio/widgets/zr_time_display.h"
#include "widget_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

// The nine time formats and when the text is rebuilt.

namespace zr::test {
namespace {

using Format = ZRTimeDisplay::Format;

// The 64 characters are ample for the longest result here, the 16 digits of the largest
// millisecond count.
std::string text(double seconds, Format f) {
    char out[64];
    TimeComponents::split(seconds).format(out, f);
    return out;
}

// 3723.5 s is 1 h 2 min 3.5 s. A format without hours folds them into its first field, hence 62
// minutes, and a format without milliseconds cuts them off instead of rounding. The sign is kept
// even when the whole fields are zero, as in -0.5 s.
TEST(TimeFormats, EveryFormatOfOneTime) {
    const struct {
        double seconds;
        Format format;
        const char* text;
    } cases[] = {
        {3723.5, Format::HM, "01:02"},
        {3723.5, Format::HMS, "01:02:03"},
        {3723.5, Format::HMSms, "01:02:03.500"},
        {3723.5, Format::M, "62"},
        {3723.5, Format::MS, "62:03"},
        {3723.5, Format::MSms, "62:03.500"},
        {3723.5, Format::S, "3723"},
        {3723.5, Format::Sms, "3723.500"},
        {2.25, Format::ms, "2250"},
        {0.005, Format::ms, "005"},
        {0.0, Format::MSms, "00:00.000"},
        {0.0, Format::HM, "00:00"},
        {-61.25, Format::MSms, "-01:01.250"},
        {-0.5, Format::MSms, "-00:00.500"},
        {1.001, Format::MSms, "00:01.000"}, // truncated from just below .001
        {3599.5, Format::HMSms, "00:59:59.500"},
        {3600.0, Format::HMSms, "01:00:00.000"}, // hour rollover
        {86400.0 * 2, Format::HM, "48:00"},
        {-3600.0, Format::HMS, "-01:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(c.seconds, c.format), c.text) << c.seconds << " in format " << int(c.format);
    // A value outside the enumeration yields an empty string, not leftover buffer contents.
    EXPECT_EQ(text(1.0, Format(9)), "");
}

TEST(TimeFormats, TimesThatFitNoFieldShowZeroOrTheLargest) {
    // Neither NaN nor infinity can be split into fields, so both show as zero.
    EXPECT_EQ(text(std::nan(""), Format::HMS), "00:00:00");
    EXPECT_EQ(text(HUGE_VAL, Format::HMS), "00:00:00");
    // Finite times too large for the hours field stop at 2147483647 hours with the other fields at
    // zero. In milliseconds that is 2147483647 x 3600 x 1000, the number on the next line.
    EXPECT_EQ(text(-1e300, Format::HM), "-2147483647:00");
    EXPECT_EQ(text(1e300, Format::ms), "7730941129200000");
}

class TimeDisplayTest : public WidgetFixture {};

TEST_F(TimeDisplayTest, TextFollowsTheValueOnly) {
    ZRTimeDisplay d;
    EXPECT_EQ(d.getText().view(), "00:00.000");
    d.setTime(10.2);
    d.setFormat(Format::HMS);
    EXPECT_EQ(d.getText().view(), "00:00:10");
    // The text looks the same in whole seconds, but the value is stored in full, as the .700 after
    // the next format change shows.
    d.setTime(10.7);
    EXPECT_EQ(d.getText().view(), "00:00:10");
    d.setFormat(Format::MSms);
    EXPECT_EQ(d.getText().view(), "00:10.700");
    d.setTime(0.5);
    // 0.5 and -0.5 have equal fields and differ in sign alone, so comparing fields would miss the
    // change.
    d.setValueDouble(-0.5);
    EXPECT_EQ(d.getText().view(), "-00:00.500") << "a change of sign re-formats";
    // Text set from outside does not stick; the display stays bound to its value.
    d.setText("x");
    EXPECT_EQ(d.getText().view(), "-00:00.500");
    d.setValueDouble(-2.7);
    // The integer value is cut towards zero, while the double keeps its fraction.
    EXPECT_EQ(d.getValue(), -2);
    EXPECT_EQ(d.getValueDouble(), -2.7);
    d.setValue(75);
    EXPECT_EQ(d.getText().view(), "01:15.000");
}

TEST_F(TimeDisplayTest, FormatKeywordsAreExact) {
    bool found = false;
    // The search respects case: an unknown keyword returns the fallback passed in and clears
    // found.
    EXPECT_EQ(EnumInfo<TimeFormat>::fromString("Sms", Format::HM, found), Format::Sms);
    EXPECT_TRUE(found);
    EXPECT_EQ(EnumInfo<TimeFormat>::fromString("sms", Format::HM, found), Format::HM);
    EXPECT_FALSE(found);
}

} // namespace
} // namespace zr::test
