/*
 * Shows or hides the first child according to a value and an invert flag. Changes end in
 * toggleStateChanged, which ignores input while closed and then lets the parent box animate the
 * size, sets the disabled state or opacity, or animates the container's own expansion. That
 * expansion scales the preferred size, shifts the child and cuts the painting; a drawer sized by
 * the box follows the box's progress instead. Child placement is deferred: childRectDirty requests
 * it and adjustChildRect performs it. The drawerMatchesLayout flag picks between the two drawer
 * paths, so it has to be refreshed before the state is applied.
 */
#include "zr/containers/zr_toggle_container.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/property/widget_enum_keywords.h"
#include "zr/layout/widget_animation_layout.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/widget/widget_event.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr int kMaxExtent = SizeConstraints::kNone;
// How far a drawer's clip reaches past the sides it does not cut.
constexpr int kFar = 10000;

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway(double v) { return int(std::lround(v)); }

// A missing manager counts as blocked, so state changes then jump straight to their end.
bool animationsBlocked() {
    AnimationManager* manager = AnimationManager::currentOrNull();
    return manager == nullptr || manager->isBlocked();
}

} // namespace

ZRToggleContainer::ZRToggleContainer() = default;

// The animation's callbacks capture this container, so the animation must not outlive it.
ZRToggleContainer::~ZRToggleContainer() { abortDrawerAnimation(); }

ZRBoxLayout* ZRToggleContainer::parentBox() const {
    return typedCast<ZRBoxLayout>(getParent());
}

int ZRToggleContainer::paddingAlongAxis() const {
    const qk::EdgeInset& pad = getPadding();
    return isDrawerAlongX(toggle) ? int(pad.left + pad.right) : int(pad.top + pad.bottom);
}

// ---- Settings ------------------------------------------------------------------------

void ZRToggleContainer::setToggle(Toggle t) {
    // Values from outside the table (a reflected write) keep the toggle.
    if (t == toggle || t < Toggle::Nothing || t > Toggle::DrawerBottom) return;
    // Animations of the old kind are stopped before the toggle changes, both the container's own
    // and the one run by the box. Left running, they would go on changing size or visibility under
    // the new kind.
    abortDrawerAnimation();
    if (WidgetAnimationManager* widgetAnimations = WidgetAnimationManager::current())
        widgetAnimations->abortAnimations(this);
    if (ZRBoxLayout* box = parentBox()) box->abortChildAnimation(this);
    // A closed drawer was left gone; other kinds keep the container shown.
    if (isDrawer(toggle) && !isDrawer(t) && !isOpen() && getVisibility() == Visibility::Gone)
        setVisibility(Visibility::Visible);
    toggle = t;
    expansion = isOpen() ? 1.0 : 0.0;
    {
        // The blocker covers this scope, so toggleStateChanged takes its immediate branches and a
        // change of kind does not animate. The match is refreshed first because those branches
        // depend on it.
        AnimationBlocker blocker(true);
        updateDrawerIsMatchingLayout();
        childRectDirty = true;
        adjustChildRect();
        toggleStateChanged();
    }
    invalidateLayout(3);
}

// There is no early return for an unchanged flag, so writing the same value applies the state
// again.
void ZRToggleContainer::setInvert(bool on) {
    invert = on;
    updateDrawerIsMatchingLayout();
    toggleStateChanged();
}

void ZRToggleContainer::setAlwaysClip(bool on) {
    if (alwaysClip == on) return;
    alwaysClip = on;
    if (isDrawer(toggle)) invalidate();
}

void ZRToggleContainer::setValue(int v) {
    // Any nonzero value becomes 1, so writing 5 over 1 is no change and sends no event.
    v = v != 0 ? 1 : 0;
    if (v == value) return;
    value = v;
    updateDrawerIsMatchingLayout();
    toggleStateChanged();
    // Sent after the new state is applied, so a listener that reads the value or isOpen sees the
    // new one.
    WidgetEvent e(EventType::Changed);
    e.target = this;
    invokeEvent(e);
}

double ZRToggleContainer::getDrawerExpansion() const {
    if (!isDrawer(toggle)) return 1.0;
    if (!drawerMatchesLayout) return expansion;
    if (getVisibility() == Visibility::Gone) return 0.0;
    double progress = 1.0;
    if (ZRBoxLayout* box = parentBox(); box != nullptr && box->isChildAnimating(this, progress)) return progress;
    return 1.0;
}

float ZRToggleContainer::getAnimationDurationResolved() const {
    // Zero or less means unset and takes the context's default, or 0.35 seconds when there is no
    // context.
    if (animationDuration > 0) return animationDuration;
    Context* c = ZRSystem::getCurrentContext();
    return c != nullptr ? float(c->options.toggleContainerDefaultAnimationDuration) : 0.35f;
}

