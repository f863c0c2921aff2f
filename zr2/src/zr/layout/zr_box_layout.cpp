/*
 * Lines children up along one main axis and scrolls or clips them when they overflow. Setters
 * change the settings and invalidate; a layout invalidation above level 1 marks the box dirty, and
 * the next validateLayout call builds parameters, has LayoutProcessor place the children, then
 * updates the overflow range and scroll offset. Preferred-size measurement uses the same
 * parameters, but with the caller's constraints in place of the current rectangle. While an
 * animation layout exists, it supplies the sizes and holds the gap-drag values; otherwise those
 * values sit in each child's layout data. Scrolling moves no child rectangle, since
 * getChildTranslation supplies the shift.
 */
#include "zr/layout/zr_box_layout.h"

#include "zr/layout/gap_drag_state.h"
#include "zr/layout/layout_stats.h"
#include "zr/layout/widget_animation_layout.h"

#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_context.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {
constexpr ZRID kAxisXClass = makeZRID("axis-x");
constexpr ZRID kAxisYClass = makeZRID("axis-y");
constexpr ZRID kGapDragClass = makeZRID("gap-drag");
constexpr int kNone = SizeConstraints::kNone;

// Brings a length into 0..kNone so that the casts to uint16_t below cannot wrap: -5 becomes 0, and
// anything above kNone counts as unconstrained.
int clampConstraint(int v) {
    return std::clamp(v, 0, kNone);
}
} // namespace

// Sets the axis field directly because setAxis returns early when the axis is unchanged, which
// would leave an X box without its CSS class.
ZRBoxLayout::ZRBoxLayout(LayoutAxis axis) {
    settings.axis = axis;
    setGravity(Gravity(15));
    setFlag(wflag::kTextSelectPress, true);
    addCSSClass(axis == LayoutAxis::X ? kAxisXClass : kAxisYClass);
}

// The shared gap state is released first, while the children it may refer to still exist. Virtual
// calls made here resolve to this class's versions, so a subclass's deleteAllChildren does not
// run.
ZRBoxLayout::~ZRBoxLayout() {
    if (settings.gapDragOwner) gapDragStop();
    if (settings.hotGapOwner) {
        if (GapDragState* s = GapDragState::current()) {
            s->highlight = {};
            setGapHotOwner(nullptr);
            s->hotGap = nullptr;
            s->hotInnerBefore = nullptr;
            s->hotInnerAfter = nullptr;
        }
    }
    deleteAnimationObject();
    deleteAllChildren();
}

// The child gets its starting gap-drag value before the base class inserts it. With an animation
// layout the value goes into a new slot, and a child that already has a slot keeps it; with gap
// dragging off and no animation the child's layout data stays untouched.
void ZRBoxLayout::addChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference, InvokeInfo info) {
    if (child != nullptr) {
        if (animation != nullptr) {
            if (animation->getWidgetSlot(child) < 0) animation->addWidget(child, initialGapDragScale());
        } else if (settings.gapDrag != LayoutGapDrag::Off) {
            child->getLayoutData().setDouble(initialGapDragScale());
        }
    }
    ZRWidgetArrayBased::addChildRelative(child, rel, reference, info);
}

void ZRBoxLayout::replaceChild(ZRWidget* newChild, ZRWidget* oldChild, InvokeInfo info) {
    const bool dragging = settings.gapDrag != LayoutGapDrag::Off && oldChild != nullptr;
    // Read before the base class call, after which oldChild may no longer be usable.
    const double value = dragging ? getGapDragScale(oldChild) : 0.0;
    if (animation != nullptr && oldChild != nullptr) animation->replaceWidget(newChild, oldChild);
    ZRWidgetArrayBased::replaceChild(newChild, oldChild, info);
    // The replacement keeps the size the user dragged its predecessor to.
    if (animation == nullptr && dragging && newChild != nullptr && newChild->getParent() == this)
        setGapDragScale(newChild, value);
}

void ZRBoxLayout::removeChild(ZRWidget* child, InvokeInfo info) {
    // The animation slot goes before the child does, so the animation layout is not left with a
    // removed widget.
    if (animation != nullptr && child != nullptr) animation->removeWidget(child);
    ZRWidgetArrayBased::removeChild(child, info);
}

void ZRBoxLayout::deleteAllChildren() {
    deleteAnimationObject();
    ZRWidgetArrayBased::deleteAllChildren();
}

