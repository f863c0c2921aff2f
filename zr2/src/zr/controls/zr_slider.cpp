/*
 * Turns presses, drags, arrow keys and wheel steps into a clamped double and lays out the thumb
 * and the filled part of the track to match. Input becomes a ratio from 0 to 1, the slider curve
 * turns that into a value, and applyValue stores it, moves the thumb and sends Changed. A drag
 * runs while the thumb holds the mouse capture; losing capture, or releasing an arrow key, closes
 * a run of in-progress changes with one final event.
 */
#include "zr/controls/zr_slider.h"

#include "zr/controls/zr_slider_curve.h"
#include "zr/input/focus_mover.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/computed_style.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr SizeConstraints kUnconstrained{30000, 30000};
// Fine drags answer to the design's Ctrl bit, to physical Ctrl (the Super
// bit after the X11 swap) and, as Linux users expect, to Shift.
constexpr ModifierKeys kFineDragModifiers = modifier::kCtrl | modifier::kSuper | modifier::kShift;

const ZRID kAxisX = makeZRID("axis-x"), kAxisY = makeZRID("axis-y");

bool isPrimaryPress(const WidgetEvent& e) {
    return e.type == EventType::MouseDown && e.button == MouseButton::Left;
}

// The UI scale snapped to whole dots per inch, as CSS lengths are.
float snappedScale(float uiScale) { return float(roundPx(double(uiScale) * 96.0)) / 96.0f; }

} // namespace

// Sets Pressed first, then tells the slider, which handles the pointer lock and the final Changed.
// The cast allows for a thumb whose parent is no slider.
void ZRSlider::Thumb::onCaptureChanged(bool captured) {
    setState(WidgetState::Pressed, captured);
    if (ZRSlider* slider = typedCast<ZRSlider>(getParent())) slider->thumbCaptureChanged(captured);
}

ZRSlider::ZRSlider() {
    setIsFocusable(true);
    setPaintParentBackground(true);
    // With input ignored here, a press on the filled part has the slider as its target, which
    // onEvent requires before it calls handlePress.
    range.setIgnoreInput(true);
    const ContextOptions& options = ZRSystem::getOptions();
    setDragFromAnywhere(options.sliderDragFromAnywhereDefault != 0);
    setWheel(options.sliderWheelDefault != 0);
    applyAxisClass();
    addChildRelative(&range, WidgetZRel::Before, nullptr);
    addChildRelative(&thumb, WidgetZRel::Before, nullptr);
}

// The two parts are members, and members are destroyed before the base class. Unlinking them first
// keeps ~ZRWidget from meeting children that no longer exist.
ZRSlider::~ZRSlider() {
    if (thumb.getParent() == this) removeChild(&thumb);
    if (range.getParent() == this) removeChild(&range);
}

void ZRSlider::applyAxisClass() {
    removeCSSClass(kAxisY);
    removeCSSClass(kAxisX);
    addCSSClass(axis == LayoutAxis::Y ? kAxisY : kAxisX);
}

void ZRSlider::setAxis(LayoutAxis newAxis) {
    if (newAxis == axis) return;
    axis = newAxis;
    applyAxisClass();
    invalidate();
    updateThumb();
}

void ZRSlider::setRange(qk::RangeT<double> r) {
    // Keeps minimum <= maximum, which std::clamp in applyValue needs. A reversed pair collapses
    // onto its second number: {10, 2} becomes 2 to 2.
    const double low = std::min(r.min, r.max);
    if (low == minimum && r.max == maximum) return;
    minimum = low;
    maximum = r.max;
    applyValue(value, false, true);
}

void ZRSlider::setLockMouse(bool on) {
    const bool was = lockMouse();
    setBit(kMouseLockBit, on);
    // A lock switched off in mid-drag has to be dropped now, since thumbCaptureChanged will find
    // lockMouse() false at the release and skip updatePointerLock.
    if (was && !on && thumbShown() && getCapturedWidget() == &thumb)
        ZRSystem::getIO().setWantMouseLock(ViewportMgr::current()->getContainingViewport(this), false);
}

double ZRSlider::getSliderRatioFromValue() const { return sliderRatioFromValue(value, minimum, maximum, power); }

double ZRSlider::scaleSliderRatioToValue(double ratio) const {
    return sliderValueFromRatio(ratio, minimum, maximum, power);
}

