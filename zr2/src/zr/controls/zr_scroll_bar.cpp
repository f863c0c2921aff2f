#include "zr/controls/zr_scroll_bar.h"

#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"

#include <algorithm>

namespace zr {

namespace {

constexpr ZRID kRepeatMessage = makeZRID("ZRScrollBar.repeat");
constexpr ZRID kAxisX = makeZRID("axis-x");
constexpr ZRID kAxisY = makeZRID("axis-y");
// Thickness across the axis when no style sizes the bar, in design pixels.
constexpr int kDefaultThickness = 12;

void applyAxisClasses(ZRWidget& w, LayoutAxis axis) {
    w.addCSSClass(axis == LayoutAxis::X ? kAxisX : kAxisY);
    w.removeCSSClass(axis == LayoutAxis::X ? kAxisY : kAxisX);
}

// The CSS follow-ups of a state change made outside the widget base.
void followStateChange(ZRWidget& w, WidgetState oldState, WidgetState changed) {
    w.cssCheckStateLayoutInvalidation(oldState);
    w.cssCheckStateCascadeInvalidation(oldState);
    w.cssInvalidateSiblingDependents(changed);
}

} // namespace

void ZRScrollBar::Thumb::onCaptureChanged(bool captured) {
    const WidgetState old = getStateRaw();
    setState(WidgetState::Pressed, captured);
    followStateChange(*this, old, WidgetState::Pressed);
    if (auto* bar = typedCast<ZRScrollBar>(getParent())) bar->thumbCaptureChanged(captured);
}

ZRScrollBar::ZRScrollBar(LayoutAxis initialAxis) {
    const ContextOptions& options = ZRSystem::getOptions();
    barFlags = uint8_t(options.scrollBarTrackClickMode & kTrackClickModeMask);
    setBit(kWheel, options.scrollBarWheel);
    setBit(kHideFullThumb, options.scrollBarHideFullThumb);
    setBit(kAnimate, options.scrollBarAnimate);
    axis = initialAxis;
    applyAxisClasses(*this, axis);
    applyAxisClasses(thumb, axis);
    addChildRelative(&thumb, WidgetZRel::Before, nullptr);
    setPaintParentBackground(true);
}

ZRScrollBar::~ZRScrollBar() {
    if (thumb.getParent() == this) removeChild(&thumb);
}

void ZRScrollBar::setAxis(LayoutAxis a) {
    if (a == axis) return;
    axis = a;
    applyAxisClasses(*this, axis);
    applyAxisClasses(thumb, axis);
    invalidate();
}

PreferredSize ZRScrollBar::onCalculatePreferredContentSize(SizeConstraints) {
    const int t = roundPx(kDefaultThickness * double(uiScale));
    PreferredSize s;
    s.minWidth = s.prefWidth = s.minHeight = s.prefHeight = t;
    return s;
}

// ---- Range and value ---------------------------------------------------------------------

void ZRScrollBar::setLimits(double min, double max, double visible) {
    max = std::max(max, min);
    visible = std::max(visible, 0.0);
    if (min == minimum && max == maximum && visible == visibleAmount) return;
    minimum = min;
    maximum = max;
    visibleAmount = visible;
    internalSetValueDouble(value, false);
    updateThumb();
}

void ZRScrollBar::internalSetValueDouble(double v, bool fromDrag) {
    v = clampValue(v);
    if (v == value) return;
    value = v;
    updateThumb();
    setBit(kFromDrag, fromDrag);
    WidgetEvent changed(EventType::Changed);
    // Drag steps are intermediate; the release sends the final one.
    changed.inProgress = fromDrag ? 1 : 0;
    invokeEvent(changed);
}

void ZRScrollBar::animateToValue(double target, bool fromDrag) {
    target = clampValue(target);
    if (target == value) return;
    const ContextOptions& options = ZRSystem::getOptions();
    AnimationManager& animations = AnimationManager::current();
    if (!animations.isBlocked() && hasBit(kAnimate) && options.thumbAnimationDuration > 0) {
        if (WidgetAnimationManager* widgets = WidgetAnimationManager::current())
            widgets->abortAnimations(this, WidgetAnimationValueDelta::staticTypeId());
        setBit(kAnimating, true);
        auto* step = new WidgetAnimationValueDelta(this, target - value);
        WidgetSafePtr self(this);
        step->onStopCallback = [self](AnimationObject*, bool) {
            if (auto* bar = typedCast<ZRScrollBar>(self.get())) bar->setBit(kAnimating, false);
        };
        animations.startAnimation(step, options.thumbAnimationEasing, options.thumbAnimationDuration,
                                  AnimationTimeStart::FirstUpdate);
        return;
    }
    internalSetValueDouble(target, fromDrag);
}

// ---- Geometry -----------------------------------------------------------------------------

void ZRScrollBar::calculatePositions(double& scale, qk::RectT<int>& thumbRect, int& trackLength, int& thumbLength) {
    const qk::RectT<int> track = getPaddingRect();
    const bool alongX = axis == LayoutAxis::X;
    trackLength = alongX ? track.w : track.h;
    const PreferredSize thumbSize = thumb.getPreferredSize(SizeConstraints{});
    const int minLength = std::clamp(alongX ? thumbSize.minWidth : thumbSize.minHeight, 0, std::max(trackLength, 0));
    int offset = 0;
    scale = 0;
    if (maximum <= minimum) {
        thumbLength = trackLength;
    } else if (visibleAmount <= 0) {
        thumbLength = minLength;
        if (value >= maximum) offset = std::max(0, trackLength - thumbLength);
    } else {
        const double range = maximum - minimum;
        thumbLength = std::max(roundPx(visibleAmount * trackLength / (range + visibleAmount)), minLength);
        scale = (trackLength - thumbLength) / range;
        offset = roundPx(scale * (value - minimum));
    }
    const int crossTrack = alongX ? track.h : track.w;
    const int crossMin = alongX ? thumbSize.minHeight : thumbSize.minWidth;
    const int crossMax = alongX ? thumbSize.maxHeight : thumbSize.maxWidth;
    const int cross = std::clamp(crossTrack, crossMin, std::max(crossMin, crossMax));
    const int centre = (crossTrack - cross) / 2;
    thumbRect = alongX ? qk::RectT<int>{track.x + offset, track.y + centre, thumbLength, cross}
                       : qk::RectT<int>{track.x + centre, track.y + offset, cross, thumbLength};
}

ZRScrollBar::Positions ZRScrollBar::calculatePositions() {
    Positions p;
    calculatePositions(p.scale, p.thumbRect, p.trackLength, p.thumbLength);
    return p;
}

void ZRScrollBar::updateThumb() {
    if (!hasSize()) return;
    const Positions p = calculatePositions();
    thumb.setRect(p.thumbRect);
    const bool hide = hasBit(kHideFullThumb) && p.thumbLength == p.trackLength;
    thumb.setVisibility(hide ? Visibility::Invisible : Visibility::Visible);
}

void ZRScrollBar::setHideFullThumb(bool on) {
    if (on == hasBit(kHideFullThumb)) return;
    setBit(kHideFullThumb, on);
    updateThumb();
}

void ZRScrollBar::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    updateThumb();
}