void ZRBoxLayout::removeAllChildren() {
    deleteAnimationObject();
    ZRWidgetArrayBased::removeAllChildren();
}

void ZRBoxLayout::setAxis(LayoutAxis axis) {
    if (axis == settings.axis) return;
    settings.axis = axis;
    removeCSSClass(axis == LayoutAxis::X ? kAxisYClass : kAxisXClass);
    addCSSClass(axis == LayoutAxis::X ? kAxisXClass : kAxisYClass);
    invalidateLayout(3, true);
}

// kUnset returns to the calculated spacing. The early return also checks pixelSpacing because both
// units share one field: 8 design units after 8 pixels is a real change at any scale other than 1.
void ZRBoxLayout::setSpacing(int value) {
    if (value == kUnset) {
        if (!settings.explicitSpacing) return;
        settings.explicitSpacing = false;
        settings.pixelSpacing = false;
        spacing = kUnset;
    } else {
        if (settings.explicitSpacing && !settings.pixelSpacing && spacing == value) return;
        settings.explicitSpacing = true;
        settings.pixelSpacing = false;
        spacing = value;
    }
    invalidateLayout(3, true);
}

// At a UI scale of 1.5, an explicit spacing of 8 gives 12 pixels, while a pixel spacing of 8 stays
// 8.
int ZRBoxLayout::getCalculatedSpacing() const {
    if (!settings.explicitSpacing) return calculateSpacing();
    return settings.pixelSpacing ? spacing : roundPx(double(uiScale) * spacing);
}

void ZRBoxLayout::setPixelSpacing(int px) {
    if (px == kUnset) {
        setSpacing(kUnset);
        return;
    }
    if (settings.explicitSpacing && settings.pixelSpacing && spacing == px) return;
    settings.explicitSpacing = true;
    settings.pixelSpacing = true;
    spacing = px;
    invalidateLayout(3, true);
}

// A CSS gap wins when set: the row gap for a vertical box, the column gap for a horizontal one,
// rounded but not multiplied by the UI scale. Otherwise the root style's spacing is scaled, with a
// default RootStyle standing in when there is no style context.
int ZRBoxLayout::calculateSpacing() const {
    if (const css::ComputedStyle* style = cssCurrentStyle()) {
        const bool y = settings.axis == LayoutAxis::Y;
        if (y ? style->rowGapSet : style->columnGapSet) return roundPx(y ? style->rowGap : style->columnGap);
    }
    const css::StyleContext* context = getStyleContext();
    const int base = context != nullptr ? context->rootStyle.spacing : css::RootStyle().spacing;
    return roundPx(double(uiScale) * base);
}

void ZRBoxLayout::setGapDragMode(LayoutGapDrag mode) {
    if (mode == settings.gapDrag) return;
    const LayoutGapDrag old = settings.gapDrag;
    // Must be stored before the values are reset, because initialGapDragScale reads it. Each mode
    // change discards the dragged sizes, since a factor in adaptive mode would be misread as a
    // length in fixed mode.
    settings.gapDrag = mode;
    if (old == LayoutGapDrag::Off) addCSSClass(kGapDragClass);
    if (mode == LayoutGapDrag::Off) removeCSSClass(kGapDragClass);
    if (animation != nullptr) {
        animation->resetGapDragScaleValues(initialGapDragScale());
    } else {
        for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling())
            c->getLayoutData().setDouble(initialGapDragScale());
    }
    invalidateLayout(3, true);
}

void ZRBoxLayout::setPaintOverflowFadeout(bool v) {
    if (v == settings.paintOverflowFadeout) return;
    settings.paintOverflowFadeout = v;
    invalidate();
}

void ZRBoxLayout::setPaintSpaces(bool v) {
    if (v == settings.paintSpaces) return;
    settings.paintSpaces = v;
    invalidate();
}

double ZRBoxLayout::getGapDragScale(ZRWidget* child) const {
    if (settings.gapDrag == LayoutGapDrag::Off || child == nullptr) return 0;
    if (animation != nullptr) return animation->getGapDragScale(child);
    return child->getLayoutData().getDouble();
}

void ZRBoxLayout::setGapDragScale(ZRWidget* child, double value) {
    if (child == nullptr || child->getParent() != this) return;
    if (animation != nullptr) {
        if (animation->setGapDragScale(child, value)) invalidateLayout(3, true);
        return;
    }
    ZRValue& data = child->getLayoutData();
    // The type is compared too, so a value of another type is replaced by a real double even if it
    // reads as the same number.
    if (data.getType() == ZRValue::Double && data.getDouble() == value) return;
    data.setDouble(value);
    invalidateLayout(3, true);
}