qk::Easing ZRToggleContainer::getEasingResolved() const {
    if (easing != qk::Easing::Default) return easing;
    Context* c = ZRSystem::getCurrentContext();
    return c != nullptr ? c->options.toggleContainerDefaultEasing : qk::Easing::EaseOutQuint;
}

int ZRToggleContainer::getFullDrawerSize() const { return fullDrawerSize + paddingAlongAxis(); }

void ZRToggleContainer::updateDrawerIsMatchingLayout() {
    ZRBoxLayout* box = parentBox();
    // DrawerLeft in a box along X matches, while DrawerTop in that box does not and animates
    // itself.
    drawerMatchesLayout = isDrawer(toggle) && box != nullptr &&
                          isDrawerAlongX(toggle) == (box->getAxis() == LayoutAxis::X);
}

// ---- Applying the state -------------------------------------------------------------

void ZRToggleContainer::toggleStateChanged() {
    const bool open = isOpen();
    // Input stops as soon as closing begins, not when the animation ends.
    setIgnoreInput(!open);
    if (drawerMatchesLayout) {
        // Used without a null check because the flag is only true when a box was found. Callers
        // therefore refresh the flag right before applying the state.
        ZRBoxLayout* box = parentBox();
        if (animationsBlocked()) {
            box->abortChildAnimation(this);
            setVisibility(open ? Visibility::Visible : Visibility::Gone);
            childRectDirty = true;
            adjustChildRect();
            return;
        }
        // A drawer that is already gone has nothing to contract, and going on would make it
        // visible again below.
        if (!open && getVisibility() == Visibility::Gone) return;
        const qk::Easing e = getEasingResolved();
        const double duration = getAnimationDurationResolved();
        // The child is placed before the drawer turns visible, so one that was gone still takes
        // the keepFull path in extentMatching.
        childRectDirty = true;
        adjustChildRect();
        // Needed for closing too, since the content has to be painted while it contracts. The box
        // makes it gone at the end.
        setVisibility(Visibility::Visible);
        if (open)
            box->animateChildExpand(this, false, e, duration);
        else
            box->animateChildContract(this, ContractEndAction::Gone, e, duration);
        return;
    }
    switch (toggle) {
    case Toggle::Nothing:
        break;
    case Toggle::Enabled:
        setState(WidgetState::Disabled, !open);
        break;
    case Toggle::Opacity:
        setOpacity(open ? 1.0f : 0.0f);
        break;
    default:
        applyDrawer();
        break;
    }
}

void ZRToggleContainer::applyDrawer() {
    // Aborting leaves expansion where it stood, so a reversal continues from there: reopening at
    // 0.4 runs from 0.4 to 1 without a jump.
    abortDrawerAnimation();
    const bool open = isOpen();
    if (animationsBlocked() || getParent() == nullptr) {
        expansion = open ? 1.0 : 0.0;
        setVisibility(open ? Visibility::Visible : Visibility::Gone);
        childRectDirty = true;
        adjustChildRect();
        return;
    }
    setVisibility(Visibility::Visible);
    childRectDirty = true;
    adjustChildRect();
    animationFrom = expansion;
    animationTo = open ? 1.0 : 0.0;
    startDrawerAnimation();
}

void ZRToggleContainer::startDrawerAnimation() {
    auto* animation = new WidgetAnimationCallback(
        this, [this](WidgetAnimationCallback* a, double t) { onDrawerAnimationUpdate(a, t); });
    animation->onStopCallback = [this](AnimationObject* a, bool aborted) { onDrawerAnimationStop(a, aborted); };
    // Remembered so that abortDrawerAnimation can find it when the state changes again or the
    // container is destroyed.
    drawerAnimation.set(animation);
    AnimationManager::current().startAnimation(animation, getEasingResolved(), getAnimationDurationResolved(),
                                               AnimationTimeStart::FirstUpdate);
}

void ZRToggleContainer::abortDrawerAnimation() {
    if (AnimationObject* running = drawerAnimation.get()) {
        // Cleared before the abort, so code reached from the stop callback no longer finds a
        // running animation here.
        drawerAnimation.set(nullptr);
        AnimationManager::abortOwnedAndDelete(running);
    }
}

void ZRToggleContainer::onDrawerAnimationUpdate(WidgetAnimationCallback*, double t) {
    // From 0.4 to 1 at t 0.5 gives 0.7. An easing that overshoots passes t above 1, which takes
    // expansion past 1; the placing code allows for that.
    expansion = animationFrom + (animationTo - animationFrom) * t;
    // The preferred size scales with expansion, so each step needs a new layout.
    invalidateLayout(3);
}