double ZRScrollBar::getValueFromTrackPos(const qk::Vec2T<int>& point) {
    const Positions p = calculatePositions();
    if (p.scale == 0) return value;
    const qk::RectT<int> track = getPaddingRect();
    const int origin = axis == LayoutAxis::X ? track.x : track.y;
    const double v = minimum + (along(point) - origin - p.thumbLength / 2.0) / p.scale;
    return std::min(v, maximum);
}

// ---- Input -----------------------------------------------------------------------------------

bool ZRScrollBar::onTrackPress(const WidgetEvent& event) {
    const bool alt = (event.modifierKeys & modifier::kAlt) != 0;
    const bool jumpMode = getTrackClickMode() == ScrollbarTrackClickMode::JumpToPosition;
    if (jumpMode != alt) {
        animateToValue(clampValue(getValueFromTrackPos({event.targetX, event.targetY})), false);
        return true;
    }
    const Positions p = calculatePositions();
    const int thumbStart = axis == LayoutAxis::X ? p.thumbRect.x : p.thumbRect.y;
    const bool before = along({event.targetX, event.targetY}) <= thumbStart;
    animateToValue(before ? value - visibleAmount : value + visibleAmount, false);
    setBit(kRepeating, true);
    postNewMessageDelayed(kRepeatMessage, nullptr, ZRSystem::getOptions().autoClickDelay);
    return true;
}

