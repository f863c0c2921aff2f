/*
 * Checks how int and float number edits turn typed text and setter calls into a value, a shown
 * text and change events. Most tests build edits with makeEdit, drive them by typeAndCommit or the
 * setters, and compare the value, the text and the changes log kept by the fixture. The log is
 * cleared after the preparing calls wherever the events of the preparation would disturb the
 * count. A value passes through conversion, clamping and the empty value rule before it is shown,
 * and the tests take these one by one and in combination.
 */
#include "number_edit_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace zr::test {
namespace {

using Strings = std::vector<std::string>;

class NumberEditValue : public NumberEditFixture {};

TEST_F(NumberEditValue, TypesAndStartState) {
    auto* i = makeEdit<ZRNumberEditInt>();
    auto* d = makeEdit<ZRNumberEditFloat>({10, 100, 200, 30});
    EXPECT_STREQ(i->className(), "ZRNumberEditInt");
    EXPECT_EQ(i->typeLevel(), 4);
    EXPECT_EQ(i->getSyncType(), ZRValue::Int);
    EXPECT_EQ(d->getSyncType(), ZRValue::Double);
    EXPECT_NE(typedCast<ZRNumberEditT<int>>(static_cast<ZRWidget*>(i)), nullptr);
    // The cast has to tell the int and the double template apart by something other than the class
    // name, since that name spells ValueT and not the real type.
    EXPECT_EQ(typedCast<ZRNumberEditT<double>>(static_cast<ZRWidget*>(i)), nullptr);
    EXPECT_STREQ(ZRNumberEditT<int>::staticClassName(), "ZRNumberEditT<ValueT>");
    EXPECT_EQ(textOf(i), "0");
    EXPECT_TRUE(i->getReadOnly()) << "starts in drag mode";
    EXPECT_TRUE(i->getCSSNode().hasClass(ZRNumberEditInt::kDraggableClass));
    i->setDraggable(false);
    EXPECT_FALSE(i->getReadOnly());
    EXPECT_FALSE(i->getCSSNode().hasClass(ZRNumberEditInt::kDraggableClass));
}

TEST_F(NumberEditValue, TypedTextsBecomeValues) {
    struct Case {
        const char* text;
        std::optional<int> low, high;
        int intValue;
        double doubleValue; // NaN: the double edit keeps its value
    };
    // NaN marks the rows where the double edit must refuse the result. It compares unequal even to
    // itself, so the loop has to look for it with isnan.
    const double keep = std::numeric_limits<double>::quiet_NaN();
    // The int edit evaluates in floating point and then cuts toward zero: 7/2 is 3.5 and gives 3,
    // and -7/2 gives -3, not -4. Results beyond the int range stop at its ends, so 1e12 becomes
    // INT_MAX. In the int edit 0/0 ends at INT_MIN and 1/0 at INT_MAX, while the double edit keeps
    // its old value for both. With crossed bounds 10 and 5 the low one wins.
    const Case cases[] = {
        {"440*2", {}, {}, 880, 880.0},
        {"7/2", {}, {}, 3, 3.5},
        {"-7/2", {}, {}, -3, -3.5},
        {"2^10", {}, {}, 1024, 1024.0},
        {"(1+2)*3", {}, {}, 9, 9.0},
        {"10%4", {}, {}, 2, 2.0},
        {"sqrt(16)", {}, {}, 4, 4.0},
        {"1e12", {}, {}, INT_MAX, 1e12},
        {"0/0", {}, {}, INT_MIN, keep},
        {"1/0", {}, {}, INT_MAX, keep},
        {"50", 0, 10, 10, 10.0},
        {"-50", 0, 10, 0, 0.0},
        {"3", 10, 5, 10, 10.0},
        {"1e12", -5, 5, 5, 5.0},
    };
    for (const Case& c : cases) {
        auto* i = makeEdit<ZRNumberEditInt>();
        auto* d = makeEdit<ZRNumberEditFloat>({10, 100, 200, 30});
        i->setValueT(-1);
        d->setValueT(-1.0);
        i->setClamp({c.low, c.high});
        d->setClamp({c.low ? std::optional<double>(*c.low) : std::nullopt,
                     c.high ? std::optional<double>(*c.high) : std::nullopt});
        // Read after setClamp, because the clamp may already have moved the starting -1, for
        // example to 0 under a low of 0.
        const double dBefore = d->getValueT();
        typeAndCommit(i, c.text);
        typeAndCommit(d, c.text);
        EXPECT_EQ(i->getValueT(), c.intValue) << c.text;
        if (std::isnan(c.doubleValue)) {
            EXPECT_EQ(d->getValueT(), dBefore) << c.text;
        } else {
            EXPECT_DOUBLE_EQ(d->getValueT(), c.doubleValue) << c.text;
        }
        EXPECT_TRUE(std::isfinite(d->getValueT()));
        i->die();
        d->die();
    }
}

TEST_F(NumberEditValue, InvalidTextLeavesTheValue) {
    auto* e = makeEdit<ZRNumberEditInt>();
    e->setValueT(42);
    changes.clear();
    for (const char* text : {"abc", "", "1+", "2**", "(3"}) {
        // The edit rests read-only in drag mode, so typing is switched on by hand before each
        // text.
        e->setReadOnly(false);
        e->setText(qk::ImmutableString(text));
        // A text that does not parse as a whole is refused, even where a part of it could be read,
        // as the 1 in "1+".
        EXPECT_FALSE(e->updateValueFromText()) << text;
        EXPECT_EQ(e->getValueT(), 42) << text;
        e->commitText(true);
        EXPECT_EQ(textOf(e), "42") << "a draggable edit puts the value back after " << text;
    }
    EXPECT_TRUE(changes.empty());
    e->setDraggable(false);
    e->setText(qk::ImmutableString("oops"));
    e->commitText(false);
    EXPECT_EQ(textOf(e), "oops") << "a plain edit keeps what was typed";
    EXPECT_EQ(e->getValueT(), 42);
}

TEST_F(NumberEditValue, ChangesSendOneFinalEventAndEqualValuesNone) {
    auto* e = makeEdit<ZRNumberEditFloat>();
    e->setValueT(2.5);
    e->setValueT(2.5);
    // Of the three calls so far the first alone moves the value, from 0 to 2.5; the second repeats
    // it and 2.5 lies inside 0 to 10.
    e->setClamp({0.0, 10.0});
    EXPECT_EQ(changes, (Strings{"final"})) << "equal value and a clamp that keeps it send nothing";
    e->setClampHigh(1.0);
    EXPECT_EQ(e->getValueT(), 1.0);
    EXPECT_EQ(changes, (Strings{"final", "final"}));
    // The value is already 1 through the clamp above.
    typeAndCommit(e, "1");
    EXPECT_EQ(changes.size(), 2u) << "typing the same value sends nothing";
}

TEST_F(NumberEditValue, NotANumberAndInfinitiesNeverBecomeTheValue) {
    auto* d = makeEdit<ZRNumberEditFloat>();
    auto* i = makeEdit<ZRNumberEditInt>({10, 100, 200, 30});
    d->setValueT(1.0);
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        d->setValueDouble(bad);
        d->setValueT(bad);
        EXPECT_EQ(d->getValueT(), 1.0);
        d->setEmptyValue(bad);
        EXPECT_FALSE(d->getEmptyValue().has_value());
        // A bound that is not finite must not drag the value along: a low of plus infinity leaves
        // 1.0 in place.
        d->setClamp({bad, std::nullopt});
        EXPECT_EQ(d->getValueT(), 1.0);
        // Takes the bound away again, so that the next bad number meets an unclamped edit.
        d->setClamp({});
    }
    i->setValueDouble(std::nan(""));
    // The int edit has held its starting 0 up to here, so 0 is also what it shows if NaN is
    // ignored.
    EXPECT_EQ(i->getValueT(), 0);
    i->setValueDouble(1e20);
    EXPECT_EQ(i->getValueT(), INT_MAX);
    i->setValueDouble(-1e20);
    EXPECT_EQ(i->getValueT(), INT_MIN);
    i->setValueDouble(-2.9);
    // Fractions are cut toward zero, so -2.9 gives -2, and below the int view of -3.7 gives -3.
    EXPECT_EQ(i->getValueT(), -2);
    d->setValueT(-3.7);
    EXPECT_EQ(d->getValue(), -3);
}

