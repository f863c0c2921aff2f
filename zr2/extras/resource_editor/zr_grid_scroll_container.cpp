/*
 * Paints a grid behind scrolled content and ties it to the zoom of the design being edited. The
 * zoom is not kept here: it is read from and written to the build container of the document,
 * reached through the scroll root's first child. Painting combines that zoom with the scroll
 * position to choose the range of the grid. Without a design surface, zoom requests are ignored
 * and the grid is drawn unscaled.
 */
#include "resource_editor/zr_grid_scroll_container.h"

#include "resource_editor/content_container.h"
#include "resource_editor/resource_editor_data.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/widget/widget_event.h"

namespace zr {

namespace {

constexpr double kMinZoom = 0.05, kMaxZoom = 20;
constexpr ZRID kZoomCommand = makeZRID("zoom");

bool isArrow(Key key) {
    return key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right;
}

} // namespace

ZRGridScrollContainer::ZRGridScrollContainer() {
    setClipAlways(true);
    addCSSClass(makeZRID("padding"));
    addCSSClass(makeZRID("large"));
}

ContentContainer* ZRGridScrollContainer::designSurface() const {
    return typedCast<ContentContainer>(scrollRoot != nullptr ? scrollRoot->getFirstChild() : nullptr);
}

ZoomInfo ZRGridScrollContainer::getZoomInfo() const {
    ZoomInfo info;
    if (ContentContainer* surface = designSurface()) {
        const double zoom = surface->getDocument().getBuildContainer().getZoom();
        info.x = {kMinZoom, kMaxZoom, zoom};
        info.y = {kMinZoom, kMaxZoom, zoom};
    }
    return info;
}

void ZRGridScrollContainer::onZoom(const qk::Vec2T<double>& zoom, qk::Vec2T<int>, bool, bool& adjusted) {
    ContentContainer* surface = designSurface();
    if (surface == nullptr) return;
    BuildContainer& build = surface->getDocument().getBuildContainer();
    // A repeated zoom leaves adjusted as it was and sends no event; the single design zoom takes
    // only the x component.
    if (zoom.x == build.getZoom()) return;
    build.setZoom(zoom.x);
    adjusted = true;
    // Sent after setZoom so that a handler reading the build container sees the new zoom.
    WidgetEvent followed(EventType::Custom);
    followed.value = int32_t(kZoomCommand);
    invokeEvent(followed);
}

bool ZRGridScrollContainer::onEvent(const WidgetEvent& event) {
    // Ctrl+arrow nudges the design; the view stays where it is.
    if (event.type == EventType::KeyDown && (event.modifierKeys & 0xF) == modifier::kSuper && isArrow(event.key))
        return false;
    return ZRScrollContainerBase::onEvent(event);
}

void ZRGridScrollContainer::onPaintRoot(DrawList* list, const PaintProps&, const qk::RectT<int>&) {
    if (list == nullptr || scrollRoot == nullptr) return;
    const qk::RectT<int> r = scrollRoot->getPaddingRect();
    if (background.a() != 0) list->fillQuad(r, background);
    const ZRWidget* child = scrollRoot->getFirstChild();
    const ScrollInfo info = getScrollInfo();
    const qk::Vec2T<int> at = child != nullptr ? qk::Vec2T<int>{child->getRect().x, child->getRect().y}
                                               : qk::Vec2T<int>{r.x, r.y};
    // The grid range is in design units: with the child at x 20, a scroll position of 120, a width
    // of 400 and zoom 2, x0 to x1 goes from 100..500 to 50..250.
    double x0 = double(info.x.position - at.x), y0 = double(info.y.position - at.y);
    double x1 = x0 + r.w, y1 = y0 + r.h;
    if (const ContentContainer* surface = designSurface()) {
        const double z = surface->getDocument().getBuildContainer().getZoom();
        if (z != 1 && z > 0) {
            x0 /= z, y0 /= z, x1 /= z, y1 /= z;
        }
    }
    grid.paintGrid(*list, {x0, y0, x1, y1}, r, dimConv());
}

} // namespace zr
