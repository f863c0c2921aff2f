#pragma once

#include <cstdint>
#include <mutex>

#include "detached/linux/keys.h"

struct xkb_context;
struct xkb_keymap;
struct xcb_connection_t;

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
// keymap: the X server's own, read from it, or in tests one compiled from
// rule names. The main thread replaces the keymap; translate() and
// keyLayoutChar() may run on any thread meanwhile.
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
    // The keymap the server holds for the XKB keyboard device, and the
    // layout group it is in. False when it cannot be read; the previous
    // keymap then stays and group is left alone.
    bool loadFromServer(xcb_connection_t* connection, int32_t deviceId, uint32_t& group);
    bool isValid() const;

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
    void replaceKeymap(xkb_keymap* replacement);
    // A reference of the keymap in use, or null; the caller unrefs it.
    xkb_keymap* takeKeymap() const;

    xkb_context* context = nullptr;
    mutable std::mutex keymapMutex;  // guards keymap
    xkb_keymap* keymap = nullptr;
};

} // namespace detached
