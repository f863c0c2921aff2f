/*
 * Scrolls the widgets under a text selection while the pointer is dragged beyond their edges. A
 * tick first checks that the drag still has both its sources, then passes the pointer position to
 * a search that climbs from the widget where the selection stops to a scroller able to move that
 * way. The pointer's distance past an edge and the frame time set the size of each step. The
 * scroller that last moved is remembered in scrollTarget, so the drag can go on when the stop
 * widget is no longer valid.
 */
#include "zr/runtime/zr_system.h"
#include "zr/text/text_select_area.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// How far inside the visible part of a scroller the pointer must stay before
// the drag scrolls it, in design units.
constexpr int kScrollEdge = 10;

// One axis with room left is enough. A step of 0 matches neither sign test, so a pointer inside
// the band on both axes gives false.
bool canScrollTowards(const ScrollInfo& info, int sx, int sy) {
    return (sx > 0 && info.x.position < info.x.max) || (sx < 0 && info.x.position > info.x.min) ||
           (sy > 0 && info.y.position < info.y.max) || (sy < 0 && info.y.position > info.y.min);
}

qk::RectT<int> intersectOrEmpty(const qk::RectT<int>& a, const qk::RectT<int>& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // An empty result keeps the origin of a, so the caller still gets a position to measure the
    // pointer against.
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0 || x1 <= x0 || y1 <= y0) return {a.x, a.y, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

// The step grows with the square of the distance in inches, and its sign gives the direction. At
// 96 dpi with high 400, position 448 is 48 pixels or half an inch out, which makes 3000 pixels per
// second and a step of 60 for a 0.02 second frame. Position 404 would round to 0, so the minimum
// of 1 keeps the scroll moving.
int TextSelectArea::selectionScrollStep(int position, int low, int high, unsigned dpi, double seconds) {
    if (position >= low && position <= high) return 0;
    const int distance = position < low ? low - position : position - high;
    // The clamp keeps a dpi of 0 from dividing by zero.
    const double inches = double(distance) / double(std::max(dpi, 1u));
    const int speed = std::max(1, int(std::lround(12000.0 * inches * inches * seconds)));
    return position < low ? -speed : speed;
}

qk::Vec2T<int> TextSelectArea::selectionDragScrollStep(ZRWidget* start, float uiScale, double seconds,
                                                       ZRWidget** scroller) {
    ZRWidget* found = start;
    while (found != nullptr) {
        const ScrollInfo info = found->getScrollInfo();
        if (info.x.isScrollable() || info.y.isScrollable()) break;
        found = found->getParent();
    }
    // The caller's pointer is written even when no ancestor scrolls; it then becomes null and the
    // step is {0, 0}.
    if (scroller != nullptr) *scroller = found;
    ZRWidget* root = found != nullptr ? found->getScrollRoot() : nullptr;
    if (root == nullptr) return {0, 0};
    qk::Vec2T<int> p = root->convertFromRoot(ZRWidget::getMouseMoveRootPos());
    const qk::Vec2T<int> translation = root->getChildTranslation();
    // The child translation is added before the comparison, because the limits below run from 0 to
    // the size of the scroll root.
    p.x += translation.x;
    p.y += translation.y;
    const unsigned dpi = unsigned(std::lround(uiScale * 96.0f));
    return {selectionScrollStep(p.x, 0, root->getRect().w, dpi, seconds),
            selectionScrollStep(p.y, 0, root->getRect().h, dpi, seconds)};
}

int TextSelectArea::getSelectionScrollSpeed(int position, int low, int high, unsigned short dpi) {
    return selectionScrollStep(position, low, high, dpi, ZRSystem::getRenderDeltaTime());
}

bool TextSelectArea::widgetCanScrollTowards(const ZRWidget* widget, int sx, int sy) const {
    return canScrollTowards(widget->getScrollInfo(), sx, sy);
}

// The bounds are the common ancestors shared with the nearest valid source before and after this
// one in the ordered list. A side without a valid neighbour stays null, and so do both for an
// index out of range.
void TextSelectArea::getSourceScrollBound(int index, ZRWidget*& lower, ZRWidget*& upper) {
    lower = upper = nullptr;
    if (index < 0 || index >= int(orderedSources.size())) return;
    ZRWidget* self = orderedSources[size_t(index)].widget.get();
    if (self == nullptr || getTextSelectAreaWidget() == nullptr) return;
    for (int k = index - 1; k >= 0; --k) {
        ZRWidget* other = orderedSources[size_t(k)].widget.get();
        if (!isValidSourceWidget(other)) continue;
        ZRWidget *a = other, *b = self;
        lower = ZRWidget::getLowestCommonAncestor(a, b);
        break;
    }
    for (int k = index + 1; k < int(orderedSources.size()); ++k) {
        ZRWidget* other = orderedSources[size_t(k)].widget.get();
        if (!isValidSourceWidget(other)) continue;
        ZRWidget *a = self, *b = other;
        upper = ZRWidget::getLowestCommonAncestor(a, b);
        break;
    }
}

bool TextSelectArea::mouseSelectScroll(qk::Vec2T<int> point) {
    ZRWidget* areaWidget = getTextSelectAreaWidget();
    if (areaWidget == nullptr) return false;
    const qk::RectT<int> r = areaWidget->getRectInRoot();
    const qk::DimensionConverter dims = areaWidget->dimConv();
    const auto dpi = static_cast<unsigned short>(dims.scaleDoubleToInt(96.0));
    const int edge = dims.scaleDoubleToInt(kScrollEdge);
    ZRWidget* start = getTextSelectStopWidget();
    // Without a valid stop widget the first walk is skipped, and the second starts from the
    // remembered scroller.
    if (!isValidSourceWidget(start)) start = nullptr;
    ZRWidget *lower = nullptr, *upper = nullptr;
    getSourceScrollBound(stopIndex, lower, upper);

    // The innermost scroller between the text and the pointer that can
    // still move towards the pointer takes the step.
    for (ZRWidget* w = start; w != nullptr; w = w->getParent()) {
        const ScrollInfo info = w->getScrollInfo();
        if (info.x.isScrollable() || info.y.isScrollable()) {
            // Only the part of the scroller inside the area counts. If the area spans x 0 to 300
            // and the scroller 100 to 500, the band is 100 to 300, and an edge of 10 starts
            // scrolling left of 110 or right of 290.
            const qk::RectT<int> band = intersectOrEmpty(r, w->getRectInRoot());
            const int sx = getSelectionScrollSpeed(point.x, band.x + edge, band.x + band.w - edge, dpi);
            const int sy = getSelectionScrollSpeed(point.y, band.y + edge, band.y + band.h - edge, dpi);
            if (canScrollTowards(info, sx, sy)) {
                scrollTarget = w;
                qk::Vec2T<int> delta{sx, sy};
                // The scroll is issued from the stop widget, although w is the one that passed the
                // test and is remembered.
                start->scrollByRecursive(delta);
                // The text has moved under a pointer that may be still, so the selection end is
                // worked out again at the same point.
                mouseSelectUpdateSource(stopSource, stopIndex, reversed, point);
                return true;
            }
        } else if (w == areaWidget || w == lower || w == upper) {
            break;
        }
    }

    // Outside every scroller's band: the area's own edges decide.
    const int ex = r.w <= edge ? 0 : edge;
    // An area no larger than the edge gets no inset on that axis.
    const int ey = r.h <= edge ? 0 : edge;
    const int sx = getSelectionScrollSpeed(point.x, r.x + ex, r.x + r.w - ex, dpi);
    const int sy = getSelectionScrollSpeed(point.y, r.y + ey, r.y + r.h - ey, dpi);
    for (ZRWidget* w = start != nullptr ? start : scrollTarget.get(); w != nullptr; w = w->getParent()) {
        if (!widgetCanScrollTowards(w, sx, sy)) continue;
        scrollTarget = w;
        qk::Vec2T<int> delta{sx, sy};
        w->scrollByRecursive(delta);
        return false;
    }
    return false;
}

void TextSelectArea::mouseSelectTick() {
    if (startSource == nullptr || stopSource == nullptr || !mouseSelecting) {
        endMouseDrag();
        textSelectNone();
        return;
    }
    // The order must be current before scrolling, since the neighbour search indexes the ordered
    // list with stopIndex.
    if (orderDirty) buildOrderedTextSelectSourceList();
    mouseSelectScroll(ZRWidget::getMouseMoveRootPos());
}

void TextSelectArea::mouseSelectTickStart() {
    if (ZRWidget* areaWidget = getTextSelectAreaWidget()) areaWidget->invalidateLayout(1);
}

} // namespace zr
