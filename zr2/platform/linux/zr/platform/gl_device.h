#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace zr {

// An OpenGL core context on an EGL display without windows (Mesa's
// surfaceless platform). The renderer draws into framebuffer objects; the
// context has no default framebuffer. Created and used on one thread.
class GLDevice {
public:
    ~GLDevice();
    GLDevice(const GLDevice&) = delete;
    GLDevice& operator=(const GLDevice&) = delete;

    // The newest core context the driver gives, 4.5 down to 3.3; null with
    // the reason in error when no display or context can be had.
    static std::unique_ptr<GLDevice> open(std::string* error);

    // The same on an X11 connection (a Display*), where windows can get
    // surfaces; the context is current without one until a surface is made
    // current. A module loaded and unloaded again and again (a plug-in)
    // passes shareDefault: a connection to the server $DISPLAY names then
    // uses EGL's default display, made once for the process.
    static std::unique_ptr<GLDevice> openOnX11(void* xDisplay, std::string* error, bool shareDefault = false);

    bool makeCurrent();

    // Window surfaces, only on a device opened on X11; null on failure. A
    // surface keeps its back buffer across swaps where the driver allows.
    void* createWindowSurface(unsigned long xWindow);
    void destroySurface(void* surface);
    bool makeCurrent(void* surface);
    // How many swaps ago the current surface's back buffer was last shown
    // (1: it holds the picture of the last swap), 0 when its contents are
    // not known. Asked after makeCurrent, before anything is drawn.
    int backBufferAge(void* surface);
    // Shows the surface's back buffer; vsync waits for the display's
    // refresh. The changed boxes, as x, y, width, height from the bottom
    // left, tell the window system what to update where the driver takes
    // them; none means all of it.
    bool swapBuffers(void* surface, bool vsync, std::span<const int32_t> changedBoxes = {});
    // Where the driver lets a frame say beforehand which parts of the back
    // buffer it will change (EGL_KHR_partial_update), the boxes (as for
    // swapBuffers) are said; asked after backBufferAge, before drawing into
    // the surface. Nothing elsewhere.
    void setDamageRegion(void* surface, std::span<const int32_t> changedBoxes);
    // Whether the window system hears which boxes a swap changed, so that
    // it updates only those.
    bool swapsTakeBoxes() const { return swapWithDamage != 0 || partialUpdate; }
    // Major * 10 + minor of the context, e.g. 45.
    int version() const { return glVersion; }

private:
    GLDevice() = default;
    static std::unique_ptr<GLDevice> openDisplay(void* display, bool windows, std::string* error);

    void* display = nullptr;
    void* context = nullptr;
    void* config = nullptr;
    int glVersion = 0;
    bool bufferAge = false;
    // eglSwapBuffersWithDamage, KHR or EXT; none without either.
    int swapWithDamage = 0;
    bool partialUpdate = false;
    // Whether the display belongs to an X connection, whose last device
    // terminates it.
    bool connectionDisplay = false;
};

} // namespace zr
