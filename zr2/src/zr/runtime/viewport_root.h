#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

struct Viewport;

// The root widget of every viewport. It holds the viewport's content in a
// panel of its own that fills it, remembers the last widget focused inside
// it and the widget to focus again when its viewport becomes active, and
// tells the paint pass where painting may start.
class ZRViewportRoot : public ZRWidget {
    ZR_TYPED_OBJECT(ZRViewportRoot, ZRWidget)

public:
    explicit ZRViewportRoot(Viewport* viewport);
    ~ZRViewportRoot() override;

    Viewport* getViewport() const { return viewport; }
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

private:
    ZRWidget contentPanel;
    WidgetSafePtr refocusWidget;
    WidgetSafePtr lastFocus;
    Viewport* viewport;
};

} // namespace zr
