/*
 * Turns X key codes into keys and characters by two routes: a fixed table tells where a key sits,
 * and an xkbcommon keymap tells what it means on the current layout group. compile() and
 * loadFromServer() build a keymap and pass it to replaceKeymap(), while translate() and
 * keyLayoutChar() work on a reference of their own, so that a replacement on another thread does
 * not free the keymap they are reading. Until a keymap is loaded, translate() still gives the
 * place of the key and the modifiers.
 */
#include "detached/linux/key_translator.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>

namespace detached {

namespace {

// X key codes are the kernel's codes moved up by 8.
constexpr uint32_t kEvdevOffset = 8;
// Bits of the X core state field. Mod1 to Mod5 take bits 3 to 7, so Mod4 is 0x40.
constexpr uint32_t kShiftBit = 1 << 0;
constexpr uint32_t kLockBit = 1 << 1;
constexpr uint32_t kControlBit = 1 << 2;
constexpr uint32_t kMod1Bit = 1 << 3;  // Alt
constexpr uint32_t kMod4Bit = 1 << 6;  // Super

// A row is read both ways, by code in physicalOf() and by key in keycodeOf(). Both stop at the
// first match, so a second row with the same code or key would be ignored.
struct PhysicalKey {
    uint32_t evdevCode;
    Key key;
};

// Keys named by their place on a US keyboard, whatever the layout prints there.
constexpr PhysicalKey kPhysicalKeys[] = {
    {KEY_1, Key::Key1}, {KEY_2, Key::Key2}, {KEY_3, Key::Key3}, {KEY_4, Key::Key4}, {KEY_5, Key::Key5},
    {KEY_6, Key::Key6}, {KEY_7, Key::Key7}, {KEY_8, Key::Key8}, {KEY_9, Key::Key9}, {KEY_0, Key::Key0},
    {KEY_MINUS, Key::Minus}, {KEY_EQUAL, Key::Plus},
    {KEY_Q, Key::KeyQ}, {KEY_W, Key::KeyW}, {KEY_E, Key::KeyE}, {KEY_R, Key::KeyR}, {KEY_T, Key::KeyT},
    {KEY_Y, Key::KeyY}, {KEY_U, Key::KeyU}, {KEY_I, Key::KeyI}, {KEY_O, Key::KeyO}, {KEY_P, Key::KeyP},
    {KEY_LEFTBRACE, Key::LeftBracket}, {KEY_RIGHTBRACE, Key::RightBracket},
    {KEY_A, Key::KeyA}, {KEY_S, Key::KeyS}, {KEY_D, Key::KeyD}, {KEY_F, Key::KeyF}, {KEY_G, Key::KeyG},
    {KEY_H, Key::KeyH}, {KEY_J, Key::KeyJ}, {KEY_K, Key::KeyK}, {KEY_L, Key::KeyL},
    {KEY_SEMICOLON, Key::Semicolon}, {KEY_APOSTROPHE, Key::Quote}, {KEY_GRAVE, Key::Tilde},
    {KEY_BACKSLASH, Key::Backslash},
    {KEY_Z, Key::KeyZ}, {KEY_X, Key::KeyX}, {KEY_C, Key::KeyC}, {KEY_V, Key::KeyV}, {KEY_B, Key::KeyB},
    {KEY_N, Key::KeyN}, {KEY_M, Key::KeyM}, {KEY_COMMA, Key::Comma}, {KEY_DOT, Key::Period},
    {KEY_SLASH, Key::Slash},
};

// Read only from symbol to key, so several symbols may share one key. Symbols below 128 do not
// belong here: keyOfSym() answers those from the character table.
struct SymKey {
    xkb_keysym_t sym;
    Key key;
};

// Keys without a printable character. Forward delete and Insert, the
// keypad's too, are keys of their own.
constexpr SymKey kSymKeys[] = {
    {XKB_KEY_Return, Key::Return}, {XKB_KEY_KP_Enter, Key::Return}, {XKB_KEY_Tab, Key::Tab},
    {XKB_KEY_ISO_Left_Tab, Key::Tab}, {XKB_KEY_Escape, Key::Esc}, {XKB_KEY_BackSpace, Key::Backspace},
    {XKB_KEY_Delete, Key::Delete}, {XKB_KEY_KP_Delete, Key::Delete}, {XKB_KEY_Insert, Key::Insert},
    {XKB_KEY_KP_Insert, Key::Insert},
    {XKB_KEY_Up, Key::Up}, {XKB_KEY_Down, Key::Down}, {XKB_KEY_Left, Key::Left}, {XKB_KEY_Right, Key::Right},
    {XKB_KEY_Home, Key::Home}, {XKB_KEY_End, Key::End}, {XKB_KEY_Prior, Key::PageUp},
    {XKB_KEY_Next, Key::PageDown}, {XKB_KEY_Print, Key::Print},
    {XKB_KEY_F1, Key::F1}, {XKB_KEY_F2, Key::F2}, {XKB_KEY_F3, Key::F3}, {XKB_KEY_F4, Key::F4},
    {XKB_KEY_F5, Key::F5}, {XKB_KEY_F6, Key::F6}, {XKB_KEY_F7, Key::F7}, {XKB_KEY_F8, Key::F8},
    {XKB_KEY_F9, Key::F9}, {XKB_KEY_F10, Key::F10}, {XKB_KEY_F11, Key::F11}, {XKB_KEY_F12, Key::F12},
    {XKB_KEY_Shift_L, Key::LeftShift}, {XKB_KEY_Shift_R, Key::RightShift},
    // Ctrl is the command key on Linux, which the framework knows as Super:
    // the Ctrl and Super keys trade names, as their modifier bits do.
    {XKB_KEY_Control_L, Key::LeftSuper}, {XKB_KEY_Control_R, Key::RightSuper},
    {XKB_KEY_Alt_L, Key::LeftAlt}, {XKB_KEY_Alt_R, Key::RightAlt}, {XKB_KEY_Meta_L, Key::LeftAlt},
    {XKB_KEY_Meta_R, Key::RightAlt}, {XKB_KEY_ISO_Level3_Shift, Key::RightAlt},
    {XKB_KEY_Super_L, Key::LeftCtrl}, {XKB_KEY_Super_R, Key::RightCtrl},
};

// Printable ASCII to keys; both characters of a US key give the same key.
constexpr std::array<Key, 128> makeCharacterKeys() {
    // Value-initialised entries are Key::None, the enumerator with value 0, so characters not
    // filled in below have no key.
    std::array<Key, 128> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[c] = Key(int(Key::Key0) + c - '0');
    for (int c = 'a'; c <= 'z'; ++c) {
        table[c] = Key(int(Key::KeyA) + c - 'a');
        table[c - 'a' + 'A'] = table[c];
    }
    table[' '] = Key::Space;
    const struct {
        char a, b;
        Key key;
    } pairs[] = {{'\'', '"', Key::Quote},      {'+', '=', Key::Plus},          {',', '<', Key::Comma},
                 {'-', '_', Key::Minus},       {'.', '>', Key::Period},        {'/', '?', Key::Slash},
                 {';', ':', Key::Semicolon},   {'[', '{', Key::LeftBracket},   {']', '}', Key::RightBracket},
                 {'\\', '|', Key::Backslash},  {'`', '~', Key::Tilde}};
    for (const auto& p : pairs) {
        table[int(p.a)] = p.key;
        table[int(p.b)] = p.key;
    }
    return table;
}

constexpr std::array<Key, 128> kCharacterKeys = makeCharacterKeys();

// Keysyms of printable ASCII equal their character codes, which lets them index the table
// directly. NoSymbol is 0 and so gives None as well.
Key keyOfSym(xkb_keysym_t sym) {
    if (sym < 128)
        return kCharacterKeys[sym];
    for (const SymKey& entry : kSymKeys)
        if (entry.sym == sym)
            return entry.key;
    return Key::None;
}

Key physicalOf(uint32_t keycode) {
    for (const PhysicalKey& entry : kPhysicalKeys)
        if (entry.evdevCode + kEvdevOffset == keycode)
            return entry.key;
    return Key::None;
}

// Characters of the private use area stand for function keys, not text.
uint32_t textCharacter(uint32_t codePoint) {
    return codePoint >= 0xE000 && codePoint <= 0xF8FF ? 0 : codePoint;
}

// Makes an empty name the same as a missing one, since xkbcommon does not treat the two alike for
// every field.
const char* orNull(const char* text) {
    return text && *text ? text : nullptr;
}

// The key's one symbol without modifiers in a group, NoSymbol for none.
xkb_keysym_t plainSymOf(xkb_keymap* keymap, uint32_t keycode, uint32_t group) {
    // The symbols belong to the keymap, so the caller must hold its reference during the call. A
    // key with several symbols on this level counts as having none.
    const xkb_keysym_t* syms = nullptr;
    int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, group, 0, &syms);
    return count == 1 ? syms[0] : xkb_keysym_t(XKB_KEY_NoSymbol);
}

uint32_t unshiftedOf(xkb_keymap* keymap, uint32_t keycode, uint32_t group) {
    const xkb_keysym_t plain = plainSymOf(keymap, keycode, group);
    return plain != XKB_KEY_NoSymbol ? textCharacter(xkb_keysym_to_utf32(plain)) : 0;
}

// The caller's group comes first, so a Latin layout that moves letters is followed. For "us,ru" in
// group 1, key code 54 gives a Cyrillic symbol that neither table holds; the loop then finds 'c'
// (0x63) in group 0 and returns KeyC.
Key keyOf(xkb_keymap* keymap, uint32_t keycode, uint32_t group) {
    if (Key key = keyOfSym(plainSymOf(keymap, keycode, group)); key != Key::None)
        return key;
    // A group without a Latin character there (Cyrillic, say) takes the
    // first group's that has one, as GTK matches its shortcuts: Ctrl+C
    // copies in the Russian group of "us,ru".
    const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap, keycode);
    for (xkb_layout_index_t g = 0; g < groups; ++g)
        if (const xkb_keysym_t sym = plainSymOf(keymap, keycode, g); sym < 128 && keyOfSym(sym) != Key::None)
            return keyOfSym(sym);
    return Key::None;
}

} // namespace

