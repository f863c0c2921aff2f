#pragma once

#include <cstdint>

#include "detached/linux/keys.h"

struct xkb_context;
struct xkb_keymap;

namespace detached {

// One key press or release as the app thread receives it.
struct TranslatedKey {
    // What the key stands for on the current layout group, else in the
    // first group with a Latin character there; None for keys outside the
    // vocabulary (a Cyrillic letter on a Russian layout alone).
    Key key = Key::None;
    Key physicalKey = Key::None;  // where the key sits, named after the US layout
    Modifier modifiers = 0;
    uint32_t character = 0;       // the character typed with the held modifiers
    uint32_t unshiftedCharacter = 0;  // the character of the key without modifiers
};

// Turns X key codes into the native key vocabulary through an xkbcommon
// keymap. The keymap is compiled from rule names: the X server's own
// (_XKB_RULES_NAMES on the root window) or, in tests, any given ones.
// Translation reads no mutable state, so any thread may call it once built.
class KeyTranslator {
public:
    KeyTranslator();
    ~KeyTranslator();
    KeyTranslator(const KeyTranslator&) = delete;
    KeyTranslator& operator=(const KeyTranslator&) = delete;

    // Null or empty names take xkbcommon's defaults. False when the keymap
    // does not compile; the previous keymap then stays.
    bool compile(const char* rules, const char* model, const char* layout, const char* variant,
                 const char* options);
    bool isValid() const { return keymap != nullptr; }

    // keycode is the X key code (evdev code + 8); coreState the state field of
    // the X key event (modifier bits and the layout group in bits 13-14).
    TranslatedKey translate(uint32_t keycode, uint32_t coreState) const;

    // The character the key gives without modifiers at its US position on
    // the given layout group; 0 when it has none.
    uint32_t keyLayoutChar(Key physicalKey, uint32_t group) const;

    // X core modifier bits to modifier bits; both bits of a pair are set.
    // Control sets the Super bits and Mod4 (the logo key) the Ctrl bits: on
    // Linux Ctrl is the command key, which the framework reads as Super.
    static Modifier translateModifiers(uint32_t coreState);
    // The X key code of a key at its US position, 0 when it has none.
    static uint32_t keycodeOf(Key physicalKey);

private:
    // The key's one symbol without modifiers in a group, NoSymbol for none.
    uint32_t plainSymOf(uint32_t keycode, uint32_t group) const;
    uint32_t unshiftedOf(uint32_t keycode, uint32_t group) const;
    Key keyOf(uint32_t keycode, uint32_t group) const;

    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
};

} // namespace detached
