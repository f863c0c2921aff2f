#pragma once

#include <cstdint>

#include "detached/linux/keys.h"
#include "detached/linux/window_state.h"

namespace detached {

// The app thread's record of keys, characters, mouse and gamepads, from
// inputInit (app thread start) to inputShutdown. App thread only.
void inputInit();
void inputShutdown();
void inputResetKeyboard();
void inputSetKeyState(Key key, Modifier modifiers, bool down);
// True when the key is down; its modifiers at the time go to `out` when given.
bool inputGetKeyState(Key key, Modifier* out);
Modifier inputGetModifiersState();
// Keeps up to 4 bytes of one character; the oldest entries make room.
void inputChar(uint8_t byteCount, const uint8_t* bytes);
// The next 4-byte entry, or null when none is left.
const uint8_t* inputGetChar();
void inputCharFlush();
void inputSetMousePos(int x, int y, float wheelX, float wheelY);
void inputSetMouseButtonState(MouseButton button, uint8_t state);
uint8_t inputGetMouseButtonState(MouseButton button);
// x and y over the mouse resolution and the wheels over one wheel step;
// the four values are cleared once read.
void inputGetMouse(float out[4]);
void inputSetMouseResolution(uint16_t width, uint16_t height);
bool inputIsMouseLocked();
void inputSetMouseLock(bool lock);
void inputSetGamepadAxis(int gamepad, int axis, int32_t value);
int32_t inputGetGamepadAxis(int gamepad, int axis);
// Buttons, keys and gamepads back to rest.
void inputReset();

} // namespace detached