// The context may come back null; compile() and loadFromServer() then return false and no keymap
// is ever set.
KeyTranslator::KeyTranslator() : context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

KeyTranslator::~KeyTranslator() {
    replaceKeymap(nullptr);
    xkb_context_unref(context);
}

bool KeyTranslator::compile(const char* rules, const char* model, const char* layout, const char* variant,
                            const char* options) {
    if (!context)
        return false;
    xkb_rule_names names{orNull(rules), orNull(model), orNull(layout), orNull(variant), orNull(options)};
    xkb_keymap* compiled = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!compiled)
        return false;
    // Only a keymap that was built gets here, which is what keeps the previous one in place after
    // a failure. The reference passes to replaceKeymap().
    replaceKeymap(compiled);
    return true;
}

bool KeyTranslator::loadFromServer(xcb_connection_t* connection, int32_t deviceId, uint32_t& group) {
    if (!context)
        return false;
    xkb_keymap* loaded = xkb_x11_keymap_new_from_device(context, connection, deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!loaded)
        return false;
    // When no state can be made, group keeps the caller's value although the keymap is still
    // replaced and the result is true.
    if (xkb_state* state = xkb_x11_state_new_from_device(loaded, connection, deviceId)) {
        group = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_unref(state);
    }
    replaceKeymap(loaded);
    return true;
}

