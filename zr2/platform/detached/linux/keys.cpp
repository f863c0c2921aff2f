/*
 * Gives keys their names and ASCII characters. Both functions do arithmetic on the enum's values,
 * so they depend on its order and on the digits and letters each being an unbroken run.
 */
#include "detached/linux/keys.h"

namespace detached {

namespace {

// Must follow the order of Key, as getName() indexes it by value. Too many names fail to compile,
// but too few would leave null pointers at the end, and swapped ones go unnoticed.
constexpr const char* kKeyNames[kKeyCount] = {
    "None",
    "Esc", "Return", "Tab", "Space", "Backspace",
    "Up", "Down", "Left", "Right",
    "Insert", "Delete", "Home", "End", "PageUp", "PageDown", "Print",
    "Plus", "Minus", "LeftBracket", "RightBracket", "Semicolon", "Quote", "Comma", "Period", "Slash",
    "Backslash", "Tilde",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "NumPad0", "NumPad1", "NumPad2", "NumPad3", "NumPad4", "NumPad5", "NumPad6", "NumPad7", "NumPad8",
    "NumPad9",
    "Key0", "Key1", "Key2", "Key3", "Key4", "Key5", "Key6", "Key7", "Key8", "Key9",
    "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI", "KeyJ", "KeyK", "KeyL", "KeyM",
    "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR", "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ",
    "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt", "LeftShift", "RightShift", "LeftSuper", "RightSuper",
    "GamepadA", "GamepadB", "GamepadX", "GamepadY", "GamepadThumbL", "GamepadThumbR",
    "GamepadShoulderL", "GamepadShoulderR", "GamepadUp", "GamepadDown", "GamepadLeft", "GamepadRight",
    "GamepadBack", "GamepadStart", "GamepadGuide",
};

bool inRange(Key key, Key first, Key last) {
    return key >= first && key <= last;
}

int offset(Key key, Key first) {
    return static_cast<int>(key) - static_cast<int>(first);
}

} // namespace

const char* getName(Key key) {
    // A Key can hold any int32_t, so both ends are checked; Key::Count itself gives "".
    int index = static_cast<int>(key);
    return index >= 0 && index < kKeyCount ? kKeyNames[index] : "";
}

// Shift changes letters only: KeyC with 0x10 is 'A' + 2, 'C', while Key1 stays '1'. Caps Lock
// (0x100) does not fit the eight-bit parameter and has no effect.
char keyToAscii(Key key, uint8_t modifiers) {
    switch (key) {
    case Key::Esc: return 27;
    case Key::Return: return 10;
    case Key::Tab: return 9;
    case Key::Space: return 32;
    case Key::Backspace: return 8;
    case Key::Plus: return '+';
    case Key::Minus: return '-';
    default: break;
    }
    if (inRange(key, Key::Key0, Key::Key9))
        return static_cast<char>('0' + offset(key, Key::Key0));
    if (inRange(key, Key::KeyA, Key::KeyZ)) {
        char first = (modifiers & kModShift) ? 'A' : 'a';
        return static_cast<char>(first + offset(key, Key::KeyA));
    }
    return 0;
}

} // namespace detached
