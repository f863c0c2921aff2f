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

    bool makeCurrent();
    // Major * 10 + minor of the context, e.g. 45.
    int version() const { return glVersion; }

private:
    GLDevice() = default;

    void* display = nullptr;
    void* context = nullptr;
    int glVersion = 0;
};

} // namespace zr