// Returns w itself when it is shown, or null once the run ends. Forward means layout order, so a
// reversed box steps through previous siblings.
ZRWidget* ZRBoxLayout::skipGone(ZRWidget* w, bool forward) const {
    while (w != nullptr && w->getVisibility() == Visibility::Gone)
        w = forward ? getNextInLayoutOrder(w) : getPrevInLayoutOrder(w);
    return w;
}

ZRWidget* ZRBoxLayout::getFirstVisibleWidget(const qk::RectT<int>& r) const {
    const bool x = settings.axis == LayoutAxis::X;
    for (ZRWidget* c = getFirstNonCollapsedWidget(); c != nullptr; c = getNextNonCollapsedWidget(c)) {
        const qk::RectT<int>& cr = c->getRect();
        // Touching counts: a child spanning 0 to 50 is still returned for a start of 50, but not
        // for 51.
        if ((x ? cr.x + cr.w : cr.y + cr.h) >= (x ? r.x : r.y)) return c;
    }
    return nullptr;
}

// A hit is half-open, start included and end excluded; otherwise the nearer edge decides and a tie
// keeps the earlier child. With children at 0..40 and 50..90, position 45 is 5 away from both and
// gives the first. The early exit relies on positions rising in layout order.
ZRWidget* ZRBoxLayout::findClosestInteractableWidget(int x, int y) const {
    const bool alongX = settings.axis == LayoutAxis::X;
    const int p = alongX ? x : y;
    ZRWidget* best = nullptr;
    int bestDistance = 0;
    for (ZRWidget* c = getFirstNonCollapsedWidget(); c != nullptr; c = getNextNonCollapsedWidget(c)) {
        if (!c->isInteractableCombined()) continue;
        const qk::RectT<int>& cr = c->getRect();
        const int start = alongX ? cr.x : cr.y;
        const int end = start + (alongX ? cr.w : cr.h);
        if (p >= start && p < end) return c;
        const int distance = std::min(std::abs(p - start), std::abs(p - end));
        if (best == nullptr || distance < bestDistance) {
            best = c;
            bestDistance = distance;
        }
        if (p < start) break; // later children lie further away
    }
    return best;
}

// The matching end is a default WidgetRunIterator: equality compares the widget alone, so its
// direction does not matter.
WidgetRunIterator ZRBoxLayout::beginLayoutOrder() const {
    return WidgetRunIterator(getFirstInLayoutOrder(), !settings.reverse);
}

// For a vertical box x and y swap, as do width and height: (10, 20, 100, 300) becomes (20, 10,
// 300, 100). Callers can then read w as the main length on either axis.
qk::RectT<int> ZRBoxLayout::localPaddingRect() const {
    const qk::RectT<int> r = getPaddingRect();
    return settings.axis == LayoutAxis::X ? r : qk::RectT<int>(r.y, r.x, r.h, r.w);
}

// sizeConstraints stay in width and height order whatever the axis, while availMain is already
// picked for the main axis and is not clamped.
LayoutProcessor::Params ZRBoxLayout::makeParams() const {
    LayoutProcessor::Params p;
    p.axis = settings.axis;
    p.crossAxisSize = settings.crossAxisSize;
    p.crossAxisAlign = settings.crossAxisAlign;
    p.distribution = settings.distribution;
    p.mainAxisAlign = settings.mainAxisAlign;
    p.gapDrag = settings.gapDrag;
    const qk::RectT<int> pr = getPaddingRect();
    p.sizeConstraints = {uint16_t(clampConstraint(pr.w)), uint16_t(clampConstraint(pr.h))};
    p.spacing = getCalculatedSpacing();
    p.availMain = settings.axis == LayoutAxis::X ? pr.w : pr.h;
    p.squeeze = settings.overflow == LayoutOverflow::Squeeze;
    return p;
}

// Levels of 1 or below are passed on without marking the box dirty, so they cause no new pass in
// validateLayout.
LayoutInvalidation ZRBoxLayout::onInvalidateLayout(LayoutInvalidation level) {
    if (level > 1) settings.layoutDirty = true;
    return ZRWidgetArrayBased::onInvalidateLayout(level);
}

