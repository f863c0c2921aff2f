#include "zr/graphics/render/draw_list.h"
#include "zr/text/zr_edit_field_custom.h"

#include "zr/animation/widget_scrolling.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

bool present(const ZRWidget& w) { return w.getVisibility() != Visibility::Gone; }

int limitConstraint(int v) { return std::clamp(v, 0, int(SizeConstraints::kNone)); }

} // namespace

// ---- Scrolling -----------------------------------------------------------------------

void ZREditFieldCustom::scrollTo(qk::Vec2T<int64_t> pos, bool clamp) {
    scrollToInternal({int(pos.x), int(pos.y)}, clamp, false);
}

void ZREditFieldCustom::scrollToInternal(qk::Vec2T<int> pos, bool clamp, bool force) {
    if (scrollLock != 0) return;
    setStyleEditFont();
    const int viewW = scrollRoot.getRect().w - edit->gutterWidth;
    const int viewH = scrollRoot.getRect().h;
    const qk::Vec2T<int> content = edit->getPaddedContentSize();
    const int maxX = std::max(content.x - viewW, 0);
    const int maxY = std::max(content.y - viewH, 0);
    int x = pos.x, y = pos.y;
    if (clamp) {
        x = std::clamp(x, 0, maxX);
        y = std::clamp(y, 0, maxY);
    }
    if (!force && x == scrollInfo.x.position && y == scrollInfo.y.position && maxX == scrollInfo.x.max &&
        maxY == scrollInfo.y.max && x == edit->scrollX && y == edit->scrollY)
        return;
    ++scrollLock;
    scrollInfo.x = {0, maxX, x};
    scrollInfo.y = {0, maxY, y};
    const auto mirror = [](ZRScrollBar& bar, int value, int view, int size, int max) {
        const int v = std::clamp(value, 0, std::max(size, 0));
        const int end = std::clamp(value + view, v, std::max(size, v));
        bar.setLimits(0, max, end - v);
        bar.setValueDouble(v);
    };
    mirror(scrollbarX, x, viewW, content.x, maxX);
    mirror(scrollbarY, y, viewH, content.y, maxY);
    edit->scrollX = x;
    edit->scrollY = y;
    --scrollLock;
    invalidate();
    if (isFocused() && isCaretInView()) caretBlinkStart();
}

void ZREditFieldCustom::scroll(qk::Vec2T<int> delta, bool smooth) {
    if (scrollLock != 0) return;
    const int x = int(scrollInfo.x.position) - delta.x;
    const int y = edit->multiline ? int(scrollInfo.y.position) - delta.y : int(scrollInfo.y.position);
    // Without a scroller to animate it the caret's scroll lands at once.
    if (!smooth || !scrollToSmooth(this, {x, y})) scrollTo({x, y}, true);
}

void ZREditFieldCustom::contentSizeChanged() { scrollTo({scrollInfo.x.position, scrollInfo.y.position}, true); }

bool ZREditFieldCustom::isCaretInView() const {
    if (edit->readOnly) return false;
    const int cx = edit->caret.x + edit->paddingLeft, cy = edit->caret.y + edit->paddingTop;
    const int x = int(scrollInfo.x.position), y = int(scrollInfo.y.position);
    const int viewW = scrollRoot.getRect().w - edit->gutterWidth, viewH = scrollRoot.getRect().h;
    return cx >= x - edit->caret.width && cx <= x + viewW && cy >= y - edit->caret.height && cy <= y + viewH;
}

// ---- Layout --------------------------------------------------------------------------

void ZREditFieldCustom::placeContentRoot(bool subtractScrollbars) {
    qk::RectT<int> r = getPaddingRect();
    if (subtractScrollbars) {
        if (present(scrollbarY)) r.w -= scrollbarY.getRect().w;
        if (present(scrollbarX)) r.h -= scrollbarX.getRect().h;
    }
    r.w = std::max(r.w, 0);
    r.h = std::max(r.h, 0);
    contentRoot.setRect(r);
}

