#pragma once

#include <cstdint>

namespace detached {

// The native key vocabulary. The order is fixed: the backend and the input
// state index tables with these values.
enum class Key : int32_t {
    None,
    Esc, Return, Tab, Space, Backspace,
    Up, Down, Left, Right,
    Insert, Delete, Home, End, PageUp, PageDown, Print,
    Plus, Minus, LeftBracket, RightBracket, Semicolon, Quote, Comma, Period, Slash, Backslash, Tilde,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    NumPad0, NumPad1, NumPad2, NumPad3, NumPad4, NumPad5, NumPad6, NumPad7, NumPad8, NumPad9,
    Key0, Key1, Key2, Key3, Key4, Key5, Key6, Key7, Key8, Key9,
    KeyA, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyL, KeyM,
    KeyN, KeyO, KeyP, KeyQ, KeyR, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ,
    LeftCtrl, RightCtrl, LeftAlt, RightAlt, LeftShift, RightShift, LeftSuper, RightSuper,
    GamepadA, GamepadB, GamepadX, GamepadY, GamepadThumbL, GamepadThumbR,
    GamepadShoulderL, GamepadShoulderR, GamepadUp, GamepadDown, GamepadLeft, GamepadRight,
    GamepadBack, GamepadStart, GamepadGuide,
    Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// Modifier bits. A pair's left and right bits are both set when the system
// only reports the pair as a whole.
using Modifier = uint32_t;
inline constexpr Modifier kModLeftAlt = 0x01;
inline constexpr Modifier kModRightAlt = 0x02;
inline constexpr Modifier kModLeftCtrl = 0x04;
inline constexpr Modifier kModRightCtrl = 0x08;
inline constexpr Modifier kModLeftShift = 0x10;
inline constexpr Modifier kModRightShift = 0x20;
inline constexpr Modifier kModLeftSuper = 0x40;
inline constexpr Modifier kModRightSuper = 0x80;
inline constexpr Modifier kModCapsLock = 0x100;
inline constexpr Modifier kModAlt = kModLeftAlt | kModRightAlt;
inline constexpr Modifier kModCtrl = kModLeftCtrl | kModRightCtrl;
inline constexpr Modifier kModShift = kModLeftShift | kModRightShift;
inline constexpr Modifier kModSuper = kModLeftSuper | kModRightSuper;

// The key's name ("KeyA", "F1", ...); "" for values outside the vocabulary.
const char* getName(Key key);

// The ASCII character a key stands for, 0 for keys without one. Letters are
// upper case when either Shift bit is set.
char keyToAscii(Key key, uint8_t modifiers);

} // namespace detached
