#pragma once

#include "qk/math/vec2.h"
#include "zr/input/input_types.h"

#include <cstdint>

namespace zr {

struct Viewport;

// One buffered platform event, kept until the next process frame runs it.
struct InputEvent {
    enum Kind : uint8_t {
        MouseButtonKind = 0,
        MouseWheel = 1,
        MouseMove = 2,
        MouseLeave = 3,
        MouseCancel = 4,
        KeyKind = 5,
        Char = 6,
        AllKeysUp = 7,
        TouchDown = 8,
        TouchUp = 9,
        TouchMove = 10,
        TouchCancelAll = 11,
        TouchCancelOne = 12,
        PanStart = 13,
        PanMove = 14,
        PanRelease = 15,
        ZoomStart = 16,
        ZoomBy = 17,
        ZoomRelease = 18,
        GestureStop = 19,
        WindowFocus = 20,
        WindowMode = 21,
        WindowVisibility = 22,
        WindowMoved = 23,
        WindowRaised = 24,
        WindowClose = 25,
        StopWindowMove = 26,
    };

    static InputEvent make(uint8_t kind, Viewport* viewport) {
        InputEvent e;
        e.kind = kind;
        e.viewport = viewport;
        return e;
    }

    uint8_t kind = 0;
    Viewport* viewport = nullptr;
    qk::Vec2T<int> position;
    // Wheel and pan deltas; the zoom centre.
    qk::Vec2T<float> delta;
    float factor = 1.0f;
    int32_t button = 0;
    ModifierKeys modifiers = 0;
    bool down = false;
    bool repeat = false;
    Key key = Key::None;
    Key layoutKey = Key::None;
    int32_t nativeCode = 0;
    int32_t character = 0;
    uint64_t touchId = 0;
    // A move that later moves do not merge into.
    bool kept = false;
};

} // namespace zr