// Takes over the caller's reference to the replacement, which may be null. The old keymap is
// released after the lock is dropped, so readers do not wait while it is freed; one still in use
// lives on until its reader's unref.
void KeyTranslator::replaceKeymap(xkb_keymap* replacement) {
    xkb_keymap* old = nullptr;
    {
        std::lock_guard lock(keymapMutex);
        old = keymap;
        keymap = replacement;
    }
    xkb_keymap_unref(old);
}

xkb_keymap* KeyTranslator::takeKeymap() const {
    std::lock_guard lock(keymapMutex);
    // The reference must be taken under the lock: otherwise replaceKeymap() could drop the last
    // one between reading the pointer and counting it.
    return keymap ? xkb_keymap_ref(keymap) : nullptr;
}

bool KeyTranslator::isValid() const {
    std::lock_guard lock(keymapMutex);
    return keymap != nullptr;
}

// Ctrl+Shift arrives as 0x05 and leaves as 0xF0, both Shift bits and both Super bits. Other state
// bits, such as Mod2 and the layout group, are left out.
Modifier KeyTranslator::translateModifiers(uint32_t coreState) {
    Modifier modifiers = 0;
    if (coreState & kShiftBit)
        modifiers |= kModShift;
    if (coreState & kControlBit)
        modifiers |= kModSuper;
    if (coreState & kMod1Bit)
        modifiers |= kModAlt;
    if (coreState & kMod4Bit)
        modifiers |= kModCtrl;
    if (coreState & kLockBit)
        modifiers |= kModCapsLock;
    return modifiers;
}

