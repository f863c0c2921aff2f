#pragma once

#include "qk/container/link_list.h"
#include "zr/widget/zr_resource_widget.h"

#include <cstdint>

namespace zr {

using ActivationFlags = uint32_t;
using DeactivationFlags = uint32_t;

namespace activation {
// Leave the active window active; change no z-order; restore or set focus.
inline constexpr ActivationFlags kNoDeactivate = 1, kNoRaise = 2, kFocus = 4;
// Also clear the active state of the windows it passes to; take the active
// role over from an active window it passes events to.
inline constexpr DeactivationFlags kAncestors = 1, kDescendants = 2;
} // namespace activation

// A widget's place in its context's activation history (most recent last).
struct ActivationEntry : qk::Link {
    WidgetSafePtrT<ZRWidget> widget;
};

// A widget that takes part in activation: one per context is the active
// window and carries the "selected" state, as do the activatable widgets
// that contain it. It remembers the widget last focused inside it and gives
// it the focus back when activated again.
class ZRBaseActivatingWidget : public ZRResourceWidget {
    ZR_TYPED_OBJECT(ZRBaseActivatingWidget, ZRResourceWidget)

public:
    ZRBaseActivatingWidget();
    ~ZRBaseActivatingWidget() override;
    ZRBaseActivatingWidget(const ZRBaseActivatingWidget&) = delete;
    ZRBaseActivatingWidget& operator=(const ZRBaseActivatingWidget&) = delete;

    virtual void setCanActivate(bool on) { (void)on; }
    virtual bool canActivate() const { return false; }
    // A free-standing window: raised when activated, and where remembered
    // focus stops climbing.
    virtual bool isRestoredWindow() const { return false; }
    virtual bool isMaximizedWindow() const { return false; }
    virtual void onActivated() {}
    virtual void onDeactivated() {}
    virtual void setActiveState(bool on);
    bool isActive() const { return hasState(WidgetState::Selected); }

    // Makes this widget, or the nearest activatable one it passes events
    // to, the active window.
    virtual void activate(ActivationFlags flags, FocusReason reason);
    // False when it was not active.
    virtual bool deactivate(DeactivationFlags flags);
    bool isActiveWindow() const { return getActiveWindow() == this; }
    static ZRBaseActivatingWidget* getActiveWindow();
    static void setActiveWindow(ZRBaseActivatingWidget* window);

    // True when the focus is inside the window afterwards.
    bool ensureFocus(FocusReason reason, bool remember);
    void setLastFocus(ZRWidget* widget);
    ZRWidget* getLastFocus() const { return lastFocus.get(); }

    ZRBaseActivatingWidget* getTopMostSiblingWindow(bool activatableOnly) const;
    ZRBaseActivatingWidget* getFirstAncestorWindow(bool activatableOnly) const;
    ZRBaseActivatingWidget* getPrecedingWindow(bool activatableOnly) const;
    void deActivateSiblingWindows();

    void onAdded(InvokeInfo info) override;
    void onRemove(InvokeInfo info) override;

protected:
    // Raising hooks of the window classes: bring this window to the top of
    // its siblings; raise it when it is a free window that can activate.
    virtual void raiseAsActive() {}
    virtual void raiseIfFree() {}

private:
    // The first widget inside that takes the focus, else this one if it does.
    bool focusFirst(FocusReason reason);
    void moveToHistoryEnd();
    void activateNextFromHistory();

    WidgetSafePtrT<ZRWidget> lastFocus;
    ActivationEntry activationEntry;
};

} // namespace zr