// The one place that writes value. NaN becomes minimum, and a result equal to the stored value
// returns without an event. The thumb is placed before Changed goes out, so a handler finds it in
// its new position. A finished change also clears the pending bit, so no second final event
// follows.
bool ZRSlider::applyValue(double v, bool inProgress, bool notify) {
    const double limited = std::isnan(v) ? minimum : std::clamp(v, minimum, maximum);
    if (limited == value) return false;
    value = limited;
    setBit(kChangePendingBit, inProgress);
    updateThumb();
    if (notify) sendChanged(inProgress);
    return true;
}

void ZRSlider::sendChanged(bool inProgress) {
    WidgetEvent e(EventType::Changed);
    e.count = 1;
    e.inProgress = inProgress;
    invokeEvent(e);
}

bool ZRSlider::setRatio(double ratio, bool inProgress) {
    return applyValue(scaleSliderRatioToValue(std::clamp(ratio, 0.0, 1.0)), inProgress, true);
}

bool ZRSlider::thumbShown() const { return thumb.isVisibleCombined() && thumb.getOpacity() > 0.0f; }

int ZRSlider::getTravel() const {
    const qk::RectT<int> pad = getPaddingRect();
    return axis == LayoutAxis::X ? pad.w - thumb.getRect().w : pad.h - thumb.getRect().h;
}

void ZRSlider::updateThumb() {
    if (rect.w < 1 || rect.h < 1) return;
    const PreferredSize size = thumb.getPreferredSize(kUnconstrained);
    const int tw = size.prefWidth, th = size.prefHeight;
    const qk::RectT<int> pad = getPaddingRect();
    const int travel = axis == LayoutAxis::X ? pad.w - tw : pad.h - th;
    // With 220 pixels of padding width and a 20 pixel thumb, travel is 200 and ratio 0.25 gives
    // offset 50. With pad.x at 0 the filled part is then 50 + 10 = 60 wide.
    const int offset = roundPx(getSliderRatioFromValue() * travel);
    int thickness = -1;
    if (const css::ComputedStyle* style = range.cssCurrentStyle()) {
        const float length = axis == LayoutAxis::X ? style->prefHeight : style->prefWidth;
        // At scale 1.3 the product 124.8 rounds to 125 dots per inch, so a length of 10 gives
        // 13.02, cut to 13.
        if (length >= 0) thickness = int(snappedScale(uiScale) * length);
    }
    if (axis == LayoutAxis::X) {
        const qk::RectT<int> t(pad.x + offset, pad.y + (pad.h - th) / 2, tw, th);
        thumb.setRect(t);
        const int T = thickness > 0 && thickness < pad.h ? thickness : pad.h;
        range.setRect(pad.x, pad.y + (pad.h - T) / 2, t.x + tw / 2 - pad.x, T);
        return;
    }
    // Screen y grows downwards, so offset is taken off the bottom: the low end is there, and the
    // filled part runs down from the thumb's centre.
    const qk::RectT<int> t(pad.x + (pad.w - tw) / 2, pad.y + pad.h - th - offset, tw, th);
    thumb.setRect(t);
    const int T = thickness > 0 && thickness < pad.w ? thickness : pad.w;
    const int centre = t.y + th / 2;
    range.setRect(pad.x + (pad.w - T) / 2, centre, T, pad.y + pad.h - centre);
}

void ZRSlider::animateThumbTo(const qk::RectT<int>& target) {
    AnimationManager* animations = AnimationManager::currentOrNull();
    const double duration = ZRSystem::getOptions().thumbAnimationDuration;
    if (animations == nullptr || animations->isBlocked() || !(duration > 0)) {
        thumb.setRect(target);
        return;
    }
    if (WidgetAnimationManager* widgetAnimations = WidgetAnimationManager::current())
        widgetAnimations->abortAnimations(&thumb, WidgetAnimationRect::staticTypeId());
    auto* animation = new WidgetAnimationRect(&thumb, thumb.getRect(), target);
    animations->startAnimation(animation, ZRSystem::getOptions().thumbAnimationEasing, duration,
                               AnimationTimeStart::FirstUpdate);
}

void ZRSlider::updatePointerLock(bool captured) {
    ViewportMgr* viewports = ViewportMgr::current();
    Viewport* viewport = viewports != nullptr ? viewports->getContainingViewport(this) : nullptr;
    if (viewport == nullptr) return;
    PlatformIO& io = ZRSystem::getIO();
    // The hidden pointer reappears over the thumb, wherever the drag took it.
    if (!captured) {
        const qk::RectT<int> t = thumb.getRectInRoot();
        io.requestPointerWarp(viewport, {t.x + t.w / 2, t.y + t.h / 2});
    }
    io.setWantMouseLock(viewport, captured);
}

