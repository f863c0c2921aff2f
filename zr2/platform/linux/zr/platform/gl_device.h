#pragma once

#include <memory>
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
    // current.
    static std::unique_ptr<GLDevice> openOnX11(void* xDisplay, std::string* error);

    bool makeCurrent();

    // Window surfaces, only on a device opened on X11; null on failure.
    void* createWindowSurface(unsigned long xWindow);
    void destroySurface(void* surface);
    bool makeCurrent(void* surface);
    // Shows the surface's back buffer; vsync waits for the display's refresh.
    bool swapBuffers(void* surface, bool vsync);
    // Major * 10 + minor of the context, e.g. 45.
    int version() const { return glVersion; }

private:
    GLDevice() = default;
    static std::unique_ptr<GLDevice> openDisplay(void* display, bool windows, std::string* error);

    void* display = nullptr;
    void* context = nullptr;
    void* config = nullptr;
    int glVersion = 0;
    // Whether the display belongs to an X connection, whose last device
    // terminates it.
    bool connectionDisplay = false;
};

} // namespace zr