qk::RectT<int> ZREditFieldCustom::getVisibleRect() const {
    qk::RectT<int> r = getPaddingRect();
    if (present(scrollbarY)) r.w -= scrollbarY.getRect().w;
    if (present(scrollbarX)) r.h -= scrollbarX.getRect().h;
    return r;
}

qk::RectT<int> ZREditFieldCustom::getVisibleTextAreaRect() const {
    const qk::RectT<int>& c = contentRoot.getRect();
    const qk::RectT<int>& s = scrollRoot.getRect();
    return {c.x + s.x, c.y + s.y, s.w, s.h};
}

qk::RectT<int> ZREditFieldCustom::getVisibleTextAreaRectNoGutter() const {
    qk::RectT<int> r = getVisibleTextAreaRect();
    r.x += edit->gutterWidth;
    r.w -= edit->gutterWidth;
    return r;
}

void ZREditFieldCustom::layoutTextArea() {
    placeContentRoot(true);
    const qk::RectT<int>& c = contentRoot.getRect();
    contentRoot.validateLayout(
        SizeConstraints{uint16_t(limitConstraint(c.w)), uint16_t(limitConstraint(c.h))});
    edit->setLayoutSize(scrollRoot.getRect().w, scrollRoot.getRect().h, false);
    scrollToInternal({int(scrollInfo.x.position), int(scrollInfo.y.position)}, true, false);
    checkCaretChange(true);
}

void ZREditFieldCustom::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    setStyleEditFont();
    layoutTextArea();
}

void ZREditFieldCustom::onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) {
    ZRWidget::onPaddingRectChanged(oldPaddingRect);
    edit->paddingLeft = edit->paddingTop = edit->paddingRight = edit->paddingBottom = 0;
    reserveRoomAboveFirstLine();
    scrollRoot.invalidateLayout(3);
    placeContentRoot(false);
}

void ZREditFieldCustom::onUIScaleChanged(float scale) {
    ZRWidget::onUIScaleChanged(scale);
    edit->setDpi(uint16_t(std::lround(uiScale * 96.0f)));
    const int bw = scrollbarY.getPreferredSize(SizeConstraints{}).prefWidth;
    const int bh = scrollbarX.getPreferredSize(SizeConstraints{}).prefHeight;
    const int w = rect.w, h = rect.h;
    scrollbarX.setRect(0, h - bh, w - bw, bh);
    scrollbarY.setRect(w - bw, 0, bw, h);
    onResized({w, h});
}

void ZREditFieldCustom::updateScrollbarVisibility(bool show) {
    Visibility v = Visibility::Gone;
    if (show && !hideScrollbar) v = edit->adaptToContent ? Visibility::Gone : Visibility::Visible;
    scrollbarY.setVisibility(v);
    placeContentRoot(true);
}

void ZREditFieldCustom::setHideScrollbar(bool on) {
    if (on == hideScrollbar) return;
    hideScrollbar = on;
    updateScrollbarVisibility(edit->multiline);
}

void ZREditFieldCustom::setAdaptToContentSize(bool on) {
    if (on == edit->adaptToContent) return;
    edit->adaptToContent = on;
    scrollRoot.invalidateLayout(3);
    updateScrollbarVisibility(edit->multiline);
}

void ZREditFieldCustom::setTightWrap(bool on) {
    if (on == tightWrap) return;
    tightWrap = on;
    scrollRoot.invalidateLayout(3);
}

void ZREditFieldCustom::setVirtualWidth(int px) {
    if (px == virtualWidth) return;
    virtualWidth = px;
    if (edit->wrapping && edit->adaptToContent) scrollRoot.invalidateLayout(3);
}

void ZREditFieldCustom::setScrollbarModeX(ScrollbarMode mode) {
    if (mode == scrollbarModeX) return;
    scrollbarModeX = mode;
    invalidateLayout(2);
}

void ZREditFieldCustom::setScrollbarModeY(ScrollbarMode mode) {
    if (mode == scrollbarModeY) return;
    scrollbarModeY = mode;
    invalidateLayout(2);
}

// ---- Preferred size --------------------------------------------------------------------