void ZRToggleContainer::onDrawerAnimationStop(AnimationObject*, bool aborted) {
    // After an abort, the code that asked for it decides expansion and visibility.
    if (aborted) return;
    const bool open = isOpen();
    // Snaps to the exact end, because getDrawerClip compares expansion with 1.0 exactly.
    expansion = open ? 1.0 : 0.0;
    childRectDirty = true;
    adjustChildRect();
    setVisibility(open ? Visibility::Visible : Visibility::Invisible);
}

// ---- Placing the content -------------------------------------------------------------

void ZRToggleContainer::adjustChildRect() {
    // Without an area the mark stays set, so a later resize or process call tries again.
    if (!childRectDirty || getRect().w <= 0 || getRect().h <= 0) return;
    // Cleared before placing, so a mark set while the child is being placed survives for the next
    // call.
    childRectDirty = false;
    ZRWidget* child = getFirstChild();
    if (child == nullptr) {
        fullDrawerSize = 0;
        return;
    }
    qk::RectT<int> p = getPaddingRect();
    updateDrawerIsMatchingLayout();
    if (isDrawer(toggle)) {
        // Only the length along the drawer axis is replaced; the other side keeps the padding
        // rectangle's size.
        const int extent = drawerMatchesLayout ? extentMatching(p) : extentNotMatching(p);
        (isDrawerAlongX(toggle) ? p.w : p.h) = extent;
    }
    child->setRect(p);
}

int ZRToggleContainer::extentNotMatching(const qk::RectT<int>& p) {
    ZRWidget* child = getFirstChild();
    const bool alongX = isDrawerAlongX(toggle);
    const int own = alongX ? p.w : p.h;
    const int across = std::clamp(alongX ? p.h : p.w, 0, kMaxExtent);
    SizeConstraints c;
    (alongX ? c.height : c.width) = uint16_t(across);
    // Only the cross axis is constrained, so a nearly closed drawer does not squeeze the child's
    // measurement.
    const PreferredSize pref = child->getPreferredSize(c);
    const int preferred = alongX ? pref.prefWidth : pref.prefHeight;
    // An area of 75 with a preferred 300 gives 300: the child keeps its full length and
    // getChildTranslation slides it.
    int extent = std::max(own, preferred);
    if (expansion > 1.0) {
        fullDrawerSize = std::max(fullDrawerSize, preferred);
        // Overshoot stretches the child, so 1.05 of 300 gives 315. The stretched length is not
        // stored as the full size, or it would grow with every step.
        extent = std::max(extent, roundHalfAway(expansion * fullDrawerSize));
    } else {
        fullDrawerSize = extent;
    }
    return extent;
}

int ZRToggleContainer::extentMatching(const qk::RectT<int>& p) {
    const int own = isDrawerAlongX(toggle) ? p.w : p.h;
    // No full size is known yet, as with a drawer that starts closed, so the box's animation
    // target is tried.
    if (fullDrawerSize <= 0) assignAnimTargetDrawerSize();
    // The remembered size holds while the box shrinks the container: 300 with 80 left stays 300. A
    // larger area replaces it.
    auto keepFull = [&] {
        if (fullDrawerSize >= own) return fullDrawerSize;
        fullDrawerSize = own;
        return own;
    };
    if (getVisibility() == Visibility::Gone) return keepFull();
    double e = 1.0;
    if (ZRBoxLayout* box = parentBox()) {
        double progress = 1.0;
        if (box->isChildAnimating(this, progress)) e = progress;
    }
    // At rest the container's own area is the full size, so it is recorded here for the next
    // animation.
    if (std::abs(e - 1.0) <= 1e-10) {
        fullDrawerSize = own;
        return own;
    }
    if (e > 1.0) return std::max(own, roundHalfAway(e * fullDrawerSize));
    return keepFull();
}

void ZRToggleContainer::assignAnimTargetDrawerSize() {
    ZRBoxLayout* box = parentBox();
    if (box == nullptr || !box->hasChildAnimations() || box->getAnimationLayout() == nullptr) return;
    WidgetAnimationLayout::WidgetState state;
    box->getAnimationLayout()->getWidgetAnimationState(this, state);
    if (state.targetSize == WidgetAnimationLayout::kUnset) return;
    // The target covers padding and spacing as well: 250 with 10 of padding and 8 of spacing
    // leaves 232 for the content.
    const int size = roundHalfAway(state.targetSize) - paddingAlongAxis() - box->getCalculatedSpacing();
    const qk::RectT<int> p = getPaddingRect();
    // Accepted only when it exceeds the current area, so a contraction target does not become the
    // full size.
    if (size >= 1 && size > (isDrawerAlongX(toggle) ? p.w : p.h)) fullDrawerSize = size;
}