void ZRSlider::thumbCaptureChanged(bool captured) {
    if (lockMouse()) updatePointerLock(captured);
    // A press and release that changed nothing leaves the bit clear and sends no final event. The
    // bit is cleared before sending, so a handler already reads isChangePending() as false.
    if (captured || !isChangePending()) return;
    setBit(kChangePendingBit, false);
    sendChanged(false);
}

bool ZRSlider::handlePress(const WidgetEvent& e) {
    if (!getDragFromAnywhere() || !thumbShown() || getTravel() <= 0) return false;
    const qk::RectT<int> pad = getPaddingRect();
    const int thumbSize = axis == LayoutAxis::X ? thumb.getRect().w : thumb.getRect().h;
    const double travel = double(getTravel());
    // Puts the thumb's centre under the pointer. With pad.x 0, a 20 pixel thumb and travel 200, a
    // press at 60 gives (60 - 10) / 200 = 0.25. Presses closer to an end than half a thumb fall
    // outside 0 to 1, and setRatio clamps them.
    const double ratio = axis == LayoutAxis::X ? (e.targetX - pad.x - thumbSize / 2) / travel
                                               : (pad.y + pad.h - e.targetY - thumbSize / 2) / travel;
    // Capture passes from the slider to the thumb before the value changes, so later moves count
    // as thumb drags and the release reaches Thumb::onCaptureChanged, which leads to the final
    // Changed.
    releaseCapture();
    setCapturedWidget(&thumb, MouseButton::Left, false);
    const qk::RectT<int> before = thumb.getRect();
    setRatio(ratio, true);
    const qk::RectT<int> after = thumb.getRect();
    // setRatio has already moved the thumb to its goal. It is put back because the animation
    // starts from the current rectangle; the value itself stays the new one.
    thumb.setRect(before);
    animateThumbTo(after);
    return true;
}

bool ZRSlider::handleDrag(const WidgetEvent& e) {
    const int travel = getTravel();
    if (travel <= 0) return true;
    const double speed = (e.modifierKeys & kFineDragModifiers) != 0 ? kFineDragSpeed : kDragSpeed;
    const double delta = axis == LayoutAxis::X ? e.deltaX : -e.deltaY;
    // Works from the current value, not the pointer's position, so a locked pointer can keep
    // dragging. With travel 200, a move of 10 adds 0.05, or 0.0025 in a fine drag.
    setRatio(getSliderRatioFromValue() + speed * delta / travel, true);
    return true;
}

bool ZRSlider::handleKey(const WidgetEvent& e) {
    if (getFocusedWidget() == this && !ZRSystem::getOptions().sliderArrowKeysDirect) {
        if (e.type == EventType::KeyDown && e.key == Key::Enter) {
            const bool editing = !hasState(WidgetState::KeyEdit);
            setState(WidgetState::KeyEdit, editing);
            setFocusVisible(!editing);
            return true;
        }
        // Outside key editing, keys that move the focus are left unhandled so the user can get off
        // the slider. This block is skipped when sliderArrowKeysDirect is on or another widget has
        // the focus.
        if (FocusMover::eventMovesFocus(e) && !hasState(WidgetState::KeyEdit)) return false;
    }
    int direction = 0;
    if (axis == LayoutAxis::X) {
        if (e.key == Key::Right || e.key == Key::GamepadRight) direction = 1;
        if (e.key == Key::Left || e.key == Key::GamepadLeft) direction = -1;
    } else {
        if (e.key == Key::Up || e.key == Key::GamepadUp) direction = 1;
        if (e.key == Key::Down || e.key == Key::GamepadDown) direction = -1;
    }
    if (direction == 0) return false;
    if (e.type == EventType::KeyDown) {
        // Steps are in ratio, not value: 0.01 is 2 units on a linear range of 0 to 200, but a
        // varying amount on a curve.
        if (getTravel() > 0) setRatio(getSliderRatioFromValue() + direction * kKeyStep, true);
    } else if (e.type == EventType::KeyUp && isChangePending()) {
        setBit(kChangePendingBit, false);
        sendChanged(false);
    }
    return true;
}

// Uses the larger of the two deltas, y on a tie. A step is complete in itself, so its Changed is
// final. At the end of the range nothing changes and the event stays unhandled.
bool ZRSlider::onWheelEvent(qk::Vec2T<double> delta) {
    const double amount = std::fabs(delta.x) > std::fabs(delta.y) ? delta.x : delta.y;
    const double step = kWheelStep * (axis == LayoutAxis::Y ? -amount : amount);
    return applyValue(scaleSliderRatioToValue(std::clamp(getSliderRatioFromValue() + step, 0.0, 1.0)), false, true);
}

