#include "zr/widget/shortcut_text.h"

#include <string>
#include <string_view>

namespace zr {

namespace {

struct Names {
    std::string_view longForm;
    std::string_view compactForm;
};

// Key codes 10..36 with their two forms; an empty form means no chip.
constexpr Names kNamedKeys[] = {
    {"Esc", "\u238B"}, {"Enter", "\u21A9"}, {"Tab", "\u21E5"},  {"Space", "Space"},  {"Backspace", "\u232B"},
    {"Up", "\u2191"},  {"Down", "\u2193"},  {"Left", "\u2190"}, {"Right", "\u2192"}, {"Insert", ""},
    {"Del", "\u2326"}, {"Home", "\u2196"},  {"End", "\u2198"},  {"PgUp", "\u21DE"},  {"PgDn", "\u21DF"},
    {"", ""},          {"+", "+"},          {"-", "-"},         {"[", "["},          {"]", "]"},
    {";", ";"},        {"'", "'"},          {",", ","},         {".", "."},          {"/", "/"},
    {"\\", "\\"},      {"`", "`"},
};

constexpr uint32_t kCtrl = 1, kShift = 2, kAlt = 4, kSuper = 8;

constexpr struct {
    uint32_t bit;
    Names names;
} kModifiers[] = {
#if defined(__APPLE__)
    {kCtrl, {"Ctrl", "\u2303"}},
    {kAlt, {"Alt", "\u2325"}},
    {kShift, {"Shift", "\u21E7"}},
    {kSuper, {"Win", "\u2318"}},
#else
    // The X11 layer reports the Ctrl key as the Super bit (the command key)
    // and the logo key as the Ctrl bit: name the keys the user presses, in
    // the usual Ctrl, Alt, Shift, Super order.
    {kSuper, {"Ctrl", "\u2303"}},
    {kAlt, {"Alt", "\u2325"}},
    {kShift, {"Shift", "\u21E7"}},
    {kCtrl, {"Super", "\u2318"}},
#endif
};

// The key's chip text; empty when the key has none.
std::string keyChip(uint32_t key, bool compact) {
    if (key >= 69 && key <= 94) return std::string(1, char(key - 4));
    if (key >= 59 && key <= 68) return std::string(1, char(key - 11));
    if (key >= 37 && key <= 48) {
        // Built by appending: GCC 12 at -O3 warns falsely on "F" + string.
        std::string name = "F";
        name += std::to_string(key - 36);
        return name;
    }
    if (key >= 10 && key <= 36) {
        const Names& n = kNamedKeys[key - 10];
        return std::string(compact ? n.compactForm : n.longForm);
    }
    return {};
}

} // namespace

void appendShortcutChips(KeyboardShortcut shortcut, qk::SmallVector<qk::ImmutableString, 6>& chips,
                         bool compact) {
    const uint32_t key = uint32_t(shortcut);
    if (key == 0) return;
    const uint32_t modifiers = uint32_t(shortcut >> 32) & 15;
    for (const auto& m : kModifiers)
        if (modifiers & m.bit)
            chips.push_back(qk::ImmutableString(compact ? m.names.compactForm : m.names.longForm));
    const std::string chip = keyChip(key, compact);
    if (!chip.empty()) chips.push_back(qk::ImmutableString(chip));
}

void formatShortcutString(KeyboardShortcut shortcut, qk::ImmutableString& text, bool compact) {
    text = qk::ImmutableString();
    qk::SmallVector<qk::ImmutableString, 6> chips;
    appendShortcutChips(shortcut, chips, compact);
    if (chips.empty()) return;
    std::string joined;
    for (size_t i = 0; i < chips.size(); ++i) {
        if (i > 0 && !compact) joined += '+';
        joined += chips[i].view();
    }
    text = qk::ImmutableString(joined);
}

} // namespace zr