// ---- Translation and painting ---------------------------------------------------------

qk::Vec2T<int> ZRToggleContainer::getChildTranslation() const {
    ZRWidget* child = getFirstChild();
    if (child == nullptr || !isDrawer(toggle)) return {};
    if (drawerMatchesLayout) {
        const qk::RectT<int> p = getPaddingRect();
        const qk::RectT<int>& r = child->getRect();
        // Lines up the child's far edge with the padding's: an area ending at 80 and a child
        // ending at 300 give -220. The cap at 0 keeps a shorter child in place.
        if (toggle == Toggle::DrawerLeft) return {std::min(p.x + p.w - (r.x + r.w), 0), 0};
        if (toggle == Toggle::DrawerTop) return {0, std::min(p.y + p.h - (r.y + r.h), 0)};
        // Right and bottom drawers keep the child's near edge at the padding's start, so no shift
        // is needed.
        return {};
    }
    const int c = getFullDrawerSize();
    // A full size of 300 at 0.25 shows 75, so a left drawer shifts by -225 and a right one starts
    // 75 before the container's right edge.
    const int s = roundHalfAway(expansion * c);
    switch (toggle) {
    case Toggle::DrawerLeft:
        return {std::min(s - c, 0), 0};
    case Toggle::DrawerTop:
        return {0, std::min(s - c, 0)};
    case Toggle::DrawerRight:
        return {getRect().w - s, 0};
    default:
        return {0, getRect().h - s};
    }
}

std::optional<qk::RectT<int>> ZRToggleContainer::getDrawerClip() const {
    if (!isDrawer(toggle)) return std::nullopt;
    const bool alongX = isDrawerAlongX(toggle);
    const int w = getRect().w, h = getRect().h;
    if (drawerMatchesLayout) {
        const qk::RectT<int> p = getPaddingRect();
        ZRWidget* child = getFirstChild();
        // A child that fits needs no cut unless alwaysClip asks for one.
        const bool larger = child != nullptr && (alongX ? child->getRect().w > p.w : child->getRect().h > p.h);
        if (!larger && !alwaysClip) return std::nullopt;
        return alongX ? qk::RectT<int>{p.x, p.y - kFar, p.w, p.h + 2 * kFar}
                      : qk::RectT<int>{p.x - kFar, p.y, p.w + 2 * kFar, p.h};
    }
    const int c = getFullDrawerSize();
    const int s = roundHalfAway(expansion * c);
    // Fully open with room for the whole content means nothing is cut.
    if (expansion == 1.0 && (alongX ? w : h) >= c && !alwaysClip) return std::nullopt;
    switch (toggle) {
    case Toggle::DrawerLeft:
        // Only the side the content slides in from is cut. With 75 shown, a left drawer's clip
        // runs from 0 to 10075, and a right drawer's ends at the container's width.
        return qk::RectT<int>{0, -kFar, s + kFar, h + 2 * kFar};
    case Toggle::DrawerTop:
        return qk::RectT<int>{-kFar, 0, w + 2 * kFar, s + kFar};
    case Toggle::DrawerRight:
        return qk::RectT<int>{w - s - kFar, -kFar, s + kFar, h + 2 * kFar};
    default:
        return qk::RectT<int>{-kFar, h - s - kFar, w + 2 * kFar, s + kFar};
    }
}

void ZRToggleContainer::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                        ZRWidget* firstChild) {
    const std::optional<qk::RectT<int>> drawerClip = getDrawerClip();
    if (!drawerClip) {
        ZRWidget::onPaintChildren(list, props, clip, firstChild);
        return;
    }
    list->pushState();
    list->intersectScissor(*drawerClip);
    ZRWidget::onPaintChildren(list, props, clip.clip(*drawerClip), firstChild);
    list->popState();
}

// ---- Sizes ------------------------------------------------------------------------------

PreferredSize ZRToggleContainer::onCalculatePreferredContentSize(SizeConstraints constraints) {
    ZRWidget* child = getFirstChild();
    if (child == nullptr || !isDrawer(toggle)) return ZRWidget::onCalculatePreferredContentSize(constraints);
    const qk::EdgeInset& pad = getPadding();
    SizeConstraints c;
    if (isDrawerAlongX(toggle)) {
        // Checked before the padding is subtracted, as an unlimited height would otherwise turn
        // into a finite one.
        if (constraints.height != SizeConstraints::kNone)
            c.height = uint16_t(std::clamp(int(constraints.height - pad.top - pad.bottom), 0, kMaxExtent));
    } else if (constraints.width != SizeConstraints::kNone) {
        c.width = uint16_t(std::clamp(int(constraints.width - pad.left - pad.right), 0, kMaxExtent));
    }
    return child->getPreferredSize(c);
}

