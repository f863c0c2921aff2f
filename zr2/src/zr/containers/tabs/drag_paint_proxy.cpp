#include "zr/containers/tabs/drag_paint_proxy.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/widget/paint_props.h"

namespace zr {

void DragPaintProxy::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    ZRWidget* w = shown.get();
    if (w == nullptr || list == nullptr) return;
    // Hidden where it is while its picture is shown here.
    const Visibility was = w->getVisibility();
    if (was != Visibility::Visible) w->setVisibility(Visibility::Visible);
    const qk::RectT<int>& r = w->getRect();
    qk::Vec2T<float> moved{0, 0};
    if (const RenderTransform* t = w->getRenderTransform()) moved = t->getTranslation();
    list->pushState();
    list->transformTranslate(-(float(r.x) + moved.x), -(float(r.y) + moved.y));
    PaintProps uncached = props;
    // Its cached drawing belongs to the other tree's draw lists.
    uncached.noDrawListCache = 1;
    w->invokePaint(list, uncached);
    list->popState();
    if (was != Visibility::Visible) w->setVisibility(was);
}

} // namespace zr