void ZRBoxLayout::validateLayout() {
    validateLayout(SizeConstraints{uint16_t(clampConstraint(rect.w)), uint16_t(clampConstraint(rect.h))});
}

// The constraints are ignored here; sizes come from the padding rectangle. An override may use
// them.
void ZRBoxLayout::validateLayout(SizeConstraints) {
    if (!settings.layoutDirty) return;
    // Cleared before the work, so an invalidation raised during the pass sets it again and is not
    // lost.
    settings.layoutDirty = false;
    ++LayoutStats::ms_passes;
    const qk::RectT<int> local = localPaddingRect();
    // An animation layout with nothing left to animate is dropped first, so this pass already
    // takes the plain path.
    if (animation != nullptr && animation->getNumAnimations() == 0) deleteAnimationObject();
    const LayoutProcessor::Params params = makeParams();
    int used;
    if (animation != nullptr) {
        used = LayoutProcessor::roundHalfAway(animation->process(params));
        LayoutProcessor::performLayoutAnimated(this, local, params, used, *animation);
    } else {
        WidgetLayoutAction action;
        LayoutProcessor::SizeInfo info;
        LayoutProcessor::calcPrefSize(action, beginLayoutOrder(), WidgetRunIterator(), params, info);
        used = LayoutProcessor::performLayout(action, beginLayoutOrder(), WidgetRunIterator(), this, local, params,
                                              info);
    }

    // Content of 500 in a length of 300 gives a range of 200; content that fits gives 0, never a
    // negative range.
    const int range = std::max(0, used - local.w);
    int target = overflowScroll;
    if (used >= 0 && local.w >= 0) {
        // For ScrollEnd, overflowRange still holds the previous pass's value: an offset of 180 in
        // a range of 200 is 20 from the end, so a new range of 260 gives 240. A fresh box has 0
        // for both and therefore starts at its end.
        switch (settings.overflow) {
        case LayoutOverflow::Scroll: break;
        // Content keeps its distance from the end as it grows or shrinks.
        case LayoutOverflow::ScrollEnd: target = range + (overflowScroll - overflowRange); break;
        case LayoutOverflow::ClipEnd: target = range; break;
        case LayoutOverflow::Clip:
        case LayoutOverflow::Squeeze: target = 0; break;
        }
    }
    // Stored after the switch, which needs the old range, and before setOverflowScroll, which
    // clamps to the new one. A Scroll box at 180 is pulled back to 50 if the range shrinks to 50.
    overflowRange = range;
    setOverflowScroll(target, true);
}

void ZRBoxLayout::onResized(qk::Vec2T<int>) {
    settings.layoutDirty = true;
    if (settings.validateOnResize) validateLayout();
}

void ZRBoxLayout::onPaddingRectChanged(const qk::RectT<int>&) {
    if (!settings.explicitSpacing) invalidateLayout(3, true);
}

PreferredSize ZRBoxLayout::onCalculatePreferredContentSize(SizeConstraints constraints) {
    // Takes the padding off a constraint: 200 with insets of 20 leaves 180, and 15 leaves 0. kNone
    // passes through, as subtracting from it would turn "no limit" into a finite one.
    const auto content = [](int constraint, int insets) {
        return constraint == kNone ? kNone : clampConstraint(constraint - insets);
    };
    LayoutProcessor::Params params = makeParams();
    // Replaces the values makeParams took from the current rectangle, which must not influence the
    // size being asked for.
    params.sizeConstraints = {uint16_t(content(constraints.width, padding.left + padding.right)),
                              uint16_t(content(constraints.height, padding.top + padding.bottom))};
    params.availMain =
        settings.axis == LayoutAxis::X ? params.sizeConstraints.width : params.sizeConstraints.height;

    WidgetLayoutAction action;
    LayoutProcessor::SizeInfo info;
    if (animation != nullptr) {
        LayoutProcessor::calPrefSizeAnimated(beginLayoutOrder(), WidgetRunIterator(), *animation, params, info);
    } else {
        LayoutProcessor::calcPrefSize(action, beginLayoutOrder(), WidgetRunIterator(), params, info);
        if ((info.dependency & 2) && params.availMain < kNone)
            LayoutProcessor::refineCrossForMainConstrained(action, beginLayoutOrder(), WidgetRunIterator(), params,
                                                           info);
    }
    // The floor of sumPref keeps the maximum from dropping below the preferred size when that
    // exceeds 10000.
    if (settings.ignoreMaxMain) info.sumMax = std::max(info.sumPref, 10000);
    if (settings.ignoreMaxCross) info.maxCrossMax = std::max(info.maxCrossPref, 10000);
    // A squeezing box reports no main-axis minimum, so it can be made smaller than its children's
    // minimums add up to.
    if (settings.overflow == LayoutOverflow::Squeeze) info.sumMin = 0;

    PreferredSize size;
    if (settings.axis == LayoutAxis::X) {
        size = {info.sumMin, info.sumPref, info.sumMax, info.maxCrossMin, info.maxCrossPref, info.maxCrossMax,
                info.dependency};
    } else {
        // The info is in main and cross terms, so a vertical box swaps the two triples and the two
        // low dependency bits: 1 becomes 2, 2 becomes 1, and 3 stays 3.
        size = {info.maxCrossMin, info.maxCrossPref, info.maxCrossMax, info.sumMin, info.sumPref, info.sumMax,
                ((info.dependency & 1) << 1) | ((info.dependency >> 1) & 1)};
    }
    return size;
}

