#pragma once

#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_widget.h"

namespace zr {

class ZRBaseWindow;
struct Viewport;

// The root widget of every viewport. It holds the viewport's content either
// in a panel of its own that fills it or as an owner window moved into the
// viewport's platform window, keeps its windows reachable when it is
// resized, ends pointer-driven window moves and resizes, remembers the last
// widget focused inside it and the widget to focus again when its viewport
// becomes active, and tells the paint pass where painting may start.
class ZRViewportRoot : public ZRWidget, public WidgetListener {
    ZR_TYPED_OBJECT(ZRViewportRoot, ZRWidget)

public:
    explicit ZRViewportRoot(Viewport* viewport);
    ~ZRViewportRoot() override;

    Viewport* getViewport() const { return viewport; }
    // The window fills the root in place of the content panel (null: the
    // panel again, and a platform viewport left without its window goes).
    // The caller has made the window a child of the root.
    void setOwnerWindow(ZRBaseWindow* window);
    // Lets go of the owner window and keeps the viewport.
    void detachOwnerWindow();
    ZRBaseWindow* getOwnerWindow() const { return ownerWindow; }
    // Marks the owner as filling this viewport, borderless as the viewport.
    void updateOwnerWindowSettings() const;
    ZRWidget* getContentRoot() override;
    ZRWidget* getContentPanel() { return &contentPanel; }
    ZRWidget* getFirstPaintable() const;
    bool rootNeedsRepaint() const;

    void setLastFocus(ZRWidget* widget);
    ZRWidget* getLastFocus() const { return lastFocus.get(); }
    void setRefocusWidget(ZRWidget* widget) { refocusWidget = widget; }
    ZRWidget* getRefocusWidget() const { return refocusWidget.get(); }
    // The refocus widget when no widget of its chain is dying.
    ZRWidget* getLiveRefocusWidget() const;

    bool onEvent(const WidgetEvent& e) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onChildRemove(ZRWidget* child, InvokeInfo info) override;
    bool onWidgetDying(ZRWidget* widget) override;
    void onWidgetDelete(ZRWidget* widget) override;

private:
    void releaseOwner();
    void restoreContentPanel();
    void keepWindowsReachable();

    ZRWidget contentPanel;
    WidgetSafePtr refocusWidget;
    WidgetSafePtr lastFocus;
    Viewport* viewport;
    ZRBaseWindow* ownerWindow = nullptr;
};

} // namespace zr