PreferredSize ZREditFieldCustom::onCalculatePreferredContentSize(SizeConstraints constraints) {
    const qk::EdgeInset& p = getPadding();
    const auto reduce = [](int c, int by) {
        return c >= SizeConstraints::kNone ? int(SizeConstraints::kNone) : limitConstraint(c - by);
    };
    SizeConstraints inner{uint16_t(reduce(constraints.width, p.left + p.right)),
                          uint16_t(reduce(constraints.height, p.top + p.bottom))};
    PreferredSize size = contentRoot.getPreferredSize(inner);
    if (present(scrollbarY)) {
        const PreferredSize bar = scrollbarY.getPreferredSize(SizeConstraints{});
        size.minWidth += bar.minWidth;
        size.prefWidth += bar.prefWidth;
        size.maxWidth += bar.maxWidth;
    }
    if (present(scrollbarX)) {
        const PreferredSize bar = scrollbarX.getPreferredSize(SizeConstraints{});
        size.minHeight += bar.minHeight;
        size.prefHeight += bar.prefHeight;
        size.maxHeight += bar.maxHeight;
    }
    return size;
}

ZREditFieldCustom* ZREditFieldScrollRoot::field() const {
    ZRWidget* box = getParent();
    return box != nullptr ? typedCast<ZREditFieldCustom>(box->getParent()) : nullptr;
}

PreferredSize ZREditFieldScrollRoot::onCalculatePreferredContentSize(SizeConstraints constraints) {
    PreferredSize size;
    ZREditFieldCustom* f = field();
    if (f == nullptr) return size;
    f->setStyleEditFont();
    StyleEdit& e = f->engine();
    const int lh = f->lineHeight();
    const int padW = e.paddingLeft + e.paddingRight, padH = e.paddingTop + e.paddingBottom;
    size.maxHeight = 10000;
    size.dependency = 0;
    if (e.adaptToContent) {
        const bool known = constraints.width < SizeConstraints::kNone;
        const int oldW = e.layoutWidth, oldH = e.layoutHeight;
        if (e.wrapping) {
            e.setLayoutSize(known ? int(constraints.width) : f->getVirtualWidth(), e.layoutHeight, true);
            size.dependency = 2;
        }
        const qk::Vec2T<int> content = e.getPaddedContentSize();
        if (e.wrapping) {
            if (known)
                size.prefWidth = e.hasMultiLineBlock && !f->getTightWrap() ? int(constraints.width)
                                                                          : std::min(content.x, int(constraints.width));
            else
                size.prefWidth = content.x;
            e.setLayoutSize(oldW, oldH, true);
        } else {
            size.prefWidth = content.x;
        }
        size.minWidth = 1;
        size.minHeight = size.prefHeight = size.maxHeight = std::max(content.y, lh + padH);
    } else {
        size.minHeight = size.prefHeight = padH + lh;
        size.minWidth = padW;
        if (e.multiline) {
            size.prefWidth = padW + 10 * lh;
            size.prefHeight = padH + 5 * lh;
        } else {
            size.prefWidth = 0;
            size.maxHeight = padH + lh;
        }
    }
    size.prefWidth = std::max(size.prefWidth, size.minWidth) + e.gutterWidth;
    size.maxWidth = e.gutterWidth + 10000;
    return size;
}

// ---- Viewport --------------------------------------------------------------------------

qk::Vec2T<int> ZREditFieldScrollRoot::getChildTranslation() const {
    ZREditFieldCustom* f = field();
    if (f == nullptr) return {};
    const ScrollInfo info = f->getScrollInfo();
    return {-int(info.x.position), -int(info.y.position)};
}

HitStatus ZREditFieldScrollRoot::getHitStatus(qk::Vec2T<int> point, bool touch) const {
    if (ZRWidget::getHitStatus(point, touch) == HitStatus::None) return HitStatus::None;
    return getWidgetAt(point, false, nullptr) != nullptr ? HitStatus::Hit : HitStatus::None;
}

void ZREditFieldScrollRoot::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                            ZRWidget* firstChild) {
    if (getFirstChild() == nullptr) return;
    list->pushState();
    list->intersectScissor(getPaddingRect());
    ZRWidget::onPaintChildren(list, props, clip, firstChild);
    list->popState();
}

} // namespace zr
