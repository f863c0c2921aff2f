/*
 * Keeps the latest keyboard, mouse, gamepad and character input in one state object that lives
 * from inputInit to inputShutdown. The setters overwrite it and the getters read it; outside that
 * span setters do nothing and getters report nothing held or moved. Characters queue in a ring
 * that gives up its oldest entries when full, and the mouse reading is cleared once taken. There
 * is no lock here, so callers must not let calls overlap.
 */
#include "detached/linux/input.h"

#include <cstring>
#include <memory>

namespace detached {

namespace {

constexpr int kKeySlots = 256;
// A multiple of the entry size, so no entry wraps round the end and inputGetChar can hand out four
// adjacent bytes.
constexpr int kCharRingBytes = 252;
constexpr int kCharEntryBytes = 4;
constexpr int kGamepads = 4;
constexpr int kGamepadAxes = 6;
constexpr float kWheelStep = 120.0f;
constexpr uint32_t kKeyDownBit = 0x100;

struct InputState {
    uint32_t keyStates[kKeySlots] = {};
    uint8_t keyChangeMarks[kKeySlots] = {};
    uint8_t charRing[kCharRingBytes] = {};
    int charWrite = 0;
    int charRead = 0;
    int mouseX = 0;
    int mouseY = 0;
    float wheelX = 0;
    float wheelY = 0;
    // Pointer x and y as fractions of the resolution, then wheel x and y in steps; inputGetMouse
    // empties it.
    float normalised[4] = {};
    uint8_t buttons[static_cast<int>(MouseButton::Count)] = {};
    uint16_t resolutionWidth = 1280;
    uint16_t resolutionHeight = 720;
    bool mouseLocked = false;
    int32_t gamepadAxes[kGamepads][kGamepadAxes] = {};
};

std::unique_ptr<InputState> s_input;

// Keys outside the table share slot 0, which keeps each access in bounds.
int keySlot(Key key) {
    int index = static_cast<int>(key);
    return index >= 0 && index < kKeySlots ? index : 0;
}

int charBytesUsed(const InputState& in) {
    // Adding the ring's size keeps the difference from going negative once the write position has
    // wrapped: write 4 and read 248 give 8 bytes used.
    return (in.charWrite - in.charRead + kCharRingBytes) % kCharRingBytes;
}

bool validGamepad(int gamepad, int axis) {
    return gamepad >= 0 && gamepad < kGamepads && axis >= 0 && axis < kGamepadAxes;
}

} // namespace

void inputInit() {
    s_input = std::make_unique<InputState>();
}

void inputShutdown() {
    s_input.reset();
}

void inputResetKeyboard() {
    if (!s_input)
        return;
    std::memset(s_input->keyStates, 0, sizeof(s_input->keyStates));
    std::memset(s_input->keyChangeMarks, 0xFF, sizeof(s_input->keyChangeMarks));
}

void inputSetKeyState(Key key, Modifier modifiers, bool down) {
    if (!s_input)
        return;
    int slot = keySlot(key);
    // A press with modifiers 3 is stored as 0x30100. A release clears the modifiers along with the
    // down bit.
    s_input->keyStates[slot] = down ? (kKeyDownBit | (modifiers << 16)) : 0;
    s_input->keyChangeMarks[slot] = 0;
}

bool inputGetKeyState(Key key, Modifier* out) {
    if (!s_input)
        return false;
    uint32_t state = s_input->keyStates[keySlot(key)];
    if (out)
        *out = state >> 16;
    return (state & kKeyDownBit) != 0;
}

Modifier inputGetModifiersState() {
    if (!s_input)
        return 0;
    // Gathered from the modifiers each held key was pressed with, so with no key down the result
    // is 0.
    Modifier all = 0;
    for (uint32_t state : s_input->keyStates)
        if (state & kKeyDownBit)
            all |= (state >> 16) & 0xFF;
    return all;
}

void inputChar(uint8_t byteCount, const uint8_t* bytes) {
    if (!s_input)
        return;
    InputState& in = *s_input;
    // One byte stays free so that equal positions mean an empty ring. Every
    // entry takes 4 bytes whatever the character's length, so room is made
    // for all 4; making room for the character's bytes alone lets the write
    // position catch up with the read position and empties the ring.
    (void)byteCount;
    // The ring holds 62 entries: at 248 bytes used only 3 are free, so the next character drops
    // the oldest.
    while (kCharRingBytes - 1 - charBytesUsed(in) < kCharEntryBytes)
        in.charRead = (in.charRead + kCharEntryBytes) % kCharRingBytes;
    // Zeros fill the rest of a short character's entry, or bytes of an earlier one would show
    // through; bytes beyond the fourth are cut off.
    for (int i = 0; i < kCharEntryBytes; ++i)
        in.charRing[(in.charWrite + i) % kCharRingBytes] = i < byteCount ? bytes[i] : 0;
    in.charWrite = (in.charWrite + kCharEntryBytes) % kCharRingBytes;
}

const uint8_t* inputGetChar() {
    if (!s_input || s_input->charRead == s_input->charWrite)
        return nullptr;
    // Points into the ring itself. The entry counts as free from here on, so the caller has to use
    // or copy it before later characters overwrite it or the state is shut down.
    const uint8_t* entry = s_input->charRing + s_input->charRead;
    s_input->charRead = (s_input->charRead + kCharEntryBytes) % kCharRingBytes;
    return entry;
}

void inputCharFlush() {
    if (s_input)
        s_input->charRead = s_input->charWrite = 0;
}

void inputSetMousePos(int x, int y, float wheelX, float wheelY) {
    if (!s_input)
        return;
    InputState& in = *s_input;
    in.mouseX = x;
    in.mouseY = y;
    in.wheelX = wheelX;
    in.wheelY = wheelY;
    // At a width of 1280, x = 320 gives 0.25. The resolution of this moment counts: a later change
    // does not rescale a stored reading, and a zero size gives 0 instead of a division by zero.
    in.normalised[0] = in.resolutionWidth ? float(x) / in.resolutionWidth : 0.0f;
    in.normalised[1] = in.resolutionHeight ? float(y) / in.resolutionHeight : 0.0f;
    in.normalised[2] = wheelX / kWheelStep;
    in.normalised[3] = wheelY / kWheelStep;
}

void inputSetMouseButtonState(MouseButton button, uint8_t state) {
    int index = static_cast<int>(button);
    if (s_input && index >= 0 && index < static_cast<int>(MouseButton::Count))
        s_input->buttons[index] = state;
}

uint8_t inputGetMouseButtonState(MouseButton button) {
    int index = static_cast<int>(button);
    if (!s_input || index < 0 || index >= static_cast<int>(MouseButton::Count))
        return 0;
    return s_input->buttons[index];
}

void inputGetMouse(float out[4]) {
    if (!s_input) {
        std::memset(out, 0, 4 * sizeof(float));
        return;
    }
    std::memcpy(out, s_input->normalised, sizeof(s_input->normalised));
    // Each reading is handed out once: a second call before the next inputSetMousePos gets four
    // zeros, while the pixel position stays.
    std::memset(s_input->normalised, 0, sizeof(s_input->normalised));
}

void inputSetMouseResolution(uint16_t width, uint16_t height) {
    if (!s_input)
        return;
    s_input->resolutionWidth = width;
    s_input->resolutionHeight = height;
}

bool inputIsMouseLocked() {
    return s_input && s_input->mouseLocked;
}

void inputSetMouseLock(bool lock) {
    // Asking for the lock again while it is held must not wipe a reading that arrived since.
    if (!s_input || s_input->mouseLocked == lock)
        return;
    s_input->mouseLocked = lock;
    // Movement from before the lock is dropped, so the first reading under it holds only what came
    // afterwards.
    if (lock)
        std::memset(s_input->normalised, 0, sizeof(s_input->normalised));
}

void inputSetGamepadAxis(int gamepad, int axis, int32_t value) {
    if (s_input && validGamepad(gamepad, axis))
        s_input->gamepadAxes[gamepad][axis] = value;
}

int32_t inputGetGamepadAxis(int gamepad, int axis) {
    return s_input && validGamepad(gamepad, axis) ? s_input->gamepadAxes[gamepad][axis] : 0;
}

// Lets go of buttons, axes and keys only; queued characters, the pointer position, the resolution
// and the mouse lock stay as they are.
void inputReset() {
    if (!s_input)
        return;
    std::memset(s_input->buttons, 0, sizeof(s_input->buttons));
    std::memset(s_input->gamepadAxes, 0, sizeof(s_input->gamepadAxes));
    inputResetKeyboard();
}

} // namespace detached
