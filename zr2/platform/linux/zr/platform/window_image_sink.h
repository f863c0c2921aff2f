#pragma once

#include "qk/math/rect.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zr {

// The window system's side of showing a window's picture without a swap:
// for drivers whose swaps cannot be told which parts changed (Mesa's
// software one), the renderer writes the changed boxes into memory the sink
// gives and has the sink put just those boxes into the window. Windows are
// the native ids the renderer is given as layers. Called on the renderer's
// thread.
class WindowImageSink {
public:
    // The window's picture: at least width by height 32-bit pixels 0xAARRGGBB
    // (premultiplied), rows `stride` bytes apart, top row first, holding what
    // was written last. Null when the window cannot be shown this way.
    virtual uint8_t* pixels(uintptr_t window, int width, int height, size_t* stride) = 0;
    // Shows those boxes (window pixels from the top left) of the picture.
    virtual bool put(uintptr_t window, std::span<const qk::RectT<int>> boxes) = 0;
    // The window is no longer shown this way (or is gone).
    virtual void release(uintptr_t window) = 0;

protected:
    // Not deleted through this interface.
    ~WindowImageSink() = default;
};

} // namespace zr
