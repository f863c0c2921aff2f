/*
 * Keeps a widget's rectangle, padding, CSS margin and border extents and preferred size in step
 * with each other and with its children. A new rectangle goes through setRect, which carries
 * resizes down the tree by gravity, while changes that affect measurement travel up through
 * invalidateLayout. Measuring runs from getPreferredSize through the padding and CSS step to the
 * content step, which asks the children in turn; the answer stays cached until its flag is cleared
 * or a constraint it depends on changes. The stored rect leaves out margins and borders flagged as
 * outside, which the outer variants and the cached sizes include.
 */
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_table.h"
#include "zr/widget/widget_side_pool.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>

namespace zr {

namespace {

// Bits 1 and 2 form the horizontal axis, 4 and 8 the vertical one. The code below therefore masks
// with 3 and 12, and a full mask means anchored to both edges of that axis.
constexpr int kGravityLeft = 1, kGravityRight = 2, kGravityTop = 4, kGravityBottom = 8;

int16_t scaledInset(float v, float scale) {
    return int16_t(roundPx(double(v) * scale));
}

// One axis of a gravity rectangle: pos/size against the parent extent.
void toGravityAxis(bool near, bool far, int pos, int size, int parentSize, int& a, int& b) {
    // With both edges anchored, a and b are insets from the two parent edges: parent 100, pos 20
    // and size 30 give 20 and 50.
    if (near && far) {
        a = pos;
        b = parentSize - pos - size;
    } else if (far) {
        // Anchored to the far edge only, both values are distances from that edge, the widget's
        // near side first: the same numbers give 80 and 50.
        a = parentSize - pos;
        b = a - size;
    } else {
        a = pos;
        b = pos + size;
    }
}

// Inverse of toGravityAxis, provided the anchors and the parent extent are the same. Far-anchored
// 80 and 50 in a parent of 100 give back pos 20 and size 30.
void fromGravityAxis(bool near, bool far, int a, int b, int parentSize, int& pos, int& size) {
    if (near && far) {
        pos = a;
        size = parentSize - a - b;
    } else if (far) {
        pos = parentSize - a;
        size = a - b;
    } else {
        pos = a;
        size = b - a;
    }
}

// A CSS length as a widget size: border-box sizes lose the border, content
// sizes gain the padding.
int cssSizeToWidget(int size, bool borderBox, int border, int paddingSum) {
    // A border-box 100 with 4 of border becomes 96, and a content 100 with 10 of padding becomes
    // 110. A border wider than the box stops at 0.
    return borderBox ? std::max(size - border, 0) : size + paddingSum;
}

} // namespace

// ---- Rectangle and gravity -----------------------------------------------------

void ZRWidget::setRect(const qk::RectT<int>& newRect) {
    // Equal rectangles end here, which also keeps a resize from running on into a subtree whose
    // root did not change.
    if (newRect == rect) return;
    const qk::RectT<int> old = rect;
    // The new rect is stored before the callbacks, since onResized works out its deltas from rect
    // and the old size it is given.
    rect = newRect;
    const bool resized = old.w != rect.w || old.h != rect.h;
    if (resized) {
        // A nonzero pending level becomes 1 whatever it was, and zero stays zero. Whether the size
        // must be measured again is tracked separately in kPrefSizeValid.
        if (getPendingLayoutLevel() != 0) setPendingLayoutLevel(1);
        onResized(old.getSize());
    }
    if (old.x != rect.x || old.y != rect.y) onMoved(old.getPosition());
    invalidate();
}

void ZRWidget::setGravity(Gravity gravity) {
    if (gravity == getGravity()) return;
    // Gravity occupies four bits of flags, so the old four are cleared before the new ones are
    // or-ed in.
    flags = (flags & ~(uint64_t(15) << wflag::kGravity)) | (uint64_t(gravity) << wflag::kGravity);
    setFlag(wflag::kNeedsPaint, true);
    invalidateLayout(3, true);
}

GravityRect ZRWidget::getGravityRect() const {
    const int g = int(getGravity());
    // A widget without a parent is taken against its own size, so with both edges anchored and x
    // at 0 the right value is 0.
    const qk::Vec2T<int> ps = parent ? parent->rect.getSize() : rect.getSize();
    GravityRect r;
    toGravityAxis(g & kGravityLeft, g & kGravityRight, rect.x, rect.w, ps.x, r.left, r.right);
    toGravityAxis(g & kGravityTop, g & kGravityBottom, rect.y, rect.h, ps.y, r.top, r.bottom);
    return r;
}

// The four values are read under the current gravity, so when both change the gravity has to be
// set first.
void ZRWidget::setRectFromGravityRect(const GravityRect& gr) {
    const int g = int(getGravity());
    const qk::Vec2T<int> ps = parent ? parent->rect.getSize() : rect.getSize();
    qk::RectT<int> r;
    fromGravityAxis(g & kGravityLeft, g & kGravityRight, gr.left, gr.right, ps.x, r.x, r.w);
    fromGravityAxis(g & kGravityTop, g & kGravityBottom, gr.top, gr.bottom, ps.y, r.y, r.h);
    setRect(r);
}

// Here dx and dy shift the container's near edges, and dw and dh are its growth. If left padding
// goes from 0 to 10 in a widget 100 wide, dx is 10 and dw is -10: a left-anchored child moves by
// 10, a right-anchored one stays, and one anchored to both moves by 10 and loses 10 of width. With
// neither anchor, nothing changes on that axis.
void ZRWidget::applyDefaultGravityResize(ZRWidget* w, int dx, int dy, int dw, int dh) {
    const int g = int(w->getGravity());
    qk::RectT<int> r = w->rect;
    auto axis = [](bool near, bool far, int d, int dSize, int& pos, int& size) {
        if (near && far) {
            pos += d;
            size += dSize;
        } else if (near) {
            pos += d;
        } else if (far) {
            pos += d + dSize;
        }
    };
    axis(g & kGravityLeft, g & kGravityRight, dx, dw, r.x, r.w);
    axis(g & kGravityTop, g & kGravityBottom, dy, dh, r.y, r.h);
    w->setRect(r);
}

// Children anchored only to the far edge shift by the difference, those anchored to both edges
// stretch by it, and the rest keep their rect. A child that changes size through setRect gets its
// own onResized, so the change continues downwards.
void ZRWidget::onResized(qk::Vec2T<int> oldSize) {
    const int dw = rect.w - oldSize.x, dh = rect.h - oldSize.y;
    if (dw == 0 && dh == 0) return;
    for (ZRWidget* c = getFirstChild(); c; c = c->getNextSibling()) {
        const int g = int(c->getGravity());
        qk::RectT<int> r = c->rect;
        if ((g & 3) == kGravityRight)
            r.x += dw;
        else if ((g & 3) == 3)
            r.w += dw;
        if ((g & 12) == kGravityBottom)
            r.y += dh;
        else if ((g & 12) == 12)
            r.h += dh;
        c->setRect(r);
    }
}

// ---- Padding ------------------------------------------------------------------------

qk::RectT<int> ZRWidget::getPaddingRect() const {
    // In the widget's own coordinates, so the origin is the left and top padding, not rect.x and
    // rect.y.
    return {padding.left, padding.top, rect.w - padding.left - padding.right,
            rect.h - padding.top - padding.bottom};
}

// Needs the padding rectangle from before the change. Callers must take it before writing padding,
// because the new one is computed here.
void ZRWidget::onPaddingRectChanged(const qk::RectT<int>& old) {
    const qk::RectT<int> now = getPaddingRect();
    if (now == old) return;
    const int dx = now.x - old.x, dy = now.y - old.y, dw = now.w - old.w, dh = now.h - old.h;
    for (ZRWidget* c = getFirstChild(); c; c = c->getNextSibling())
        applyDefaultGravityResize(c, dx, dy, dw, dh);
}

void ZRWidget::setPadding(const qk::EdgeInset& inset, InvokeInfo info) {
    // Set even when the inset is unchanged, so that a later updatePadding leaves this explicit
    // value alone.
    setFlag(wflag::kOverridePadding, true);
    if (inset == padding) return;
    // An internal change stores the padding without shifting the children, but layout and paint
    // are still invalidated below.
    if (info == InvokeInfo::Internal) {
        padding = inset;
    } else {
        const qk::RectT<int> old = getPaddingRect();
        padding = inset;
        onPaddingRectChanged(old);
    }
    setFlag(wflag::kNeedsPaint, true);
    invalidateLayout(3, true);
}

void ZRWidget::setOverridePadding(bool on, InvokeInfo info) {
    if (getFlag(wflag::kOverridePadding) == on) return;
    setFlag(wflag::kOverridePadding, on);
    // Turning the override on keeps the present padding. Turning it off resets the padding to
    // zero, after which updatePadding may apply the CSS value again.
    if (on || padding == qk::EdgeInset()) return;
    const qk::RectT<int> old = getPaddingRect();
    padding = qk::EdgeInset();
    if (info == InvokeInfo::Normal) onPaddingRectChanged(old);
    setFlag(wflag::kNeedsPaint, true);
    invalidateLayout(3, true);
}

void ZRWidget::updatePadding() {
    if (getFlag(wflag::kOverridePadding)) return;
    if (const css::ComputedStyle* style = cssCurrentStyle()) applyCSSPaddingFromStyle(style);
}

// Only stores values: it neither moves children nor invalidates layout or paint. A null style
// leaves the present padding in place.
void ZRWidget::applyCSSPaddingFromStyle(const css::ComputedStyle* style) {
    if (style == nullptr) return;
    const css::StyleTable* table = cssNode.styleTable;
    padding = cssPaddingFor(style, table != nullptr && table->before != nullptr ? table->before->baseStyle()
                                                                                : nullptr);
    // Holds the CSS left padding alone, whereas padding.left may also include the width of the
    // ::before box.
    cssPaddingLeft = uint16_t(scaledInset(style->paddingLeft, uiScale));
}

// Each part is scaled and rounded before summing: left padding 8 and a ::before box 16 wide at
// scale 1.5 give 12 + 24 = 36.
qk::EdgeInset ZRWidget::cssPaddingFor(const css::ComputedStyle* style,
                                      const css::ComputedStyle* before) const {
    if (style == nullptr) return {};
    int left = scaledInset(style->paddingLeft, uiScale);
    // An in-flow ::before box of a fixed width takes its room from the padding.
    if (before != nullptr) left += roundPx(double(css::inFlowWidth(*before)) * uiScale);
    return {int16_t(left), scaledInset(style->paddingTop, uiScale), scaledInset(style->paddingRight, uiScale),
            scaledInset(style->paddingBottom, uiScale)};
}

// ---- CSS box extents ----------------------------------------------------------------

qk::EdgeInset ZRWidget::getMarginInset() const {
    // Without the state flag or a current style the margin counts as zero. Negative margins are
    // raised to 0 below, so they cannot pull the outer rectangle inside rect.
    const css::ComputedStyle* s = getStateFlag(sflag::kMarginOutside) ? cssCurrentStyle() : nullptr;
    if (s == nullptr) return {};
    auto m = [this](float v) { return int16_t(std::max(0, roundPx(double(v) * uiScale))); };
    return {m(s->marginLeft), m(s->marginTop), m(s->marginRight), m(s->marginBottom)};
}

qk::EdgeInset ZRWidget::getBorderWidthInset() const {
    const css::ComputedStyle* s = getStateFlag(sflag::kBorderOutside) ? cssCurrentStyle() : nullptr;
    if (s == nullptr) return {};
    return {scaledInset(s->borderLeft, uiScale), scaledInset(s->borderTop, uiScale),
            scaledInset(s->borderRight, uiScale), scaledInset(s->borderBottom, uiScale)};
}

qk::EdgeInset ZRWidget::getOuterInset() const {
    const qk::EdgeInset b = getBorderWidthInset();
    const qk::EdgeInset m = getMarginInset();
    return {int16_t(b.left + m.left), int16_t(b.top + m.top), int16_t(b.right + m.right),
            int16_t(b.bottom + m.bottom)};
}

qk::RectT<int> ZRWidget::getOuterRect() const {
    const qk::EdgeInset o = getOuterInset();
    return rect.expand(o.left, o.top, o.right, o.bottom);
}

// Inverse of getOuterRect as long as the insets fit; if they exceed the outer size, width and
// height stop at 0. An outer width of 100 with 5 of margin and 2 of border on each side leaves a
// rect 86 wide.
void ZRWidget::setOuterRect(const qk::RectT<int>& outer) {
    if (!getStateFlag(sflag::kMarginOutside) && !getStateFlag(sflag::kBorderOutside)) {
        setRect(outer);
        return;
    }
    const qk::EdgeInset o = getOuterInset();
    qk::RectT<int> r = outer.shrink(o.left, o.top, o.right, o.bottom);
    r.w = std::max(r.w, 0);
    r.h = std::max(r.h, 0);
    setRect(r);
}

qk::RectT<int> ZRWidget::getBorderBoxRect() const {
    const qk::EdgeInset b = getBorderWidthInset();
    return rect.expand(b.left, b.top, b.right, b.bottom);
}

// Adds to the cached values in place, so it must run once per measurement; a second run would
// count margins and borders twice.
void ZRWidget::bakeOuterInsetIntoCachedPrefSize() {
    if (!getStateFlag(sflag::kMarginOutside) && !getStateFlag(sflag::kBorderOutside)) return;
    const qk::EdgeInset o = getOuterInset();
    const int dw = o.left + o.right, dh = o.top + o.bottom;
    PreferredSize& p = cachedPreferredSize;
    p.minWidth += dw, p.prefWidth += dw, p.maxWidth += dw;
    p.minHeight += dh, p.prefHeight += dh, p.maxHeight += dh;
}

// ---- Layout parameters -----------------------------------------------------------

void ZRWidget::setLayoutParams(const LayoutParams& params) {
    auto& pool = WidgetSidePool<LayoutParams>::instance();
    // The slot is allocated on first use and reused by later calls, so a widget that was never
    // given layout params takes no room in the pool.
    if (layoutParamsHandle == kNoHandle) layoutParamsHandle = pool.alloc();
    if (LayoutParams* slot = pool.get(layoutParamsHandle)) *slot = params;
    setFlag(wflag::kNeedsPaint, true);
    invalidateLayout(3, true);
}

void ZRWidget::clearLayoutParams() {
    if (layoutParamsHandle == kNoHandle) return;
    WidgetSidePool<LayoutParams>::instance().free(layoutParamsHandle);
    setFlag(wflag::kNeedsPaint, true);
    invalidateLayout(3, true);
}

const LayoutParams* ZRWidget::getLayoutParams() const {
    return WidgetSidePool<LayoutParams>::instance().get(layoutParamsHandle);
}

// A scale of 1.5 gives the pair 96 and 144. The clamp keeps the second value above zero and within
// 16 bits.
qk::DimensionConverter ZRWidget::dimConv() const {
    return {96, uint16_t(std::clamp(roundPx(double(uiScale) * 96), 1, 65535))};
}

// ---- Invalidation ----------------------------------------------------------------

LayoutInvalidation ZRWidget::onInvalidateLayout(LayoutInvalidation level) {
    // Level 1 keeps the cached preferred size, while 2 and 3 drop it. The pending level is only
    // raised here, so a weaker request cannot hide a stronger one.
    if (level > 1) setFlag(wflag::kPrefSizeValid, false);
    if (level > getPendingLayoutLevel()) setPendingLayoutLevel(level);
    // The result is the level for the parent: 3 stays 3, so the parent's cached size goes too,
    // while 2 becomes 1, which leaves that size cached.
    return level == 3 ? 3 : 1;
}

void ZRWidget::invalidateLayout(LayoutInvalidation level, bool invalidatePaint) {
    if (level == 0) {
        if (invalidatePaint) invalidate();
        return;
    }
    if (invalidatePaint) setFlag(wflag::kNeedsPaint, true);
    LayoutInvalidation r = onInvalidateLayout(level);
    // A widget that is gone or in process records the request on itself but does not disturb its
    // ancestors.
    if (getVisibility() == Visibility::Gone || getFlag(wflag::kInProcess)) return;
    // Read from the flags and not from the argument, so paint work recorded earlier is announced
    // as well.
    const bool paintNews = getFlag(wflag::kNeedsPaint) || getFlag(wflag::kChildNeedsPaint);
    for (ZRWidget* a = parent; a; a = a->parent) {
        // Each ancestor's answer becomes the level for the next one up. An ancestor in process is
        // still marked, but the walk ends there.
        r = a->onInvalidateLayout(r);
        if (paintNews) a->setFlag(wflag::kChildNeedsPaint, true);
        if (a->getFlag(wflag::kInProcess)) break;
    }
}

// ---- Preferred size --------------------------------------------------------------

PreferredSize ZRWidget::getPreferredSize(SizeConstraints constraints) {
    // An out-of-flow widget asks its parent for no room, so it reports zeros and caches them as a
    // valid result.
    if (getStateFlag(sflag::kOutOfFlow)) {
        cachedPreferredSize = {0, 0, 0, 0, 0, 0, 0};
        cachedSizeConstraints = constraints;
        setFlag(wflag::kPrefSizeValid, true);
        return cachedPreferredSize;
    }
    const LayoutParams* lp = getLayoutParams();
    LayoutParams px;
    if (lp != nullptr) {
        px = uiScale != 1.0f ? layoutParamsDipToPx(*lp, dimConv()) : *lp;
        // Constraints are narrowed before the cache test, so cachedSizeConstraints holds narrowed
        // values and has to be compared with narrowed ones.
        constraints.width = uint16_t(
            std::clamp(SizeConstraints::constrainByLPMax(constraints.width, px.minWidth, px.maxWidth), 0,
                       SizeConstraints::kNone));
        constraints.height = uint16_t(
            std::clamp(SizeConstraints::constrainByLPMax(constraints.height, px.minHeight, px.maxHeight), 0,
                       SizeConstraints::kNone));
    }
    bool measure = !getFlag(wflag::kPrefSizeValid);
    // A changed constraint matters only if the cached result depended on it: value 1 stands for
    // height and 2 for width. A result with dependency 2 survives a new height but not a new
    // width.
    if (!measure && !(constraints == cachedSizeConstraints)) {
        const uint32_t dep = cachedPreferredSize.dependency;
        const bool hChanged = constraints.height != cachedSizeConstraints.height;
        const bool wChanged = constraints.width != cachedSizeConstraints.width;
        measure = ((dep & 1) && hChanged) || ((dep & 2) && wChanged);
    }
    if (!measure) return cachedPreferredSize;
    ensureCSSUpdated();
    invokeFontUpdates();
    // Marked valid before measuring, so that an invalidation raised during the measurement clears
    // the flag again and the next call measures afresh.
    setFlag(wflag::kPrefSizeValid, true);
    cachedPreferredSize = onCalculatePreferredSize(constraints);
    cachedSizeConstraints = constraints;
    // Layout params apply to the size without its outer inset, so margins and borders are added
    // after them. The parent sees the outer size, which matches what setOuterRect takes.
    if (lp != nullptr) cachedPreferredSize.applyLayoutParams(px);
    bakeOuterInsetIntoCachedPrefSize();
    return cachedPreferredSize;
}

PreferredSize ZRWidget::onCalculatePreferredSize(SizeConstraints constraints) {
    PreferredSize s = onCalculatePreferredContentSize(constraints);
    const css::StyleTable* table = cssNode.styleTable;
    if (table == nullptr && !getFlag(wflag::kOverridePadding) && padding == qk::EdgeInset()) return s;
    const int padW = padding.left + padding.right, padH = padding.top + padding.bottom;
    s.minWidth += padW, s.prefWidth += padW, s.maxWidth += padW;
    s.minHeight += padH, s.prefHeight += padH, s.maxHeight += padH;
    if (const css::ComputedStyle* style =
            table ? cssLayoutStyle(table, (table->flags & css::StyleTable::kLayoutDiffers) != 0) : nullptr) {
        const bool borderBox = style->boxSizing == css::ComputedStyle::BoxSizing::BorderBox;
        // Outside borders are taken off here because getPreferredSize adds them back later: a
        // border-box width of 100 with 2 of border on each side gives 96 here and, without
        // margins, 100 in the end.
        const bool borderOut = getStateFlag(sflag::kBorderOutside);
        const int bW =
            borderOut ? roundPx(style->borderLeft * uiScale) + roundPx(style->borderRight * uiScale) : 0;
        const int bH =
            borderOut ? roundPx(style->borderTop * uiScale) + roundPx(style->borderBottom * uiScale) : 0;
        auto px = [this](float v) { return roundPx(double(v) * uiScale); };
        auto width = [&](float v) { return cssSizeToWidget(px(v), borderBox, bW, padW); };
        auto height = [&](float v) { return cssSizeToWidget(px(v), borderBox, bH, padH); };
        // The order matters. A fixed length sets the preferred size and may raise the minimum, the
        // CSS maximum then pulls the minimum down, and the CSS minimum comes last so it can raise
        // it again. Negative lengths are skipped.
        if (style->width >= 0)
            s.minWidth = std::max(s.minWidth, width(style->width)), s.prefWidth = width(style->width);
        if (style->height >= 0)
            s.minHeight = std::max(s.minHeight, height(style->height)), s.prefHeight = height(style->height);
        if (style->maxWidth >= 0)
            s.maxWidth = width(style->maxWidth), s.minWidth = std::min(s.minWidth, s.maxWidth);
        if (style->maxHeight >= 0)
            s.maxHeight = height(style->maxHeight), s.minHeight = std::min(s.minHeight, s.maxHeight);
        if (style->minWidth >= 0) s.minWidth = std::max(s.minWidth, width(style->minWidth));
        if (style->minHeight >= 0) s.minHeight = std::max(s.minHeight, height(style->minHeight));
    }
    s.makeConsistent();
    return s;
}

// Children share the same area, so each axis takes the largest child value and not a sum: children
// preferring 40 and 60 give 60. Without children the default PreferredSize is returned.
PreferredSize ZRWidget::onCalculatePreferredContentSize(SizeConstraints constraints) {
    PreferredSize result;
    if (children.isEmpty()) return result;
    auto inner = [](int c, int pad) {
        // An absent limit has to stay absent, since subtracting padding from kNone would turn it
        // into a real one. A limit of 100 with 10 of padding on each side becomes 80.
        return c == SizeConstraints::kNone ? SizeConstraints::kNone
                                           : std::clamp(c - pad, 0, SizeConstraints::kNone);
    };
    const SizeConstraints childConstraints{uint16_t(inner(constraints.width, padding.left + padding.right)),
                                           uint16_t(inner(constraints.height, padding.top + padding.bottom))};
    int maxW = 0, maxH = 0;
    for (ZRWidget* c = getFirstChild(); c; c = c->getNextSibling()) {
        if (c->getVisibility() == Visibility::Gone) continue;
        const PreferredSize ps = c->getPreferredSize(childConstraints);
        result.minWidth = std::max(result.minWidth, ps.minWidth);
        result.prefWidth = std::max(result.prefWidth, ps.prefWidth);
        result.minHeight = std::max(result.minHeight, ps.minHeight);
        result.prefHeight = std::max(result.prefHeight, ps.prefHeight);
        maxW = std::max(maxW, ps.maxWidth);
        maxH = std::max(maxH, ps.maxHeight);
        // The parent's result depends on whatever its measured children depended on;
        // getPreferredSize uses this to decide whether the cache can be reused.
        result.dependency |= ps.dependency;
    }
    const int g = int(getGravity());
    // An axis anchored to both edges keeps the default maximum instead of the children's largest.
    // Either way the maximum is then held at or above the preferred size.
    if ((g & 3) != 3) result.maxWidth = maxW;
    if ((g & 12) != 12) result.maxHeight = maxH;
    result.maxWidth = std::max(result.prefWidth, result.maxWidth);
    result.maxHeight = std::max(result.prefHeight, result.maxHeight);
    return result;
}

void ZRWidget::onInflateChild(ZRWidget* child, const InflateInfo& info) {
    (void)info;
    if (child->getVisibility() == Visibility::Gone) return;
    qk::RectT<int> r = getPaddingRect();
    const int g = int(child->getGravity());
    // A child with Gravity::All fills the padding rectangle, so it is not measured at all.
    if (g != int(Gravity::All)) {
        const PreferredSize ps = child->getPreferredSize({});
        if ((g & 3) != 3) {
            // The position must be set before the width, since right() still needs the old width.
            // A padding rectangle at 10 and 80 wide puts a right-anchored child of preferred width
            // 30 at 60.
            if (g & kGravityRight) r.x = r.right() - ps.prefWidth;
            r.w = ps.prefWidth;
        }
        if ((g & 12) != 12) {
            if (g & kGravityBottom) r.y = r.bottom() - ps.prefHeight;
            r.h = ps.prefHeight;
        }
    }
    // The preferred size includes margins and outside borders, so r is an outer rectangle and
    // setOuterRect takes them off again.
    child->setOuterRect(r);
}

} // namespace zr