bool ZRScrollBar::onWheel(const WidgetEvent& event) {
    if (event.modifierKeys != 0 || !hasBit(kWheel)) return false;
    const double before = value;
    const short dpi = short(roundPx(double(uiScale) * 96));
    internalSetValueDouble(value + double(event.wheelDeltaY) * ZRSystem::getPixelsPerLine(dpi), false);
    return value != before;
}

bool ZRScrollBar::onEvent(const WidgetEvent& event) {
    switch (event.type) {
    case EventType::MouseDown:
        if (event.button != MouseButton::Left) return false;
        if (event.target == this) return onTrackPress(event);
        return event.target == &thumb;
    case EventType::Wheel:
        return onWheel(event);
    case EventType::MouseMove: {
        if (event.target != this && event.target != &thumb) return false;
        if (event.target == &thumb && getCapturedWidget() == &thumb) {
            const double scale = getValueToPixelScale();
            const qk::Vec2T<int> moved = getPointerMovedDistance(event);
            if (scale > 0) internalSetValueDouble(value + along(moved) / scale, true);
            resetPointerMovedDistance(event);
        }
        return true;
    }
    default:
        return false;
    }
}

void ZRScrollBar::onMessageReceived(Message* message) {
    if (message->id != kRepeatMessage || !hasBit(kRepeating)) return;
    const int pointer = along(convertFromRoot(getMouseMoveRootPos()));
    const Positions p = calculatePositions();
    const int start = axis == LayoutAxis::X ? p.thumbRect.x : p.thumbRect.y;
    if (pointer >= start + p.thumbLength) animateToValue(value + visibleAmount, false);
    else if (pointer < start) animateToValue(value - visibleAmount, false);
    postNewMessageDelayed(kRepeatMessage, nullptr, ZRSystem::getOptions().autoClickInterval);
}

void ZRScrollBar::onCaptureChanged(bool captured) {
    if (captured) return;
    setBit(kRepeating, false);
    deleteMessagesById(kRepeatMessage);
}

void ZRScrollBar::thumbCaptureChanged(bool captured) {
    if (!captured && hasBit(kFromDrag)) {
        setBit(kFromDrag, false);
        WidgetEvent changed(EventType::Changed);
        invokeEvent(changed);
    }
    if (hasState(WidgetState::KeyEdit)) {
        const WidgetState old = getStateRaw();
        setState(WidgetState::KeyEdit, false);
        invalidate();
        followStateChange(*this, old, WidgetState::KeyEdit);
    }
}

// ---- Resources and reflection --------------------------------------------------------------

void ZRScrollBar::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        const qk::ImmutableString axisText = node->getValueString("axis", qk::ImmutableString("x"), logger);
        if (!axisText.empty()) {
            setAxis(axisText.view() == "x" ? LayoutAxis::X : LayoutAxis::Y);
            setGravity(axis == LayoutAxis::X ? Gravity::LeftRight : Gravity::TopBottom);
        }
        setWheel(node->getValueBool("wheel", getWheel(), logger));
        setHideFullThumb(node->getValueBool("hide-full-thumb", getHideFullThumb(), logger));
        setAnimate(node->getValueBool("animate", getAnimate(), logger));
        setTrackClickMode(WidgetsReader::getValueEnum(node, "track-click-mode", getTrackClickMode(), &logger));
    }
    ZRWidget::onInflate(info);
}

WidgetTypeProperties& ZRScrollBar::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRScrollBar";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Double;
        static auto wheel = makeProperty("wheel", &ZRScrollBar::setWheel, &ZRScrollBar::getWheel, kOwner);
        describeLayoutProperty(built, wheel, "Wheel", "React to mouse wheel.");
        static auto hide =
            makeProperty("hide-full-thumb", &ZRScrollBar::setHideFullThumb, &ZRScrollBar::getHideFullThumb, kOwner);
        describeLayoutProperty(built, hide, "Hide Full Thumb", "Hide thumb when scrollbar cannot scroll.");
        static auto animate = makeProperty("animate", &ZRScrollBar::setAnimate, &ZRScrollBar::getAnimate, kOwner);
        describeLayoutProperty(built, animate, "Animate", "Animate track click scrolling.");
        static auto mode = makeProperty("track-click-mode", &ZRScrollBar::setTrackClickMode,
                                        &ZRScrollBar::getTrackClickMode, kOwner);
        describeLayoutProperty(built, mode, "Track Click Mode", "Behavior when clicking on the scrollbar track.");
        return built;
    }();
    return properties;
}

} // namespace zr
