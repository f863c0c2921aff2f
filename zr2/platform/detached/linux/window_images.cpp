#include "detached/linux/window_images.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace detached {

struct WindowImages::Picture {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool inSegment = false;
    GC gc = nullptr;
    // A shared put the server may not have read yet.
    bool unread = false;
    // The window's size as last asked for, within the image's.
    int width = 0, height = 0;

    // Shares the image's memory with the server: a segment attached and
    // reachable by it, checked by reading a pixel into it.
    bool attach(Display* display, Visual* visual);
    void destroy(Display* display) {
        if (inSegment) {
            XShmDetach(display, &segment);
            XFlush(display);
            shmdt(segment.shmaddr);
        } else if (image != nullptr) {
            std::free(image->data);
        }
        if (image != nullptr) {
            // The memory is gone already; XDestroyImage would free it again.
            image->data = nullptr;
            XDestroyImage(image);
        }
        if (gc != nullptr) XFreeGC(display, gc);
    }
};

namespace {

constexpr int kGrowth = 128;

// 0xAARRGGBB words in the byte order of this machine's memory.
bool isBgraVisual(const XWindowAttributes& attributes) {
    const Visual* visual = attributes.visual;
    return visual != nullptr && visual->c_class == TrueColor && (attributes.depth == 24 || attributes.depth == 32) &&
           visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

bool isBgraImage(const XImage* image) {
    static const uint16_t one = 1;
    const bool littleEndian = *reinterpret_cast<const uint8_t*>(&one) == 1;
    return image->bits_per_pixel == 32 && image->byte_order == (littleEndian ? LSBFirst : MSBFirst);
}

} // namespace

WindowImages::WindowImages(Display* display) : display(display) {
    shm = display != nullptr && XShmQueryExtension(display) == True;
}

WindowImages::~WindowImages() {
    for (auto& [window, picture] : pictures)
        picture->destroy(display);
}

bool WindowImages::Picture::attach(Display* display, Visual* visual) {
    segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(image->height), IPC_CREAT | 0600);
    if (segment.shmid < 0) return false;
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        return false;
    }
    segment.readOnly = False;
    image->data = segment.shmaddr;
    XShmAttach(display, &segment);
    // A server elsewhere (or behind another IPC namespace) cannot reach the
    // segment; its refusal only shows as an error, which the process's
    // handler swallows. A pixel read into the segment tells instead.
    Pixmap probe = XCreatePixmap(display, DefaultRootWindow(display), 1, 1, unsigned(image->depth));
    XSetForeground(display, gc, 0x5A3C1E);
    XFillRectangle(display, probe, gc, 0, 0, 1, 1);
    XImage* pixel = XShmCreateImage(display, visual, unsigned(image->depth), ZPixmap, segment.shmaddr, &segment, 1, 1);
    *reinterpret_cast<uint32_t*>(segment.shmaddr) = 0;
    const bool read = pixel != nullptr && XShmGetImage(display, probe, pixel, 0, 0, AllPlanes) == True &&
                      (*reinterpret_cast<uint32_t*>(segment.shmaddr) & 0xFFFFFF) == 0x5A3C1E;
    if (pixel != nullptr) {
        pixel->data = nullptr;
        XDestroyImage(pixel);
    }
    XFreePixmap(display, probe);
    // Attached or not, the segment goes once both sides let go of it.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (read) {
        inSegment = true;
        return true;
    }
    XShmDetach(display, &segment);
    XSync(display, False);
    shmdt(segment.shmaddr);
    image->data = nullptr;
    return false;
}

