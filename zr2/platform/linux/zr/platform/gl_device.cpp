#include "zr/platform/gl_device.h"

#include "qk/util/loaded_with.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <cstring>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <map>
#include <mutex>
#include <string_view>

namespace zr {

namespace {

// Devices on each X display. Left initialised, a display would keep the
// driver's screen (and its rasteriser threads) after its connection closed:
// the last device of it terminates it.
std::mutex s_connectionDisplaysMutex;
std::map<void*, int> s_connectionDisplayUsers;

// Whether an X connection goes to the server $DISPLAY names. EGL keeps a
// record of every connection it was given until the process ends (a bundle
// loaded again and again, each time with a new connection, would add one
// each time); the default display's is made once and found again, and its
// windows are the connection's, X window ids being the server's.
bool onDefaultServer(void* xDisplay) {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && *name != '\0' &&
           std::strcmp(DisplayString(static_cast<Display*>(xDisplay)), name) == 0;
}

bool hasExtension(EGLDisplay display, const char* name) {
    const char* list = eglQueryString(display, EGL_EXTENSIONS);
    if (list == nullptr) return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + length, name)) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == '\0' || p[length] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

bool hasClientExtension(const char* name) {
    return hasExtension(EGL_NO_DISPLAY, name);
}

// Mesa's DRI driver (the megadriver, whatever name it was opened by, or
// the gallium library newer releases move its code to).
bool isDriDriver(std::string_view fileName) {
    return fileName.ends_with("_dri.so") || fileName.starts_with("libgallium");
}

// Mesa unloads its driver with the last display terminated, and loads it
// again with the next one; each load keeps memory its unload does not give
// back (about 22 kB a reload of a plug-in in a host without GL of its own),
// and a leak check at exit finds the driver's blocks in a library that has
// no name any more. Once loaded, the driver stays for the process, as in a
// program that keeps a display.
void keepDriverLoaded() {
    qk::keepLoadedWhere(&isDriDriver);
}

EGLDisplay surfacelessDisplay() {
    if (!hasClientExtension("EGL_EXT_platform_base")) return EGL_NO_DISPLAY;
    if (hasClientExtension("EGL_MESA_platform_surfaceless")) {
        EGLDisplay display =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY) return display;
    }
    return EGL_NO_DISPLAY;
}

EGLContext createCoreContext(EGLDisplay display, EGLConfig config, int* version) {
    static const int kVersions[][2] = {{4, 5}, {4, 3}, {3, 3}};
    for (const auto& v : kVersions) {
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     v[0],
                                     EGL_CONTEXT_MINOR_VERSION,
                                     v[1],
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
        if (context != EGL_NO_CONTEXT) {
            *version = v[0] * 10 + v[1];
            return context;
        }
    }
    return EGL_NO_CONTEXT;
}

} // namespace

std::unique_ptr<GLDevice> GLDevice::open(std::string* error) {
    return openDisplay(surfacelessDisplay(), false, error);
}

std::unique_ptr<GLDevice> GLDevice::openOnX11(void* xDisplay, std::string* error, bool shareDefault) {
    EGLDisplay display = EGL_NO_DISPLAY;
    const bool useDefault = shareDefault && xDisplay != nullptr && onDefaultServer(xDisplay);
    if (xDisplay != nullptr && hasClientExtension("EGL_EXT_platform_base") &&
        hasClientExtension("EGL_EXT_platform_x11"))
        display = eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_EXT, useDefault ? EGL_DEFAULT_DISPLAY : xDisplay,
                                           nullptr);
    return openDisplay(display, true, error);
}