bool ZRSlider::onEvent(const WidgetEvent& e) {
    switch (e.type) {
        case EventType::MouseDown:
            if (isPrimaryPress(e) && e.target == this && getCapturedWidget() == this) return handlePress(e);
            return false;
        case EventType::MouseMove:
            if (e.target == &thumb && getCapturedWidget() == &thumb && thumbShown()) return handleDrag(e);
            return false;
        case EventType::KeyDown:
        case EventType::KeyUp:
        case EventType::KeyPressed:
            return handleKey(e);
        case EventType::Wheel:
            return getWheel() && onWheelEvent({e.wheelDeltaX, e.wheelDeltaY});
        default:
            return false;
    }
}

// setPower only stores the exponent, and styles can change the thumb's size; placing the parts
// again at paint time picks up both.
void ZRSlider::onPaint(DrawList*, PaintProps&, const qk::RectT<int>&) { updateThumb(); }

void ZRSlider::onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) {
    ZRWidget::onPaddingRectChanged(oldPaddingRect);
    updateThumb();
}

void ZRSlider::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    updateThumb();
}

void ZRSlider::onFocusChanged(bool focused, FocusReason) {
    // Otherwise arrow keys would change the value as soon as the focus came back, instead of
    // moving on.
    if (!focused) setState(WidgetState::KeyEdit, false);
}

void ZRSlider::onMoved(qk::Vec2T<int> oldPosition) {
    if (getCapturedWidget() != &thumb) return;
    // The press point stays where it is on screen while the slider moves.
    const qk::Vec2T<int> moved{rect.x - oldPosition.x, rect.y - oldPosition.y};
    const qk::Vec2T<int> down = getMouseDownRootPos(), move = getMouseMoveRootPos();
    setMouseDownRootPos({down.x + moved.x, down.y + moved.y});
    setMouseMoveRootPos({move.x + moved.x, move.y + moved.y});
}

void ZRSlider::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // A missing key means "x". An empty text leaves axis and gravity alone, and any other text
        // than "x" selects Y.
        const qk::ImmutableString axisText = node->getValueString("axis", qk::ImmutableString("x"), logger);
        if (!axisText.empty()) {
            const bool x = axisText.view() == "x";
            setAxis(x ? LayoutAxis::X : LayoutAxis::Y);
            setGravity(x ? Gravity::LeftRight : Gravity::TopBottom);
        }
        if (ZRNode* rangeNode = node->getNode("range")) {
            const float low = rangeNode->getValueFloat("min", float(minimum), logger);
            const float high = rangeNode->getValueFloat("max", float(maximum), logger);
            setRange({double(low), double(high)});
        }
        setDragFromAnywhere(node->getValueBool("drag-direct", getDragFromAnywhere(), logger));
        setPower(node->getValueDouble("power", power, logger));
        setWheel(node->getValueBool("wheel", getWheel(), logger));
        setLockMouse(node->getValueBool("mouse-lock", lockMouse(), logger));
    }
    ZRWidget::onInflate(info);
}

WidgetTypeProperties& ZRSlider::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRSlider";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Double;
        // Goes through setRange, so a write can also clamp the value and send Changed; the power
        // property below only stores its number.
        static auto rangeProp = makeProperty("range", &ZRSlider::setRange, &ZRSlider::getRange, kOwner);
        describeLayoutProperty(built, rangeProp, "Range", "Min and max range.");
        static auto powerProp = makeProperty("power", &ZRSlider::setPower, &ZRSlider::getPower, kOwner);
        describeLayoutProperty(built, powerProp, "Power", "Response curve. 1 for linear, >1 for logarithmic.");
        static auto directProp =
            makeProperty("drag-direct", &ZRSlider::setDragFromAnywhere, &ZRSlider::getDragFromAnywhere, kOwner);
        describeLayoutProperty(built, directProp, "Drag from Anywhere",
                               "Drag the thumb by clicking anywhere in the slider.");
        static auto wheelProp = makeProperty("wheel", &ZRSlider::setWheel, &ZRSlider::getWheel, kOwner);
        describeLayoutProperty(built, wheelProp, "Wheel", "React to mouse wheel.");
        static auto lockProp = makeProperty("mouse-lock", &ZRSlider::setLockMouse, &ZRSlider::lockMouse, kOwner);
        describeLayoutProperty(built, lockProp, "Mouse Lock", "Lock the mouse cursor while dragging.");
        return built;
    }();
    return properties;
}

} // namespace zr
