#pragma once

#include "zr/input/input_types.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>

namespace zr {

class ZRWidget;

// The last event of one key.
struct KeyRecord {
    static constexpr uint16_t kDown = 0x100, kRepeat = 0x1000;
    uint16_t state = 0;
    int32_t nativeCode = 0;
    int32_t character = 0;
    Key layoutKey = Key::None;

    bool isDown() const { return (state & kDown) != 0; }
};

// Gamepad buttons held down repeat; their next fire times form a list sorted
// earliest first.
class GamepadRepeat {
public:
    static constexpr uint16_t kNone = 0xFFFF;

    GamepadRepeat();
    void schedule(int index, double fireTime);
    void remove(int index);
    int head() const { return headIndex == kNone ? -1 : headIndex; }
    double fireTime(int index) const { return entries[index].fireTime; }

private:
    struct Entry {
        uint16_t prev = kNone, next = kNone;
        double fireTime = 0.0;
        bool linked = false;
    };
    Entry entries[kGamepadButtonCount];
    uint16_t headIndex = kNone;
};

// Key state of one context.
struct KeyboardState {
    KeyRecord keys[kKeyCount];
    GamepadRepeat gamepad;
    // Widget-side: who got the first KeyDown of each key, and the state of
    // the emulated click of focused buttons.
    WidgetSafePtrT<ZRWidget> keyDownWidgets[kKeyCount];
    bool keyClickReleased = true;
    bool keyClickPointerPressed = false;
};

} // namespace zr
