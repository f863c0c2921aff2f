#pragma once

#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

using ActivationFlags = uint32_t;
using DeactivationFlags = uint32_t;

// A widget that can be activated, such as a window. One per context is the
// active window; it carries the Active state and remembers the widget last
// focused inside it, which gets the focus back when it is activated again.
// The window classes build on it.
class ZRBaseActivatingWidget : public ZRWidget {
    ZR_TYPED_OBJECT(ZRBaseActivatingWidget, ZRWidget)

public:
    virtual bool canActivate() const { return true; }
    virtual bool isRestoredWindow() const { return false; }
    // Makes this the active window, deactivating the previous one, and
    // focuses the remembered widget (else the first that takes the focus,
    // else the window). Nothing when it is already active or cannot be.
    virtual void activate(ActivationFlags flags, FocusReason reason);
    virtual void deactivate(DeactivationFlags flags);
    bool isActiveWindow() const { return getActiveWindow() == this; }
    // The current context's active window, or null.
    static ZRBaseActivatingWidget* getActiveWindow();

    void setLastFocus(ZRWidget* widget) { lastFocus = widget; }
    ZRWidget* getLastFocus() const { return lastFocus.get(); }

private:
    WidgetSafePtr lastFocus;
};

} // namespace zr
