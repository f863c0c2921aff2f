#pragma once

#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// Paints another widget, as it looks where it is, at its own origin: the
// dragged tab inside the window that follows the pointer while the tab
// itself is hidden in its own tree.
class DragPaintProxy : public ZRWidget {
    ZR_TYPED_OBJECT(DragPaintProxy, ZRWidget)

public:
    explicit DragPaintProxy(ZRWidget* shown) : shown(shown) {}
    ~DragPaintProxy() override { shown = nullptr; }

    ZRWidget* getShown() const { return shown.get(); }
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;

private:
    WidgetSafePtrT<ZRWidget> shown;
};

} // namespace zr
