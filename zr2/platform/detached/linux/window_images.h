#pragma once

#include "qk/math/rect.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

struct _XDisplay;

namespace detached {

// Pictures of windows kept in client memory and put into the windows box by
// box: a way to show what a renderer drew without sending the whole window
// at each frame. The memory is shared with the X server (MIT-SHM) where the
// server can reach it, else the boxes travel in plain image requests.
// Pixels are 32-bit words 0xAARRGGBB (bytes blue, green, red, alpha), the
// layout of the usual 24- and 32-bit TrueColor visuals; a window of another
// visual gets no picture. The server's errors go to the process's handler,
// which must not end the process (the X11 layer's does not). Every call on
// the thread that owns the connection.
class WindowImages {
public:
    explicit WindowImages(_XDisplay* display);
    ~WindowImages();
    WindowImages(const WindowImages&) = delete;
    WindowImages& operator=(const WindowImages&) = delete;

    // The window's picture, at least width by height pixels, rows `stride`
    // bytes apart, top row first; its contents are what was written last.
    // Ready to be written: the server has read what was put before. Null
    // when the window cannot be drawn this way (another visual, or gone).
    uint8_t* pixels(unsigned long window, int width, int height, size_t* stride);
    // Sends those boxes (window pixels from the top left, within the size
    // last asked for) of the picture to the window; false without a picture
    // for it.
    bool put(unsigned long window, std::span<const qk::RectT<int>> boxes);
    // Frees the window's picture; the window may be gone already.
    void release(unsigned long window);

    // Whether the pictures are shared with the server.
    bool shared() const { return shm; }
    // Pixels sent to windows so far, summed over every put box.
    uint64_t pixelsPut() const { return putPixels; }

private:
    struct Picture;
    std::unique_ptr<Picture> makePicture(unsigned long window, int width, int height);
    // Returns once the server has read the picture's last put.
    void awaitRead(unsigned long window, Picture& picture);

    _XDisplay* display;
    bool shm = false;
    std::map<unsigned long, std::unique_ptr<Picture>> pictures;
    std::vector<qk::RectT<int>> clippedBoxes;
    uint64_t putPixels = 0;
};

} // namespace detached
