#pragma once

#include <cstdint>

#include "qk/math/rect.h"
#include "qk/math/vec2.h"
#include "zr/platform/platform_monitor.h"
#include "zr/platform/platform_window_props.h"

namespace zr {

class Context;
struct Viewport;

// The native layer's windows for viewports, reached through
// BackendI::appGetViewportsInterface. The viewport manager calls it on the UI
// thread. Positions and sizes are screen points unless said otherwise; a
// window mode is 0 normal, 1 minimised, 2 maximised, 3 full screen. Only
// creating and destroying are required; the rest do nothing by default.
class BackendViewportI {
public:
    // Makes the window from the viewport's flags, position, sizes and scale
    // and fills its platform handle.
    virtual void createPlatformWindow(Viewport* viewport, Viewport* owner) = 0;
    // Destroys it and clears the viewport's platform handle.
    virtual void destroyPlatformWindow(Viewport* viewport) = 0;
    virtual void showHidePlatformWindow(Viewport*, bool) {}

    virtual qk::Vec2T<int> getPlatformWindowPos(Viewport*) { return {}; }
    virtual qk::Vec2T<int> getPlatformWindowSize(Viewport*) { return {}; }
    virtual void setPlatformWindowPos(Viewport*, qk::Vec2T<int>) {}
    virtual void setPlatformWindowSize(Viewport*, qk::Vec2T<int>) {}
    // True while the window has not yet answered the last size set: the
    // size it reports is older than that request.
    virtual bool isPlatformWindowSizePending(Viewport*) { return false; }
    virtual void setPlatformWindowRect(Viewport*, qk::Vec2T<int>, qk::Vec2T<int>) {}
    virtual void setPlatformWindowFocus(Viewport*) {}
    virtual bool getPlatformWindowFocus(Viewport*) { return false; }
    virtual void setPlatformWindowTitle(Viewport*, const char*) {}
    virtual void setPlatformWindowOpacity(Viewport*, float) {}
    // The monitor that shows most of the window, null when unknown.
    virtual const PlatformMonitor* getPlatformMonitor(Viewport*) { return nullptr; }
    virtual int getPlatformWindowMode(Viewport*) { return 0; }
    virtual void setPlatformWindowMode(Viewport*, int) {}

    // The context's viewport whose window is topmost at a screen point.
    virtual Viewport* findViewportAtPoint(Context*, qk::Vec2T<int>) { return nullptr; }

    // The pointer moves or resizes the window until stopped: the grab point
    // in points, the grab offset from the bottom-right corner in pixels,
    // the minimum size in points.
    virtual void startMouseViewportMove(Viewport*, qk::Vec2T<int>) {}
    virtual void stopMouseViewportMove(Viewport*) {}
    virtual void startMouseViewportResize(Viewport*, qk::Vec2T<int>, qk::Vec2T<int>) {}
    virtual void stopMouseViewportResize(Viewport*) {}
    // Until the buttons go up the held pointer is reported to this
    // viewport's window, one that stays put while the program moves
    // another window under the pointer.
    virtual void holdPointerInViewport(Viewport*) {}

    virtual void setPlatformWindowProps(Viewport*, const PlatformWindowProps&) {}
    virtual void setPlatformWindowTopMost(Viewport*, bool) {}
    virtual void setPlatformWindowTitleBar(Viewport*, uint8_t) {}
    // The window buttons' rectangle in points, empty without buttons.
    virtual qk::RectT<int> getPlatformWindowButtonsRect(Viewport*) { return {}; }
    // The callback may change a size the user drags the window to.
    virtual void setPlatformWindowSizeConstraint(Viewport*, void*, void (*)(void*, int*, int*)) {}

protected:
    // Owned by the backend, never deleted through this interface.
    ~BackendViewportI() = default;
};

} // namespace zr
