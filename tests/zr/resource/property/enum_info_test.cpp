/*
 * Checks how enum values turn into keywords and back, first through the typed EnumInfo calls and
 * then through the run-time interface VirtualEnumInfoI, which trades in long long values. For the
 * enums declared here, both draw on an EnumInfoDef specialisation, a table of entries with flags,
 * value and keyword. The write and read helpers reduce a typed call to a string, or to a value
 * with its found flag. The last case puts such a table behind a PropertyVirtualEnum and follows a
 * value from variant to widget and back.
 */
#include "zr/resource/property/enum_info.h"

#include "test_widget.h"
#include "zr/resource/property/property_virtual_enum.h"
#include "zr/resource/property/render_enum_keywords.h"

#include <gtest/gtest.h>

#include <string>

namespace zr {

// Two tables shaped like the layout and blend enums: a hidden combination
// that is still read, and an entry without keyword.
enum class FitTest { None = 0, Min = 1, Pref = 2, Max = 4, All = 7 };
enum class BlendTest { Off = 0, Alpha = 1, Add = 2 };

template <> struct EnumInfoDef<FitTest> {
    // The single flags are separate bits, so 7 is 1 | 2 | 4 and can be named by "all" or by the
    // three words together.
    static constexpr EnumInfoEntry kInfo[] = {
        {EnumInfoEntry::Hidden, 0, "none"}, {0, 1, "min"}, {0, 2, "pref"}, {0, 4, "max"}, {EnumInfoEntry::Hidden, 7, "all"}};
    static constexpr bool kIsFlags = true;
    static constexpr int kUnderlying = 6;
};
template <> struct EnumInfoDef<BlendTest> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, ""}, {0, 1, "Alpha"}, {0, 2, "Add"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

namespace {

template <class E> std::string write(E value) {
    qk::ImmutableString out;
    EnumInfo<E>::toString(value, out, " ");
    return out.toString();
}

// Found is returned beside the value because the value alone cannot show a miss: a keyword may
// stand for the very value that was passed as fallback.
template <class E> std::pair<long long, bool> read(std::string_view text, E fallback) {
    bool found = false;
    E value = EnumInfo<E>::fromString(text, fallback, found);
    return {(long long)value, found};
}

TEST(ResourceEnumInfo, SingleValues) {
    EXPECT_EQ(read("left", TextAlign::Undefined), (std::pair<long long, bool>(1, true)));
    // Matching respects case, and a miss returns the fallback, here Right with the value 3, and
    // found as false.
    EXPECT_EQ(read("Left", TextAlign::Right), (std::pair<long long, bool>(3, false)));
    EXPECT_EQ(read("", TextAlign::Right), (std::pair<long long, bool>(3, false)));
    EXPECT_EQ(write(TextAlign::Undefined), "undefined"); // hidden entries are written too
    EXPECT_EQ(write(TextAlign(7)), "");
    EXPECT_EQ(write(BlendTest::Off), "");
    // The entry for Off has an empty keyword, yet empty text must not match it. A match would give
    // 0 and true instead of the fallback 2 and false.
    EXPECT_EQ(read("", BlendTest::Add), (std::pair<long long, bool>(2, false)));
    EXPECT_EQ(EnumInfo<Visibility>::getIndexFromKeyword("gone"), 2);
    EXPECT_EQ(EnumInfo<Visibility>::getKeywordFromValue(Visibility::Invisible), "invisible");
    EXPECT_EQ(read("EaseOutInBounce", qk::Easing::Default).first, 43);
}

TEST(ResourceEnumInfo, BlendModesRoundTrip) {
    const char* words[] = {"Alpha", "Add", "Multiply", "Screen", "Copy", "Invert"};
    // The words follow the enum values from 1 upwards, so i = 2 pairs "Multiply" with
    // BlendMode(3). Moving a word or a mode breaks the pairing.
    for (int i = 0; i < 6; ++i) {
        const BlendMode mode = BlendMode(i + 1);
        EXPECT_EQ(write(mode), words[i]);
        EXPECT_EQ(read(words[i], BlendMode::None), (std::pair<long long, bool>(i + 1, true)));
    }
    EXPECT_EQ(write(BlendMode::None), "");
    EXPECT_EQ(read("alpha", BlendMode::Copy), (std::pair<long long, bool>(5, false)));
    EXPECT_EQ(VirtualEnumInfoT<BlendMode>::instance().count(), 7);
}

TEST(ResourceEnumInfo, FlagSets) {
    EXPECT_EQ(read("left top", Gravity::None), (std::pair<long long, bool>(5, true)));
    EXPECT_EQ(read("  top   left ", Gravity::None), (std::pair<long long, bool>(5, true)));
    // A successful read can give 0, so success has to be judged by found and not by a nonzero
    // value.
    EXPECT_EQ(read("none", Gravity::All), (std::pair<long long, bool>(0, true)));
    EXPECT_EQ(read("all", FitTest::None), (std::pair<long long, bool>(7, true)));
    // An unknown word is passed over as long as another one matches. Only when no word matches, as
    // in the next check, does the fallback come back, 16384 for Hovered.
    EXPECT_EQ(read("disabled bogus", WidgetState::Hovered), (std::pair<long long, bool>(1, true)));
    EXPECT_EQ(read("bogus words", WidgetState::Hovered), (std::pair<long long, bool>(16384, false)));

    EXPECT_EQ(write(Gravity(5)), "left top");
    EXPECT_EQ(write(Gravity(15)), "all");
    // 14 is 2 + 4 + 8, which gives right, top and bottom.
    EXPECT_EQ(write(Gravity(14)), "right top bottom");
    EXPECT_EQ(write(Gravity(0)), "");
    // 0x35 is 0x30 plus 4 for top and 1 for left.
    EXPECT_EQ(write(Gravity(0x35)), "left top"); // bits no entry covers are dropped
    // Reading and writing are not mirror images here: "all" is read as 7, but 7 is written as its
    // single flags.
    EXPECT_EQ(write(FitTest::All), "min pref max");
    EXPECT_EQ(write(WidgetState(0x4001)), "disabled hovered");
    qk::ImmutableString joined;
    EnumInfo<Gravity>::toString(Gravity(10), joined, "|");
    EXPECT_EQ(joined.view(), "right|bottom");
}

TEST(ResourceEnumInfo, RunTimeInterface) {
    const VirtualEnumInfoI& gravity = VirtualEnumInfoT<Gravity>::instance();
    EXPECT_EQ(gravity.count(), 9);
    EXPECT_TRUE(gravity.isFlags());
    // Four of the nine entries are visible, but indexes run over hidden ones too: "all" sits at
    // index 7.
    EXPECT_EQ(gravity.getVisibleCount(), 4);
    EXPECT_FALSE(gravity.getShowInEditor(0));
    EXPECT_EQ(gravity.getKeywordFromIndex(7), "all");
    EXPECT_EQ(gravity.getValueFromKeyword("bottom", -1), 8);
    EXPECT_EQ(gravity.getValueFromKeyword("", 5), 5);
    EXPECT_EQ(gravity.getString(9, " ").view(), "left bottom");
    // One known word is enough to keep the default of -1 out of the result.
    EXPECT_EQ(gravity.fromString("right nothing", -1), 2);
    EXPECT_EQ(gravity.getUnderlying(), 6);
    EXPECT_NE(gravity.typeIdentity(), VirtualEnumInfoT<Visibility>::instance().typeIdentity());
    EXPECT_EQ(VirtualEnumInfoT<BlendTest>::instance().getIndexFromKeyword(""), -1);
}

enum class ByteTest : uint8_t { Zero = 0, One = 1, Top = 255 };
enum class SignedByteTest : int8_t { Minus = -1, Zero = 0 };

} // namespace

// An explicit specialisation cannot stand inside the unnamed namespace, so that namespace is
// closed before these two and opened again after them.
template <> struct EnumInfoDef<ByteTest> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "zero"}, {0, 1, "one"}, {0, 255, "top"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 4;
};
template <> struct EnumInfoDef<SignedByteTest> {
    static constexpr EnumInfoEntry kInfo[] = {{0, -1, "minus"}, {0, 0, "zero"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 5;
};

namespace {

// Values are cut to the enum's width on the way in and widened by its
// signedness on the way out.
TEST(ResourceEnumInfo, RunTimeValuesKeepTheEnumsWidth) {
    const VirtualEnumInfoI& byte = VirtualEnumInfoT<ByteTest>::instance();
    EXPECT_EQ(byte.getKeywordFromValue(256), "zero");
    EXPECT_EQ(byte.getIndexFromValue(257), 1);
    // The default is cut as well: 257 is 256 + 1, so a miss returns 1 and not the number passed
    // in.
    EXPECT_EQ(byte.getValueFromKeyword("none", 257), 1);
    EXPECT_EQ(byte.getValueFromKeyword("top", 0), 255) << "zero-extended";
    EXPECT_EQ(byte.fromString("none", 511), 255);
    // -255 + 256 is 1, so a negative number also lands on an entry.
    EXPECT_EQ(byte.getString(-255, " ").view(), "one");
    const VirtualEnumInfoI& signedByte = VirtualEnumInfoT<SignedByteTest>::instance();
    EXPECT_EQ(signedByte.getKeywordFromValue(255), "minus");
    EXPECT_EQ(signedByte.getValueFromIndex(0), -1) << "sign-extended";
    EXPECT_EQ(signedByte.getValueFromKeyword("none", 255), -1);
}

struct Chooser : ZRWidget {
    long long choice = -1;
};

TEST(ResourceEnumInfo, PropertyWithARunTimeTable) {
    // The property sees plain long long values and ZRWidget pointers. The casts hold because the
    // contexts that carry a widget here are built on a Chooser. The final -1 is the empty value,
    // which is also what a new Chooser starts with.
    PropertyVirtualEnum property(
        qk::ImmutableString("param"), VirtualEnumInfoT<Visibility>::instance(),
        [](ZRWidget* w, long long v) { static_cast<Chooser*>(w)->choice = v; },
        [](const ZRWidget* w) { return static_cast<const Chooser*>(w)->choice; }, -1);
    EXPECT_EQ(property.typeLevel(), 4);
    EXPECT_EQ(property.kind, PropertyKind::Enum);
    EXPECT_FALSE(property.directRead);
    Chooser widget;
    PropertyContext ctx(&widget, &property, 0);
    EXPECT_TRUE(property.isValueEmpty(ctx));
    EXPECT_TRUE(property.setFromVariant(ctx, ZRValue(qk::ImmutableString("gone"))));
    EXPECT_EQ(widget.choice, 2);
    EXPECT_EQ(property.getString(ctx, false).view(), "gone");
    EXPECT_FALSE(property.setFromVariant(ctx, ZRValue(qk::ImmutableString("Gone"))));
    ZRValue number;
    number.setInt(7);
    // The table has no entry for 7, so the set is refused and the choice keeps its 2.
    EXPECT_FALSE(property.setFromVariant(ctx, number));
    EXPECT_EQ(widget.choice, 2);
    number.setInt(-1);
    EXPECT_TRUE(property.setFromVariant(ctx, number)); // the empty value is accepted
    EXPECT_TRUE(property.isValueEmpty(ctx));
    number.setInt(1);
    EXPECT_TRUE(property.setFromVariant(ctx, number));
    property.clearValue(ctx);
    EXPECT_EQ(widget.choice, -1);

    // Without a widget there is nothing to read or write.
    PropertyContext raw(static_cast<void*>(&widget), &property, 0);
    widget.choice = 1;
    // With choice at 1, a read that did reach the widget would not pass as false.
    EXPECT_FALSE(property.getValue(raw, false));
    long long buffer = 0;
    EXPECT_TRUE(property.getValueToBuffer(ctx, &buffer, false, false));
    EXPECT_EQ(buffer, 1);
}

} // namespace
} // namespace zr
