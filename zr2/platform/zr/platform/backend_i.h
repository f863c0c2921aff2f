#pragma once

#include <cstdint>

namespace zr {

// What the runtime asks of the native layer's backend. The native layer
// implements it; the process environment holds it between initialize and
// finalize. appGetTime, appDebugOut and appWakeEventLoop may be called from
// any thread.
class BackendI {
public:
    virtual ~BackendI() = default;
    // Seconds on a monotonic clock.
    virtual double appGetTime() = 0;
    // A zero-terminated text for the process's debug output.
    virtual void appDebugOut(const char* text) = 0;
    // Wakes the native message loop so that a frame follows soon.
    virtual void appWakeEventLoop() = 0;
    // Renderer capability bits every platform viewport needs.
    virtual uint32_t appRequiredRendererViewportCap() { return 0; }
    // The interface that creates platform windows for viewports, or null.
    virtual void* appGetViewportsInterface() { return nullptr; }
};

} // namespace zr
