#pragma once

#include "detached/linux/window_images.h"
#include "zr/platform/window_image_sink.h"

struct _XDisplay;

namespace zr {

// The renderer's window pictures kept by the X11 layer on the renderer's
// own connection (shared memory where the server allows).
class X11WindowImageSink final : public WindowImageSink {
public:
    explicit X11WindowImageSink(_XDisplay* display) : images(display) {}

    uint8_t* pixels(uintptr_t window, int width, int height, size_t* stride) override {
        return images.pixels(window, width, height, stride);
    }
    bool put(uintptr_t window, std::span<const qk::RectT<int>> boxes) override { return images.put(window, boxes); }
    void release(uintptr_t window) override { images.release(window); }

    const detached::WindowImages& pictures() const { return images; }

private:
    detached::WindowImages images;
};

} // namespace zr
