/*
 * Defines the input vocabulary: key codes, modifier bits and mouse buttons. Key codes double as
 * array indices, since KeyboardState sizes its per-key arrays by kKeyCount, and the gamepad codes
 * sit in one range at the end, which isGamepadKey tests.
 */
#pragma once

#include <cstdint>

namespace zr {

// Key codes of the framework, independent of the platform. Modifier keys come
// in left/right pairs; gamepad buttons follow the letters.
enum class Key : uint32_t {
    None = 0,
    LeftAlt = 1,
    RightAlt = 2,
    LeftCtrl = 3,
    RightCtrl = 4,
    LeftShift = 5,
    RightShift = 6,
    LeftSuper = 7,
    RightSuper = 8,
    Esc = 10,
    Enter = 11,
    Tab = 12,
    Space = 13,
    Backspace = 14,
    Up = 15,
    Down = 16,
    Left = 17,
    Right = 18,
    Insert = 19,
    Delete = 20,
    Home = 21,
    End = 22,
    PageUp = 23,
    PageDown = 24,
    Plus = 26,
    Minus = 27,
    LeftBracket = 28,
    RightBracket = 29,
    Semicolon = 30,
    Quote = 31,
    Comma = 32,
    Period = 33,
    Slash = 34,
    Backslash = 35,
    Backquote = 36,
    F1 = 37,
    F2 = 38,
    F12 = 48,
    Digit0 = 59,
    Digit1 = 60,
    Digit2 = 61,
    Digit3 = 62,
    Digit4 = 63,
    Digit5 = 64,
    Digit6 = 65,
    Digit7 = 66,
    Digit8 = 67,
    Digit9 = 68,
    A = 69,
    B = 70,
    C = 71,
    D = 72,
    E = 73,
    F = 74,
    G = 75,
    H = 76,
    I = 77,
    J = 78,
    K = 79,
    L = 80,
    M = 81,
    N = 82,
    O = 83,
    P = 84,
    Q = 85,
    R = 86,
    S = 87,
    T = 88,
    U = 89,
    V = 90,
    W = 91,
    X = 92,
    Y = 93,
    Z = 94,
    GamepadA = 95,
    GamepadUp = 103,
    GamepadDown = 104,
    GamepadLeft = 105,
    GamepadRight = 106,
    GamepadLast = 109,
};

// One past GamepadLast (109), so the code of every named key is a valid index; a key added beyond
// it must raise this count.
inline constexpr int kKeyCount = 110;
// Size of the inclusive range GamepadA to GamepadLast: 109 - 95 + 1 = 15.
inline constexpr int kGamepadButtonCount = 15;

// Casts without a range check: -1 becomes 0xFFFFFFFF, which is no named key and no valid index.
inline constexpr Key keyFromCode(int code) {
    return Key(uint32_t(code));
}
inline constexpr int keyCode(Key key) {
    return int(key);
}
inline constexpr bool isGamepadKey(Key key) {
    return key >= Key::GamepadA && key <= Key::GamepadLast;
}

// Bit set of held modifiers.
using ModifierKeys = uint32_t;
namespace modifier {
// Each modifier has its own bit, so they combine with |: Ctrl and Shift together give 3.
inline constexpr ModifierKeys kNone = 0, kCtrl = 1, kShift = 2, kAlt = 4, kSuper = 8;
} // namespace modifier

enum class MouseButton : int32_t { None = 0, Left = 1, Middle = 2, Right = 3 };
inline constexpr int kMouseButtonSlots = 6;

} // namespace zr
