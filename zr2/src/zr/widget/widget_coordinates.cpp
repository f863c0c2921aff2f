/*
 * Converts points and rectangles between a widget's coordinates and those of an ancestor, the root
 * or another widget, and clips rectangles to the boxes of the ancestors. The conversions are
 * chains of stepUp() or stepDown(), one per parent link. Rectangles are converted by their centre
 * and keep their size. The last part handles positions and sizes in design units and works out
 * scroll distances.
 */
#include "qk/container/small_vector.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>

namespace zr {

namespace {

using Point = qk::Vec2T<int>;

// One step from w's coordinates into its parent's, and back.
Point stepUp(const ZRWidget* w, Point p) {
    // The transform is handled in w's own coordinates, before the offsets are added; stepDown()
    // reverses both steps in the opposite order. Without a transform, x 50 in a widget at x 10
    // with translation -30 becomes 30, and stepDown() brings 30 back to 50.
    p = w->removeRenderTransform(p);
    const Point t = w->getChildTranslation();
    return {p.x + w->getRect().x + t.x, p.y + w->getRect().y + t.y};
}

Point stepDown(const ZRWidget* w, Point p) {
    const Point t = w->getChildTranslation();
    return w->applyRenderTransform({p.x - w->getRect().x - t.x, p.y - w->getRect().y - t.y});
}

// The rectangle forms move the centre and keep the size.
template <typename Fn> qk::RectT<int> byCentre(const qk::RectT<int>& r, Fn convert) {
    // The same truncated half is added and taken off, so an odd size causes no drift: x 10, w 5
    // has its centre at 12 and returns to 10.
    const Point c = convert(Point{r.x + r.w / 2, r.y + r.h / 2});
    return {c.x - r.w / 2, c.y - r.h / 2, r.w, r.h};
}

bool positive(const qk::RectT<int>& r) {
    return r.w >= 1 && r.h >= 1;
}

qk::RectT<int> intersect(const qk::RectT<int>& a, const qk::RectT<int>& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.right(), b.right()), y1 = std::min(a.bottom(), b.bottom());
    // Rectangles that merely touch have no overlap: 0 to 10 and 10 to 20 give x0 = x1 = 10, hence
    // empty.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

// The widget's own box in its own coordinates. The translation moves the coordinates against the
// box, so with translation -30 the box starts at x 30.
qk::RectT<int> ZRWidget::ownBox() const {
    const Point t = getChildTranslation();
    return {-t.x, -t.y, rect.w, rect.h};
}

Point ZRWidget::convertToRoot(Point point) const {
    // The root takes no step, so its own position and translation are not added.
    for (const ZRWidget* w = this; w->parent; w = w->parent)
        point = stepUp(w, point);
    return point;
}

Point ZRWidget::convertFromRoot(Point point) const {
    qk::SmallVector<const ZRWidget*, 32> chain;
    for (const ZRWidget* w = this; w->parent; w = w->parent)
        chain.push_back(w);
    // The chain was collected from the widget upward; it is applied backwards because the step
    // nearest the root must come first.
    for (size_t i = chain.size(); i-- > 0;)
        point = stepDown(chain[i], point);
    return point;
}

// The ancestor is expected in the parent chain; for any other widget the walk goes on through the
// root's own step. A null ancestor returns the point unchanged.
Point ZRWidget::convertToAncestor(Point point, const ZRWidget* ancestor) const {
    if (ancestor == nullptr) return point;
    for (const ZRWidget* w = this; w && w != ancestor; w = w->parent)
        point = stepUp(w, point);
    return point;
}

Point ZRWidget::convertFromAncestor(Point point, const ZRWidget* ancestor) const {
    // Checked first, because the loop below stops only at the ancestor.
    if (ancestor == nullptr || ancestor == this || !ancestor->isAncestorOf(this)) return point;
    qk::SmallVector<const ZRWidget*, 32> chain;
    for (const ZRWidget* w = this; w != ancestor; w = w->parent)
        chain.push_back(w);
    for (size_t i = chain.size(); i-- > 0;)
        point = stepDown(chain[i], point);
    return point;
}

// Without viewports the screen is the root's coordinate space.
Point ZRWidget::convertToScreen(Point point) const {
    return convertToRoot(point);
}
Point ZRWidget::convertFromScreen(Point point) const {
    return convertFromRoot(point);
}

Point ZRWidget::convertToWidget(Point point, const ZRWidget* widget) const {
    if (widget == this || widget == nullptr) return point;
    // Goes through the root's space, so both widgets need the same root for a meaningful result.
    return widget->convertFromScreen(convertToScreen(point));
}

qk::RectT<int> ZRWidget::convertToRoot(const qk::RectT<int>& r) const {
    return byCentre(r, [this](Point p) { return convertToRoot(p); });
}
qk::RectT<int> ZRWidget::convertFromRoot(const qk::RectT<int>& r) const {
    return byCentre(r, [this](Point p) { return convertFromRoot(p); });
}
qk::RectT<int> ZRWidget::convertToAncestor(const qk::RectT<int>& r, const ZRWidget* ancestor) const {
    return byCentre(r, [this, ancestor](Point p) { return convertToAncestor(p, ancestor); });
}
qk::RectT<int> ZRWidget::convertFromAncestor(const qk::RectT<int>& r, const ZRWidget* ancestor) const {
    return byCentre(r, [this, ancestor](Point p) { return convertFromAncestor(p, ancestor); });
}

qk::RectT<int> ZRWidget::getPaddingRectInRoot() const {
    return convertToRoot(getPaddingRect());
}
qk::RectT<int> ZRWidget::getPaddingRectInAncestor(const ZRWidget* ancestor) const {
    return convertToAncestor(getPaddingRect(), ancestor);
}

qk::RectT<int> ZRWidget::getRectInRoot() const {
    // rect is in the parent's coordinates, which for a child of the root are already the root's.
    if (parent == nullptr || parent->parent == nullptr) return rect;
    return parent->convertToRoot(rect);
}

qk::RectT<int> ZRWidget::getRectInAncestor(const qk::RectT<int>& r, const ZRWidget* ancestor,
                                           bool clipped) const {
    if (!clipped) {
        return byCentre(r, [this, ancestor](Point p) {
            return ancestor ? convertToAncestor(p, ancestor) : convertToRoot(p);
        });
    }
    // The clipped form cuts the rectangle after every step and returns an empty one as soon as
    // nothing is left. A null ancestor means going up to the root.
    if (!positive(r)) return {};
    qk::RectT<int> cur = r;
    for (const ZRWidget* w = this; w->parent && w != ancestor; w = w->parent) {
        const ZRWidget* p = w->parent;
        cur = byCentre(cur, [w](Point q) { return stepUp(w, q); });
        if (!positive(p->rect)) return {};
        // cur and the box are both in p's coordinates here, and the ancestor's own box clips too.
        // For example, x 80, w 100 in an untranslated parent 120 wide leaves x 80, w 40.
        cur = intersect(cur, p->ownBox());
        if (!positive(cur)) return {};
        if (p == ancestor) break;
    }
    return cur;
}

qk::RectT<int> ZRWidget::getClippedRect(const qk::RectT<int>& r) const {
    const qk::RectT<int> inRoot = getRectInAncestor(r, nullptr, true);
    if (!positive(inRoot)) return {};
    // Only the corner is mapped back; the size is carried over, as in the other rectangle
    // conversions.
    const Point origin = convertFromRoot(inRoot.getPosition());
    return {origin.x, origin.y, inRoot.w, inRoot.h};
}

// Checks each link on its own: the widget's full rect must overlap its parent's box. Render
// transforms are not considered, and what one parent cuts off is not carried to the next. A null
// or unrelated ancestor gives false once the root is reached.
bool ZRWidget::isInViewInAncestors(const ZRWidget* ancestor) const {
    for (const ZRWidget* w = this; w != ancestor; w = w->parent) {
        const ZRWidget* p = w->parent;
        if (p == nullptr) return false;
        if (!positive(w->rect) || !positive(p->rect)) return false;
        const Point t = p->getChildTranslation();
        const qk::RectT<int> visible(-t.x, -t.y, p->rect.w, p->rect.h);
        if (!positive(intersect(w->rect, visible))) return false;
    }
    return true;
}

// ---- Design units --------------------------------------------------------------------

void ZRWidget::setPositionDip(Point position) {
    const Point px = dimConv().dipToPx(position);
    // The size stays as it is in pixels and is not converted to design units and back, which could
    // round it.
    setRect(px.x, px.y, rect.w, rect.h);
}
Point ZRWidget::getPositionDip() const {
    return dimConv().pxToDip(rect.getPosition());
}
void ZRWidget::setSizeDip(Point size) {
    const Point px = dimConv().dipToPx(size);
    setRect(rect.x, rect.y, px.x, px.y);
}
Point ZRWidget::getSizeDip() const {
    return dimConv().pxToDip(rect.getSize());
}

// Scales delta by the smallest extent among the view and the padding rectangles of the widget's
// ancestors, taken per axis. With delta.y 0.5, pageScrollScale 0.5, a view 600 high and an
// ancestor 400 high, the result is 100 pixels.
Point ZRWidget::calculateScrollAmount(qk::Vec2T<float> delta, const ZRWidget* widget, Point viewSize,
                                      float pageScrollScale) {
    int w = viewSize.x, h = viewSize.y;
    for (const ZRWidget* a = widget ? widget->parent : nullptr; a; a = a->parent) {
        const qk::RectT<int> pr = a->getPaddingRect();
        // An ancestor with an empty padding rectangle is skipped, as it would otherwise bring the
        // extent down to zero.
        if (pr.w > 0 && pr.h > 0) {
            w = std::min(w, pr.w);
            h = std::min(h, pr.h);
        }
    }
    auto amount = [pageScrollScale](float d, int extent) {
        // An extent below 2 counts as 1, so a zero or negative view size neither cancels nor
        // reverses the delta.
        return roundPx(double(d) * pageScrollScale * (extent >= 2 ? extent : 1));
    };
    return {amount(delta.x, w), amount(delta.y, h)};
}

} // namespace zr