std::unique_ptr<GLDevice> GLDevice::openDisplay(void* display, bool windows, std::string* error) {
    auto fail = [error](const char* reason) {
        if (error != nullptr) *error = reason;
        return std::unique_ptr<GLDevice>();
    };
    if (display == EGL_NO_DISPLAY) return fail("no EGL display for the platform");
    EGLint major = 0, minor = 0;
    if (eglInitialize(display, &major, &minor) == EGL_FALSE) return fail("eglInitialize failed");
    keepDriverLoaded();
    std::unique_ptr<GLDevice> device(new GLDevice());
    device->display = display;
    if (windows) {
        std::lock_guard lock(s_connectionDisplaysMutex);
        ++s_connectionDisplayUsers[display];
        device->connectionDisplay = true;
    }
    if (eglBindAPI(EGL_OPENGL_API) == EGL_FALSE) return fail("the EGL display has no desktop OpenGL");
    const EGLint surfaceType = windows ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_SURFACE_TYPE,
                                       surfaceType,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(display, configAttributes, &config, 1, &count) == EGL_FALSE || count < 1)
        return fail("no EGL configuration for OpenGL");
    device->config = config;
    device->context = createCoreContext(display, config, &device->glVersion);
    if (device->context == EGL_NO_CONTEXT) return fail("no OpenGL 3.3 core context");
    if (!device->makeCurrent()) return fail("eglMakeCurrent failed");
    if (windows) {
        device->bufferAge = hasExtension(display, "EGL_EXT_buffer_age");
        if (hasExtension(display, "EGL_KHR_swap_buffers_with_damage"))
            device->swapWithDamage = 1;
        else if (hasExtension(display, "EGL_EXT_swap_buffers_with_damage"))
            device->swapWithDamage = 2;
        // Its damage region needs the buffer age asked first.
        device->partialUpdate = device->bufferAge && hasExtension(display, "EGL_KHR_partial_update");
    }
    return device;
}

GLDevice::~GLDevice() {
    if (display == nullptr) return;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != nullptr) eglDestroyContext(display, context);
    // The surfaceless display is one per process and other devices may
    // share it: it stays initialised (terminating it would also unload the
    // driver under any context still open).
    if (!connectionDisplay) return;
    std::lock_guard lock(s_connectionDisplaysMutex);
    if (--s_connectionDisplayUsers[display] > 0) return;
    s_connectionDisplayUsers.erase(display);
    eglTerminate(display);
}

bool GLDevice::makeCurrent() {
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
}

void* GLDevice::createWindowSurface(unsigned long xWindow) {
    if (config == nullptr) return nullptr;
    // The X11 platform takes a pointer to the window id.
    EGLSurface surface = eglCreatePlatformWindowSurfaceEXT(display, config, &xWindow, nullptr);
    if (surface == EGL_NO_SURFACE) return nullptr;
    // Without buffer ages a kept back buffer is what lets a frame copy only
    // the parts that changed.
    EGLint types = 0;
    if (!bufferAge && eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &types) == EGL_TRUE &&
        (types & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) != 0)
        eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED);
    return surface;
}

void GLDevice::destroySurface(void* surface) {
    if (surface == nullptr) return;
    if (eglGetCurrentSurface(EGL_DRAW) == surface) makeCurrent();
    eglDestroySurface(display, surface);
}

bool GLDevice::makeCurrent(void* surface) {
    return eglMakeCurrent(display, surface, surface, context) == EGL_TRUE;
}

int GLDevice::backBufferAge(void* surface) {
    if (surface == nullptr) return 0;
    EGLint value = 0;
    if (bufferAge) return eglQuerySurface(display, surface, EGL_BUFFER_AGE_EXT, &value) == EGL_TRUE ? value : 0;
    return eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &value) == EGL_TRUE && value == EGL_BUFFER_PRESERVED
               ? 1
               : 0;
}

void GLDevice::setDamageRegion(void* surface, std::span<const int32_t> changedBoxes) {
    if (!partialUpdate || surface == nullptr || changedBoxes.empty()) return;
    // The boxes' storage is read only.
    eglSetDamageRegionKHR(display, surface, const_cast<EGLint*>(changedBoxes.data()), EGLint(changedBoxes.size() / 4));
}

bool GLDevice::swapBuffers(void* surface, bool vsync, std::span<const int32_t> changedBoxes) {
    if (surface == nullptr) return false;
    eglSwapInterval(display, vsync ? 1 : 0);
    const EGLint count = EGLint(changedBoxes.size() / 4);
    // The boxes' storage is read only.
    auto* boxes = const_cast<EGLint*>(changedBoxes.data());
    if (count > 0 && swapWithDamage == 1)
        return eglSwapBuffersWithDamageKHR(display, surface, boxes, count) == EGL_TRUE;
    if (count > 0 && swapWithDamage == 2)
        return eglSwapBuffersWithDamageEXT(display, surface, boxes, count) == EGL_TRUE;
    return eglSwapBuffers(display, surface) == EGL_TRUE;
}

} // namespace zr
