/*
 * Checks the text shown for a keyboard shortcut, in a long form with key names and a compact form
 * with symbols. chipsOf and textOf turn the two output-parameter functions into plain strings; the
 * first test runs a table through formatShortcutString, the second checks the order and appending
 * of chips.
 */
#include "zr/widget/shortcut_text.h"

#include <gtest/gtest.h>
#include <string>

namespace zr {
namespace {

// The modifier bits. On Linux the Super bit comes from the Ctrl key and the
// Ctrl bit from the logo key, and the texts name the keys pressed.
constexpr uint32_t kCtrlBit = 1, kShift = 2, kAlt = 4, kSuperBit = 8;

// Brackets keep the chip boundaries visible, so one chip "Ctrl+A" could not pass for two.
std::string chipsOf(KeyboardShortcut s, bool compact) {
    qk::SmallVector<qk::ImmutableString, 6> chips;
    appendShortcutChips(s, chips, compact);
    std::string out;
    for (const auto& c : chips)
        out.append("[").append(c.view()).append("]");
    return out;
}

std::string textOf(KeyboardShortcut s, bool compact) {
    // Starts non-empty, so the rows expecting "" prove that old text is replaced.
    qk::ImmutableString text("stale");
    formatShortcutString(s, text, compact);
    return std::string(text.view());
}

TEST(ShortcutText, LongAndCompactFormsNameTheLinuxKeys) {
    // Key codes run in blocks: 37 to 48 are F1 to F12, 59 to 68 the digits, 69 to 94 the letters,
    // so 87 is 69 + 18, S. Key 0 gives no text even with modifiers, while 25 and 95 show just the
    // modifiers. Insert, 19, has no compact symbol, leaving only the one for Ctrl.
    struct Case {
        uint32_t key, mods;
        const char* longText;
        const char* compactText;
    } cases[] = {
        {87, kSuperBit | kShift, "Ctrl+Shift+S", "\u2303\u21E7S"},
        {17, kCtrlBit | kAlt, "Alt+Super+Left", "\u2325\u2318\u2190"},
        {26, kSuperBit, "Ctrl++", "\u2303+"},
        {19, kSuperBit, "Ctrl+Insert", "\u2303"},
        {0, kSuperBit | kAlt, "", ""},
        {46, 0, "F10", "F10"},
        {45, 0, "F9", "F9"},
        {37, 0, "F1", "F1"},
        {48, kShift, "Shift+F12", "\u21E7F12"},
        {59, kSuperBit, "Ctrl+0", "\u23030"},
        {68, 0, "9", "9"},
        {69, 0, "A", "A"},
        {94, 0, "Z", "Z"},
        {10, 0, "Esc", "\u238B"},
        {11, kSuperBit, "Ctrl+Enter", "\u2303\u21A9"},
        {12, 0, "Tab", "\u21E5"},
        {13, 0, "Space", "Space"},
        {14, 0, "Backspace", "\u232B"},
        {15, 0, "Up", "\u2191"},
        {16, 0, "Down", "\u2193"},
        {18, 0, "Right", "\u2192"},
        {20, 0, "Del", "\u2326"},
        {21, 0, "Home", "\u2196"},
        {22, 0, "End", "\u2198"},
        {23, 0, "PgUp", "\u21DE"},
        {24, 0, "PgDn", "\u21DF"},
        {25, kSuperBit, "Ctrl", "\u2303"},
        {27, 0, "-", "-"},
        {28, 0, "[", "["},
        {29, 0, "]", "]"},
        {30, 0, ";", ";"},
        {31, 0, "'", "'"},
        {32, 0, ",", ","},
        {33, 0, ".", "."},
        {34, 0, "/", "/"},
        {35, 0, "\\", "\\"},
        {36, 0, "`", "`"},
        {95, kAlt, "Alt", "\u2325"},
        {69, kCtrlBit, "Super+A", "\u2318A"},
        {76, kCtrlBit | kSuperBit | kShift, "Ctrl+Shift+Super+H", "\u2303\u21E7\u2318H"},
        {200, 0, "", ""},
    };
    for (const Case& c : cases) {
        const KeyboardShortcut s = makeShortcut(c.key, c.mods);
        EXPECT_EQ(textOf(s, false), c.longText) << "key " << c.key;
        EXPECT_EQ(textOf(s, true), c.compactText) << "key " << c.key;
    }
}

TEST(ShortcutText, ChipsKeepTheModifierOrderAndAppend) {
    // The order of the flags has no effect: chips come out as Ctrl, Alt, Shift, Super, then the
    // key.
    EXPECT_EQ(chipsOf(makeShortcut(17, kSuperBit | kAlt | kShift | kCtrlBit), false),
              "[Ctrl][Alt][Shift][Super][Left]");
    EXPECT_EQ(chipsOf(makeShortcut(0, kSuperBit), false), "");
    qk::SmallVector<qk::ImmutableString, 6> chips;
    chips.push_back(qk::ImmutableString("kept"));
    appendShortcutChips(makeShortcut(69, kSuperBit), chips, true);
    // The chip already there plus two appended, one for the modifier and one for the key.
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0].view(), "kept");
}

} // namespace
} // namespace zr