std::unique_ptr<WindowImages::Picture> WindowImages::makePicture(unsigned long window, int width, int height) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || !isBgraVisual(attributes)) return nullptr;
    auto picture = std::make_unique<Picture>();
    XGCValues values;
    values.graphics_exposures = False;
    picture->gc = XCreateGC(display, window, GCGraphicsExposures, &values);
    const auto depth = unsigned(attributes.depth);
    if (shm) {
        picture->image = XShmCreateImage(display, attributes.visual, depth, ZPixmap, nullptr, &picture->segment,
                                         unsigned(width), unsigned(height));
        if (picture->image != nullptr && (!isBgraImage(picture->image) || !picture->attach(display, attributes.visual))) {
            XDestroyImage(picture->image);
            picture->image = nullptr;
            // Not reachable for this picture, so for none on this server.
            shm = false;
        }
    }
    if (picture->image == nullptr) {
        picture->image = XCreateImage(display, attributes.visual, depth, ZPixmap, 0, nullptr, unsigned(width),
                                      unsigned(height), 32, 0);
        if (picture->image != nullptr)
            picture->image->data =
                static_cast<char*>(std::calloc(size_t(picture->image->bytes_per_line), size_t(height)));
    }
    if (picture->image == nullptr || picture->image->data == nullptr || !isBgraImage(picture->image)) {
        picture->destroy(display);
        return nullptr;
    }
    return picture;
}

uint8_t* WindowImages::pixels(unsigned long window, int width, int height, size_t* stride) {
    if (display == nullptr || width <= 0 || height <= 0) return nullptr;
    auto found = pictures.find(window);
    if (found != pictures.end() && (found->second->image->width < width || found->second->image->height < height)) {
        release(window);
        found = pictures.end();
    }
    if (found == pictures.end()) {
        // Room to grow: a window being resized gets a new picture now and
        // then, not at every step.
        const auto roomy = [](int pixels) { return (pixels + kGrowth - 1) / kGrowth * kGrowth; };
        std::unique_ptr<Picture> made = makePicture(window, roomy(width), roomy(height));
        if (made == nullptr) return nullptr;
        found = pictures.emplace(window, std::move(made)).first;
    }
    Picture& picture = *found->second;
    if (picture.unread) awaitRead(window, picture);
    picture.width = width;
    picture.height = height;
    *stride = size_t(picture.image->bytes_per_line);
    return reinterpret_cast<uint8_t*>(picture.image->data);
}

bool WindowImages::put(unsigned long window, std::span<const qk::RectT<int>> boxes) {
    const auto found = pictures.find(window);
    if (found == pictures.end()) return false;
    Picture& picture = *found->second;
    XImage* image = picture.image;
    if (picture.unread) awaitRead(window, picture);
    // Within the window; the last one put reports when the server has read
    // the frame's puts.
    std::vector<qk::RectT<int>>& clipped = clippedBoxes;
    clipped.clear();
    for (const qk::RectT<int>& box : boxes) {
        const int x0 = std::max(box.x, 0), y0 = std::max(box.y, 0);
        const int x1 = std::min(box.x + box.w, picture.width), y1 = std::min(box.y + box.h, picture.height);
        if (x1 > x0 && y1 > y0) clipped.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    for (size_t i = 0; i < clipped.size(); ++i) {
        const qk::RectT<int>& b = clipped[i];
        const auto w = unsigned(b.w), h = unsigned(b.h);
        if (picture.inSegment)
            XShmPutImage(display, window, picture.gc, image, b.x, b.y, b.x, b.y, w, h,
                         i + 1 == clipped.size() ? True : False);
        else
            XPutImage(display, window, picture.gc, image, b.x, b.y, b.x, b.y, w, h);
        putPixels += uint64_t(w) * h;
    }
    picture.unread = picture.inSegment && !clipped.empty();
    XFlush(display);
    return true;
}

void WindowImages::awaitRead(unsigned long window, Picture& picture) {
    // The server copies a shared picture when it serves the put; its report
    // of that has usually come by the next frame. Else a round trip: once
    // the server has answered it, it has served the put too (or refused it,
    // for a window that went, and sent no report).
    const int completion = XShmGetEventBase(display) + ShmCompletion;
    XEvent event;
    if (XCheckTypedWindowEvent(display, window, completion, &event) == False) {
        XSync(display, False);
        XCheckTypedWindowEvent(display, window, completion, &event);
    }
    picture.unread = false;
}

void WindowImages::release(unsigned long window) {
    const auto found = pictures.find(window);
    if (found == pictures.end()) return;
    // No report is left behind in the queue, to be taken for a later
    // picture's of the same window.
    if (found->second->unread) awaitRead(window, *found->second);
    found->second->destroy(display);
    pictures.erase(found);
}

} // namespace detached