TEST_F(NumberEditValue, EmptyValueShowsNoTextAndIsNotClamped) {
    auto* e = makeEdit<ZRNumberEditInt>();
    e->setValueT(5);
    // The empty value 0 lies below this bound on purpose: an ordinary 0 would be lifted to 1, but
    // as the empty value it is accepted and shown as no text.
    e->setClampLow(1);
    e->setEmptyValue(0);
    changes.clear();
    e->setValueT(0);
    EXPECT_TRUE(e->isValueEmpty());
    EXPECT_EQ(e->getValueT(), 0);
    EXPECT_EQ(textOf(e), "");
    EXPECT_EQ(changes, (Strings{"final"}));
    typeAndCommit(e, "0");
    EXPECT_EQ(textOf(e), "");
    EXPECT_EQ(changes.size(), 1u) << "typing the empty value again sends nothing";
    typeAndCommit(e, "");
    EXPECT_EQ(e->getValueT(), 0) << "empty text picks the empty value";
    EXPECT_EQ(textOf(e), "");
    // Without an empty value the stored 0 is an ordinary number again, so the bound lifts it to 1.
    // That is a real change and sends the second event.
    e->setEmptyValue(std::nullopt);
    EXPECT_FALSE(e->isValueEmpty());
    EXPECT_EQ(e->getValueT(), 1) << "the value is clamped once the empty value goes";
    EXPECT_EQ(textOf(e), "1");
    EXPECT_EQ(changes.size(), 2u);
}

