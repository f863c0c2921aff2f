#pragma once

#include "zr/input/mouse_cursor.h"

#include <cstdint>

namespace zr {

struct Viewport;

// What the contexts' frames share within one process frame: how often a
// changed viewport is painted, the continuous-repaint switch, the frame
// counter, the wait time-out they lower and the cursor request the pointer
// leaves for the native layer. The process frame resets the time-out before
// the contexts run and reads the results after. UI thread only.
struct ProcessFrameState {
    // A viewport is painted in this many consecutive frames after a change.
    uint32_t repaintFrameCount = 2;
    bool continuousRepaint = false;
    uint32_t frameCounter = 0;
    // The frame counter when the style contexts' shared tables were last
    // checked for collection; they are checked once per process frame.
    uint32_t sharedTableCheckFrame = UINT32_MAX;
    // Milliseconds the native loop may wait for input; 2147483647 is forever.
    int32_t waitTimeoutMs = 2147483647;
    // Lowers that wait so that a frame comes within `ms` (a timer's due time).
    void wakeWithin(int32_t ms) {
        if (ms < waitTimeoutMs) waitTimeoutMs = ms > 0 ? ms : 0;
    }
    // The cursor the context framed last asks for, and its viewport; the
    // process frame keeps the one of the context under the pointer.
    MouseCursor cursorRequest;
    Viewport* cursorViewport = nullptr;

    static ProcessFrameState& instance();
};

} // namespace zr