// Maps text-align to the main-axis alignment on either axis. It raises no invalidation itself;
// true tells the caller that the alignment changed.
bool ZRBoxLayout::applyCSSLayoutAffecting(const css::ComputedStyle* style) {
    if (style == nullptr) return false;
    MainAxisAlign align;
    switch (css::textAlignOf(*style)) {
    case TextAlign::Left: align = MainAxisAlign::Start; break;
    case TextAlign::Center: align = MainAxisAlign::Center; break;
    case TextAlign::Right: align = MainAxisAlign::End; break;
    default: return false;
    }
    if (align == settings.mainAxisAlign) return false;
    settings.mainAxisAlign = align;
    return true;
}

// Without clamp the offset may lie outside the range until the next layout pass clamps it. The new
// offset is stored before onScroll runs, so handlers that query the box see it. A repaint is
// enough, as the children's rectangles stay put.
void ZRBoxLayout::setOverflowScroll(int offset, bool clamp) {
    if (clamp) offset = std::clamp(offset, 0, overflowRange);
    if (offset == overflowScroll) return;
    const int delta = offset - overflowScroll;
    overflowScroll = offset;
    invalidate();
    const bool x = settings.axis == LayoutAxis::X;
    onScroll(x ? qk::Vec2T<int64_t>(offset, 0) : qk::Vec2T<int64_t>(0, offset),
             x ? qk::Vec2T<int64_t>(delta, 0) : qk::Vec2T<int64_t>(0, delta));
}

void ZRBoxLayout::scrollTo(qk::Vec2T<int64_t> position, bool clamp) {
    const int64_t main = settings.axis == LayoutAxis::X ? position.x : position.y;
    // Limits the 64-bit position before narrowing, so a huge value saturates instead of wrapping.
    // The cross-axis part is dropped.
    setOverflowScroll(int(std::clamp<int64_t>(main, INT32_MIN, INT32_MAX)), clamp);
}

qk::Vec2T<int> ZRBoxLayout::getChildTranslation() const {
    int shift = 0;
    switch (settings.overflow) {
    case LayoutOverflow::Scroll:
    case LayoutOverflow::ScrollEnd: shift = -overflowScroll; break;
    // Uses the range and not the scroll offset, so the end stays in view: content of 500 in 300
    // shifts by -200 and shows its last 300 pixels.
    case LayoutOverflow::ClipEnd: shift = -overflowRange; break;
    default: break;
    }
    return settings.axis == LayoutAxis::X ? qk::Vec2T<int>(shift, 0) : qk::Vec2T<int>(0, shift);
}

ScrollInfo ZRBoxLayout::getScrollInfo() const {
    // Only the main axis can move: "scroll" and "scroll-end" over their
    // range, "clip-end" pinned at its end, the others not at all.
    ScrollInfo info;
    ScrollInfo::Axis& main = settings.axis == LayoutAxis::X ? info.x : info.y;
    switch (settings.overflow) {
    case LayoutOverflow::Scroll:
    case LayoutOverflow::ScrollEnd: main = {0, overflowRange, overflowScroll}; break;
    case LayoutOverflow::ClipEnd: main = {overflowRange, overflowRange, overflowRange}; break;
    default: break;
    }
    return info;
}

} // namespace zr