// Typed at the keyboard and committed with Enter, the empty value's own
// text leaves the field empty each time, also once the value is no longer
// marked empty; no event goes out for it.
TEST_F(NumberEditValue, TypingTheEmptyValueShowsNoTextEveryTime) {
    auto* i = makeEdit<ZRNumberEditInt>();
    auto* d = makeEdit<ZRNumberEditFloat>({10, 100, 200, 30});
    // The int edit already holds 0, so this marks it empty at once. The float edit gets its 0.5
    // first for the same reason, and one digit makes its text exactly "0.5".
    i->setEmptyValue(0);
    d->setDigits(1);
    d->setValueT(0.5);
    d->setEmptyValue(0.5);
    struct Case {
        ZREditFieldCustom* edit;
        const char* typed;
    };
    const Case cases[] = {{i, "0"}, {d, "0.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ZRWidget::setFocusedWidget(c.edit, 0x02);
        // Lets the work queued by the focus change finish before the log is cleared, so that it
        // cannot add to the events counted for the rounds.
        runMessages();
        changes.clear();
        // Each round is a full cycle: Enter opens typing, the characters arrive one by one, and
        // Enter commits. Repeating it shows that the state left by one commit does not spoil the
        // next.
        for (int round = 0; round < 3; ++round) {
            WidgetEvent enter(EventType::KeyDown);
            enter.key = Key::Enter;
            c.edit->invokeEvent(enter);
            ASSERT_FALSE(c.edit->getReadOnly()) << "Enter starts typing";
            for (const char* ch = c.typed; *ch != 0; ++ch) {
                WidgetEvent typed(EventType::KeyChar);
                typed.character = *ch;
                c.edit->invokeEvent(typed);
            }
            // The text equals the typed characters alone, so nothing from an earlier round is left
            // in the field.
            EXPECT_EQ(textOf(c.edit), c.typed);
            c.edit->invokeEvent(enter);
            EXPECT_TRUE(c.edit->getReadOnly());
            EXPECT_EQ(textOf(c.edit), "") << "round " << round;
        }
        EXPECT_EQ(changes, Strings{});
    }
    EXPECT_EQ(i->getValueT(), 0);
    EXPECT_DOUBLE_EQ(d->getValueT(), 0.5);
}

TEST_F(NumberEditValue, EmptyDisplayWithoutAnEmptyValue) {
    auto* e = makeEdit<ZRNumberEditInt>();
    e->setValueT(7);
    changes.clear();
    // Changes the display but not the number. Going empty counts as a change and sends an event;
    // the repeat two checks below finds the edit empty already and sends none.
    e->setValueAsEmpty();
    EXPECT_EQ(e->getValueT(), 7);
    EXPECT_EQ(textOf(e), "");
    e->setValueAsEmpty();
    EXPECT_EQ(changes, (Strings{"final"}));
    typeAndCommit(e, "7");
    EXPECT_EQ(textOf(e), "7");
    EXPECT_EQ(changes, (Strings{"final", "final"})) << "the same number ends the empty display with an event";
    e->setValueT(3);
    e->setEmptyValue(3);
    EXPECT_TRUE(e->isValueEmpty()) << "an empty value equal to the value empties the edit";
    // Two events come from before, one from setting 3, and one from the empty value that turns
    // this 3 into the empty display.
    EXPECT_EQ(changes.size(), 4u);
}

TEST_F(NumberEditValue, TextFormats) {
    auto* d = makeEdit<ZRNumberEditFloat>();
    auto* i = makeEdit<ZRNumberEditInt>({10, 100, 200, 30});
    d->setDigits(3);
    d->setValueT(0.5);
    EXPECT_EQ(textOf(d), "0.500");
    d->setDigits(-1);
    d->setValueT(1e6);
    // Digits of -1 stand for no fixed number of decimals, so a million appears in the short
    // exponent form.
    EXPECT_EQ(textOf(d), "1e+06");
    d->setDigits(101);
    EXPECT_EQ(d->getDigits(), 100);
    d->setDigits(-5);
    EXPECT_EQ(d->getDigits(), -1);
    i->setValueT(12);
    i->setDigits(3);
    EXPECT_EQ(textOf(i), "12") << "digits do not touch an int";
    struct Case {
        const char* format;
        const char* intText;
        const char* doubleText;
    };
    // A format is used if it holds exactly one conversion that fits the edit's type; a doubled
    // percent sign is plain text and does not count. Otherwise the edit falls back to its normal
    // text, 12 or 1e+06. That covers %s, %n, %*d, %ld and two conversions in a row, which would
    // make printf expect other arguments than the single number passed.
    const Case cases[] = {
        {"%d Hz", "12 Hz", "1e+06"},     {"%.1f dB", "12", "1000000.0 dB"}, {"%05d", "00012", "1e+06"},
        {"%s", "12", "1e+06"},           {"%d%d", "12", "1e+06"},           {"%n", "12", "1e+06"},
        {"100%% %d", "100% 12", "1e+06"}, {"%*d", "12", "1e+06"},           {"%ld", "12", "1e+06"},
        {"%e", "12", "1.000000e+06"},    {"%", "12", "1e+06"},
    };
    for (const Case& c : cases) {
        i->setFormatString(qk::ImmutableString(c.format));
        d->setFormatString(qk::ImmutableString(c.format));
        EXPECT_EQ(textOf(i), c.intText) << c.format;
        EXPECT_EQ(textOf(d), c.doubleText) << c.format;
    }
    d->setFormatString(qk::ImmutableString("%100.50f"));
    // A million takes 7 digits, a point and 50 decimals, 58 characters, which the width pads to
    // 100. The shown text keeps 31 of them.
    EXPECT_EQ(d->getText().size(), 31u) << "long output is cut";
}

// Every hexadecimal format the edit takes, up to its precision of 100,
// shows what the C library writes, cut to the edit's length as any long text
// is; a typed hexadecimal number ends where strtod ends it.
TEST_F(NumberEditValue, HexadecimalFormatsShowAtEveryPrecisionTheEditTakes) {
    auto* d = makeEdit<ZRNumberEditFloat>();
    // The number is negative and has 13 hexadecimal digits after the point, so lower precisions
    // have to round it and higher ones have to add zeros.
    d->setValueT(-0x1.23456789abcdep-3);
    for (int precision = 0; precision <= 100; ++precision) {
        for (const std::string& format :
             {"%." + std::to_string(precision) + "a", "%#30." + std::to_string(precision) + "A s"}) {
            d->setFormatString(qk::ImmutableString(format));
            // snprintf stops at the buffer's size less the closing zero, so the expected text is
            // cut at kMaxTextBytes just as the edit cuts its own.
            char expected[ZRNumberEditFloat::kMaxTextBytes + 1];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            // The format is put together at run time, which the warning switched off around this
            // call would report.
            snprintf(expected, sizeof expected, format.c_str(), d->getValueT());
#pragma GCC diagnostic pop
            EXPECT_EQ(textOf(d), expected) << format;
        }
    }
    d->setFormatString(qk::ImmutableString("%g"));
    typeAndCommit(d, "0x1.8p+1");
    // 0x1.8 is 1.5, and p+1 doubles it to 3.
    EXPECT_EQ(d->getValueT(), 3.0);
    // An exponent allows one sign followed by digits, so strtod stops after 0x1. The rest cannot
    // be parsed, and the edit keeps 3.
    typeAndCommit(d, "0x1p+-5");
    EXPECT_EQ(d->getValueT(), 3.0) << "\"0x1\" and then a name that is none";
    EXPECT_EQ(textOf(d), "3");
}

TEST_F(NumberEditValue, CommittingTheShownTextKeepsAnUnroundedValue) {
    auto* e = makeEdit<ZRNumberEditFloat>();
    e->setDraggable(false);
    e->setDigits(1);
    // The value becomes 1.41421..., but one digit shows it as 1.4. A commit that finds the shown
    // text unchanged must not read 1.4 back, or every focus change would round the stored number.
    e->setText(qk::ImmutableString("2^(1/2)"));
    e->commitText(false);
    EXPECT_EQ(textOf(e), "1.4");
    e->commitText(false);
    EXPECT_DOUBLE_EQ(e->getValueT(), std::sqrt(2.0)) << "a second commit reads the shown text back";
    e->setText(qk::ImmutableString("1.4"));
    e->commitText(false);
    EXPECT_DOUBLE_EQ(e->getValueT(), std::sqrt(2.0)) << "typing the shown text changes nothing";
    // As a number this equals the shown 1.4, but as text it differs, so it counts as new input and
    // replaces the root.
    e->setText(qk::ImmutableString("1.40"));
    e->commitText(false);
    EXPECT_DOUBLE_EQ(e->getValueT(), 1.4);
}

TEST_F(NumberEditValue, FocusLossCommitsAndTabEntersEditing) {
    auto* e = makeEdit<ZRNumberEditInt>();
    auto* other = makeEdit<ZRNumberEditInt>({10, 100, 200, 30});
    ZRWidget::setFocusedWidget(e, 0x2C);
    // The edit switches to typing while the messages run, so this has to come before the check and
    // before the text is set.
    runMessages();
    EXPECT_FALSE(e->getReadOnly()) << "Tab starts editing";
    e->setText(qk::ImmutableString("6*7"));
    ZRWidget::setFocusedWidget(other, 0x2C);
    // The focus change leads to the commit here: 6*7 is evaluated to 42 and the edit goes back to
    // read-only, with one event for the whole step.
    runMessages();
    EXPECT_EQ(e->getValueT(), 42);
    EXPECT_TRUE(e->getReadOnly()) << "back in drag mode";
    EXPECT_EQ(changes, (Strings{"final"}));
}

} // namespace
} // namespace zr::test