PreferredSize ZRToggleContainer::onCalculatePreferredSize(SizeConstraints constraints) {
    PreferredSize size = ZRWidget::onCalculatePreferredSize(constraints);
    // A matching drawer reports its full size, because the box applies the progress itself.
    if (!isDrawer(toggle) || drawerMatchesLayout) return size;
    // Minimum, preferred and maximum shrink together along the drawer axis: 200 at 0.25 gives 50.
    auto scale = [this](int& v) { v = roundHalfAway(expansion * v); };
    if (isDrawerAlongX(toggle)) {
        scale(size.minWidth);
        scale(size.prefWidth);
        scale(size.maxWidth);
    } else {
        scale(size.minHeight);
        scale(size.prefHeight);
        scale(size.maxHeight);
    }
    return size;
}

// ---- Hooks ------------------------------------------------------------------------------

void ZRToggleContainer::onProcess(const ProcessProps&) { adjustChildRect(); }

void ZRToggleContainer::onAdded(InvokeInfo info) {
    if (info != InvokeInfo::Normal) return;
    // A container that joins a parent takes its state at once, without animating. The parent also
    // decides the match, so that is refreshed first.
    AnimationBlocker blocker(true);
    updateDrawerIsMatchingLayout();
    toggleStateChanged();
}

void ZRToggleContainer::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    // The child's length depends on the container's own size, so it is placed again at once.
    childRectDirty = true;
    adjustChildRect();
}

LayoutInvalidation ZRToggleContainer::onInvalidateLayout(LayoutInvalidation level) {
    // Level 1 and below leave the child's placement as it is.
    if (level > 1) childRectDirty = true;
    return ZRWidget::onInvalidateLayout(level);
}

void ZRToggleContainer::onInflateChild(ZRWidget* child, const InflateInfo&) { child->setRect(getPaddingRect()); }

void ZRToggleContainer::onInflate(const InflateInfo& info) {
    // Held to the end of the function, so the setters and the base inflation run without
    // animating. The current values serve as defaults for the attributes.
    AnimationBlocker blocker(true);
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        setToggle(inflateEnum(node, "toggle", toggle, logger));
        setInvert(node->getValueBool("invert", invert, logger));
        setEasing(inflateEnum(node, "animation-easing", easing, logger));
        setAnimationDuration(node->getValueFloat("animation-duration", animationDuration, logger));
        setAlwaysClip(node->getValueBool("always-clip", alwaysClip, logger));
    }
    ZRWidget::onInflate(info);
}

// ---- Reflected properties ------------------------------------------------------------

WidgetTypeProperties& ZRToggleContainer::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRToggleContainer";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        // Agrees with getSyncType, and with setValue, which stores just 0 or 1.
        built.valueKind = WidgetTypeProperties::Bool;
        static auto toggleProp =
            makeProperty("toggle", &ZRToggleContainer::setToggle, &ZRToggleContainer::getToggle, kOwner);
        describeLayoutProperty(built, toggleProp, "Toggle", "What to toggle when the value changes.");
        static auto invertProp =
            makeProperty("invert", &ZRToggleContainer::setInvert, &ZRToggleContainer::getInvert, kOwner);
        describeLayoutProperty(built, invertProp, "Invert", "Invert the toggle state.");
        static auto easingProp =
            makeProperty("animation-easing", &ZRToggleContainer::setEasing, &ZRToggleContainer::getEasing, kOwner);
        describeLayoutProperty(built, easingProp, "Easing", "Easing function for the toggle animation.");
        static auto durationProp = makeProperty("animation-duration", &ZRToggleContainer::setAnimationDuration,
                                                &ZRToggleContainer::getAnimationDuration, kOwner);
        durationProp.emptyValue = 0.0f; // the global default
        describeLayoutProperty(built, durationProp, "Animation Duration",
                               "Animation duration. 0 uses the global default.");
        static auto clipProp =
            makeProperty("always-clip", &ZRToggleContainer::setAlwaysClip, &ZRToggleContainer::getAlwaysClip, kOwner);
        describeLayoutProperty(built, clipProp, "Always Clip",
                               "Clip contents along the drawer edge for drawer toggle types.");
        return built;
    }();
    return properties;
}

} // namespace zr
