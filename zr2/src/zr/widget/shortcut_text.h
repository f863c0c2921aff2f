#pragma once

#include "qk/container/small_vector.h"
#include "qk/string/immutable_string.h"

#include <cstdint>

namespace zr {

// A key code in bits 0-31 and the modifiers (Ctrl 1, Shift 2, Alt 4,
// Super 8) in bits 32-35.
using KeyboardShortcut = uint64_t;

inline constexpr KeyboardShortcut makeShortcut(uint32_t key, uint32_t modifiers) {
    return KeyboardShortcut(key) | (KeyboardShortcut(modifiers & 15) << 32);
}

// Appends one chip per modifier and one for the key; nothing for a shortcut
// without a key. compact chooses symbols over words. The modifiers are named
// after the keys that set them: on Linux the Super bit is the Ctrl key and
// comes first ("Ctrl", "Alt", "Shift", then "Super" for the Ctrl bit);
// elsewhere "Ctrl", "Alt", "Shift", "Win" in bit order.
void appendShortcutChips(KeyboardShortcut shortcut, qk::SmallVector<qk::ImmutableString, 6>& chips,
                         bool compact);

// The chips joined: with "+" between them in the long form, with nothing in
// the compact form. Empty for a shortcut without a key.
void formatShortcutString(KeyboardShortcut shortcut, qk::ImmutableString& text, bool compact);

} // namespace zr
