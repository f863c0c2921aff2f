/*
 * Checks how a hex colour field formats its colour and how typed text becomes a colour again.
 * Setting text alone commits nothing: Enter, a commit call or the loss of focus does that, and a
 * successful commit rewrites the text in the field's own format. Text that cannot be read survives
 * Enter but is replaced by the current colour once the field is left. The tests compare colour,
 * text and recorded changes, since each can go wrong without the others.
 */
#include "number_edit_fixture.h"
#include "zr/controls/value/value_widget_registrations.h"
#include "zr/controls/value/zr_hex_color_edit_field.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Strings = std::vector<std::string>;

class HexColorField : public NumberEditFixture {
protected:
    bool enter(ZRWidget* w) {
        WidgetEvent e(EventType::KeyDown);
        e.key = Key::Enter;
        return w->invokeEvent(e);
    }
};

TEST_F(HexColorField, FormatsFollowTheOptions) {
    auto* f = makeEdit<ZRHexColorEditField>();
    EXPECT_EQ(textOf(f), "#000000FF");
    // Alpha is written last, so 0x40 ends the text. Hiding it below drops the final two digits,
    // and the case option affects letters alone.
    f->setColor(qk::Color(0xFF, 0x80, 0x00, 0x40));
    EXPECT_EQ(textOf(f), "#FF800040");
    f->setUppercase(false);
    EXPECT_EQ(textOf(f), "#ff800040");
    f->setShowAlpha(false);
    EXPECT_EQ(textOf(f), "#ff8000");
    f->setUppercase(true);
    EXPECT_EQ(textOf(f), "#FF8000");
    EXPECT_TRUE(changes.empty()) << "code changes send nothing";
}

TEST_F(HexColorField, TypedTextsCommitToColours) {
    // For texts that do not parse, the expected colour is the starting one and rewritten is null,
    // since it is never compared.
    struct Case {
        const char* text;
        bool showAlpha;
        bool parses;
        qk::Color color;
        const char* rewritten;
    };
    const qk::Color start(1, 2, 3, 255);
    // Short forms double each digit, so #f80 reads as FF 88 00 and #FF00 as FF FF 00 with alpha
    // 00. With alpha hidden, a typed alpha is dropped and 255 stays. The two rows with plus signs
    // and 0x have six characters after the hash, a valid length, so they show that every character
    // must be a hex digit.
    const Case cases[] = {
        {"#f80", true, true, {0xFF, 0x88, 0x00, 0xFF}, "#FF8800FF"},
        {"#FF000080", false, true, {0xFF, 0, 0, 0xFF}, "#FF0000"},
        {"#FF00", true, true, {0xFF, 0xFF, 0, 0}, "#FFFF0000"},
        {"#FF00", false, true, {0xFF, 0xFF, 0, 0xFF}, "#FFFF00"},
        {"#12345678", true, true, {0x12, 0x34, 0x56, 0x78}, "#12345678"},
        {"#aBcDeF", true, true, {0xAB, 0xCD, 0xEF, 0xFF}, "#ABCDEFFF"},
        {"FF0000", true, false, start, nullptr},
        {"#FF0000 ", true, false, start, nullptr},
        {" #FF0000", true, false, start, nullptr},
        {"#FF000", true, false, start, nullptr},
        {"#GG0000", true, false, start, nullptr},
        {"#", true, false, start, nullptr},
        {"", true, false, start, nullptr},
        {"#+1+2+3", true, false, start, nullptr},
        {"#0x1234", true, false, start, nullptr},
    };
    for (const Case& c : cases) {
        auto* f = makeEdit<ZRHexColorEditField>();
        f->setShowAlpha(c.showAlpha);
        f->setColor(start);
        changes.clear();
        f->setText(qk::ImmutableString(c.text));
        // Enter counts as handled even when the text is rejected.
        EXPECT_TRUE(enter(f));
        EXPECT_EQ(f->getColor().value, c.color.value) << c.text;
        if (c.parses) {
            EXPECT_EQ(textOf(f), c.rewritten) << c.text;
            EXPECT_EQ(changes, (Strings{"final"})) << c.text;
        } else {
            EXPECT_EQ(textOf(f), c.text) << "Enter leaves invalid text as typed";
            EXPECT_TRUE(changes.empty()) << c.text;
            // Stands for leaving the field: unlike Enter, it discards the unreadable text and
            // writes the colour back.
            f->commitText(true);
            EXPECT_EQ(textOf(f), c.showAlpha ? "#010203FF" : "#010203") << "leaving restores the colour";
        }
        f->die();
    }
}

TEST_F(HexColorField, SameColourOnlyNormalisesAndCloseDiscards) {
    auto* f = makeEdit<ZRHexColorEditField>();
    f->setColor(qk::Color(0x11, 0x22, 0x33, 0xFF));
    // #123 expands to #112233 with alpha FF, the colour already held, so the text is normalised
    // but no change is reported.
    f->setText(qk::ImmutableString("#123"));
    enter(f);
    EXPECT_EQ(textOf(f), "#112233FF");
    EXPECT_TRUE(changes.empty());
    f->setText(qk::ImmutableString("#4"));
    f->setColor(qk::Color(0x11, 0x22, 0x33, 0xFF));
    EXPECT_EQ(textOf(f), "#4") << "the current colour does not touch a half-typed text";
    WidgetEvent close(EventType::Shortcut);
    close.value = int32_t(ZRHexColorEditField::kCloseCommand);
    // Closing throws away the half-typed text and shows the unchanged colour again.
    EXPECT_TRUE(f->invokeEvent(close));
    EXPECT_EQ(textOf(f), "#112233FF");
}

TEST_F(HexColorField, FocusLossCommits) {
    auto* f = makeEdit<ZRHexColorEditField>();
    ZRWidget::setFocusedWidget(f, 0x02);
    // Messages are run after each focus change so that the field has gained the focus before the
    // text is set, and has lost it before the result is checked.
    runMessages();
    f->setText(qk::ImmutableString("#00FF00"));
    ZRWidget::setFocusedWidget(field, 0x02);
    runMessages();
    EXPECT_EQ(f->getColor().value, qk::Color(0, 255, 0, 255).value);
    EXPECT_EQ(changes, (Strings{"final"}));
}

TEST_F(HexColorField, ResourceKeywords) {
    // The first field shows that the options apply to a colour from the resource. The second ends
    // at value 0, which differs from the opaque black of a field created without a colour.
    ZRWidget* holder = loadResource("ZRHexColorEditField\n\tuppercase 0\n\tshow-alpha 0\n\tcolor #A0B0C0\nZRHexColorEditField\n\tcolor nope\n", {0, 200, 300, 60});
    ASSERT_NE(holder, nullptr);
    auto* f = typedCast<ZRHexColorEditField>(holder->getFirstChild());
    auto* g = typedCast<ZRHexColorEditField>(holder->getLastChild());
    ASSERT_NE(f, nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(textOf(f), "#a0b0c0");
    EXPECT_EQ(g->getColor().value, 0u) << "an unreadable colour gives transparent black";
}

} // namespace
} // namespace zr::test