// 0 can stand for "none" because the offset puts every real result at 8 or above: KeyQ is evdev
// code 16, so key code 24.
uint32_t KeyTranslator::keycodeOf(Key physicalKey) {
    for (const PhysicalKey& entry : kPhysicalKeys)
        if (entry.key == physicalKey)
            return entry.evdevCode + kEvdevOffset;
    return 0;
}

TranslatedKey KeyTranslator::translate(uint32_t keycode, uint32_t coreState) const {
    TranslatedKey out;
    out.modifiers = translateModifiers(coreState);
    out.physicalKey = physicalOf(keycode);
    xkb_keymap* current = takeKeymap();
    if (!current)
        return out;
    // A state of 0x2000 is group 1; the mask keeps the result within 0 to 3.
    const uint32_t group = (coreState >> 13) & 3;
    out.key = keyOf(current, keycode, group);
    out.unshiftedCharacter = unshiftedOf(current, keycode, group);
    // A new state for each call keeps nothing between key events, so concurrent calls share only
    // the keymap.
    if (xkb_state* state = xkb_state_new(current)) {
        // The low eight bits are the modifiers; the mask drops the mouse button and group bits
        // above them. All go in as held down, Caps Lock too, since only the combined set matters
        // for the lookup. The group goes in separately, as the locked layout.
        xkb_state_update_mask(state, coreState & 0xFF, 0, 0, 0, 0, group);
        // xkbcommon applies Control here, so Ctrl+C on a US layout gives 3, while
        // unshiftedCharacter stays 'c'.
        out.character = textCharacter(xkb_state_key_get_utf32(state, keycode));
        // Under Num Lock the keypad's Delete and Insert type digits. With
        // Shift they stay the keys, as GTK reads Shift+KP_Delete (a cut)
        // where the keymap gives the digit's level, and type nothing.
        const xkb_keysym_t plain = plainSymOf(current, keycode, group);
        // keyOf() has already named the key from its plain symbol. If Num Lock makes the symbol
        // differ from that one, the key is taken back to None and only the typed character
        // remains; if the symbols agree, Delete or Insert stands.
        if (plain == XKB_KEY_KP_Delete || plain == XKB_KEY_KP_Insert) {
            if (coreState & kShiftBit)
                out.character = 0;
            else if (xkb_state_key_get_one_sym(state, keycode) != plain)
                out.key = Key::None;
        }
        xkb_state_unref(state);
    }
    xkb_keymap_unref(current);
    return out;
}

uint32_t KeyTranslator::keyLayoutChar(Key physicalKey, uint32_t group) const {
    const uint32_t keycode = keycodeOf(physicalKey);
    // No reference is taken for a key without a key code, so the early return has nothing to
    // release. On a French layout KeyQ gives 'a'.
    xkb_keymap* current = keycode ? takeKeymap() : nullptr;
    if (!current)
        return 0;
    const uint32_t character = unshiftedOf(current, keycode, group);
    xkb_keymap_unref(current);
    return character;
}

} // namespace detached
