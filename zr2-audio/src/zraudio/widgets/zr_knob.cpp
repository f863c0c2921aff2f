/*
 * Turns vertical drags into values of a range by way of a position from 0 to 1 and a taper.
 * onEvent() passes drag moves to dragBy(), which shifts the position by the distance moved and
 * sets the value; setValueDouble() clamps and stores it and sends Changed, which in turn refreshes
 * the tooltip during a drag. onCaptureChanged() brackets the drag by setting up and ending the
 * mouse lock and the tooltip. Settings can also be read from a resource node or reached as named
 * properties.
 */
#include "zraudio/widgets/zr_knob.h"

#include "qk/string/format.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/tooltip_manager.h"
#include "zr/widget/widget_animation_manager.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// Returns null when the current context has no viewport manager.
Viewport* containingViewport(const ZRWidget* w) {
    ViewportMgr* mgr = ViewportMgr::instance(ZRSystem::getCurrentContext());
    return mgr != nullptr ? mgr->getContainingViewport(w) : nullptr;
}

// Resets are asked for with Super+click; the Ctrl bit counts too, since
// window managers often take Super presses and Ctrl means nothing else here.
constexpr ModifierKeys kResetModifiers = modifier::kSuper | modifier::kCtrl;

} // namespace

ZRKnob::ZRKnob() { addCSSClass(makeZRID("knob")); }

ZRKnob::~ZRKnob() = default;

void ZRKnob::setValueDouble(double v) {
    // A NaN (from a mapping or snap function) would stick; it changes nothing.
    if (std::isnan(v)) return;
    // clamp needs min <= max, which setValueRange() ensures by swapping reversed ends.
    v = std::clamp(v, range.min, range.max);
    // Pushing against an end of the range sends no further events, and a Changed handler that sets
    // the same value again does not loop.
    if (v == value) return;
    value = v;
    invalidate();
    WidgetEvent changed(EventType::Changed);
    // The value is stored before the event goes out, so handlers read the new one.
    invokeEvent(changed);
}

void ZRKnob::setValueRange(qk::RangeT<double> r) {
    range = r.min <= r.max ? r : qk::RangeT<double>(r.max, r.min);
    // Clamps the current value into the new range, which sends Changed if it has to move.
    setValueDouble(value);
}

void ZRKnob::setTaper(Taper t) {
    if (t == taperKind) return;
    taperKind = t;
    invalidate();
}

void ZRKnob::setTaperMapping(MapFunction toPosition, MapFunction toValue, void* user) {
    // The two functions are inverses used together, so a null in either one clears both and the
    // built-in taper applies again.
    const bool pair = toPosition != nullptr && toValue != nullptr;
    toPositionFn = pair ? toPosition : nullptr;
    toValueFn = pair ? toValue : nullptr;
    taperUser = user;
    invalidate();
}

double ZRKnob::toNormalized(double v) const {
    // A custom mapping goes before everything else, including the check for an empty range.
    if (toPositionFn != nullptr) return toPositionFn(taperUser, v);
    const double span = range.max - range.min;
    // A single-valued range sits at the start of the sweep.
    if (span <= 0) return 0;
    // Equal ratios take equal travel: in 20 to 20000, the value 200 sits at log(10) / log(1000), a
    // third of the way. A range that touches zero or below has no logarithm and is treated as
    // linear by the default case.
    if (taperKind == Taper::Log && range.min > 0 && range.max > 0)
        return std::log(std::clamp(v, range.min, range.max) / range.min) / std::log(range.max / range.min);
    const double f = (v - range.min) / span;
    switch (taperKind) {
    // The inverse of fromNormalized(): in 0 to 100 with Square, position 0.5 gives 25, and 25
    // gives sqrt(0.25) = 0.5 again.
    case Taper::Square: return f < 0 ? 0 : std::sqrt(f);
    case Taper::SquareRoot: return f * f;
    default: return f;
    }
}

double ZRKnob::fromNormalized(double p) const {
    // Must use the same precedence of mapping, range and taper as toNormalized(), or a drag would
    // make the value jump.
    if (toValueFn != nullptr) return toValueFn(taperUser, p);
    const double span = range.max - range.min;
    if (span <= 0) return range.min;
    if (taperKind == Taper::Log && range.min > 0 && range.max > 0) return range.min * std::pow(range.max / range.min, p);
    if (taperKind == Taper::Square) p = p * p;
    else if (taperKind == Taper::SquareRoot) p = p < 0 ? 0 : std::sqrt(p);
    return range.min + span * p;
}

void ZRKnob::setSnapCallback(const qk::Function<double(double)>& f) {
    if (&f == &snap) return;
    snap = f;
}

void ZRKnob::setValueFormatter(Formatter f, void* user) {
    formatter = f;
    formatterUser = user;
}

void ZRKnob::releasePlatformLock() {
    // onCaptureChanged() takes the lock when a drag starts, so outside a drag there is none to
    // give back.
    if (isDragging()) ZRSystem::getIO().setWantMouseLock(containingViewport(this), false);
}

void ZRKnob::setStepCount(int n) {
    // One step or fewer means a continuous knob, stored as 0.
    steps = n >= 2 ? n : 0;
    // Choosing steps switches the mouse lock off, even in the middle of a drag.
    if (steps >= 2 && mouseLock) {
        mouseLock = false;
        releasePlatformLock();
    }
}

void ZRKnob::setLockMouse(bool on) {
    if (on == mouseLock) return;
    mouseLock = on;
    // Switching the lock on during a drag has no effect until the next capture; switching it off
    // works at once.
    if (!on) releasePlatformLock();
}

// The lower limit keeps the division in dragRangePixels() away from zero.
void ZRKnob::setSpeed(float s) { dragSpeed = std::max(s, 0.0001f); }

void ZRKnob::setDragTooltip(bool on) {
    if (on == showTooltip) return;
    showTooltip = on;
    if (!on && isDragging()) hideDragTooltip();
}

double ZRKnob::dragRangePixels(bool fine) const {
    // The travel for the full sweep. Five steps have four intervals and so need 4 * kStepPixels;
    // fine mode matters only without steps. A speed of 2 halves the distance.
    const int design = steps >= 2 ? (steps - 1) * kStepPixels : fine ? kFineRangePixels : kRangePixels;
    return double(dimConv().scaleInt(design)) / std::max(double(dragSpeed), 0.0001);
}

// ---- Drag tooltip ----

void ZRKnob::showDragTooltip() {
    TooltipManager* manager = TooltipManager::current();
    if (manager == nullptr) return;
    auto* tooltip = new ZRKnobTooltip(this);
    // The text and rectangle are set before the manager gets the tooltip to show.
    updateTooltip(tooltip);
    manager->showCustomTooltip(tooltip, convertToRoot(qk::Vec2T<int>{0, 0}));
}

void ZRKnob::hideDragTooltip() {
    if (TooltipManager* manager = TooltipManager::current()) manager->killTooltipWithTarget(this);
}

void ZRKnob::updateTooltip() {
    TooltipManager* manager = TooltipManager::current();
    if (manager == nullptr) return;
    updateTooltip(typedCast<ZRKnobTooltip>(manager->getTooltipWithTarget(this)));
}

void ZRKnob::updateTooltip(ZRKnobTooltip* t) {
    if (t == nullptr) return;
    if (formatter != nullptr) {
        char buffer[64] = {};
        formatter(formatterUser, getValueDouble(), buffer, sizeof(buffer));
        // Ends the text even if the formatter filled all 64 bytes.
        buffer[sizeof(buffer) - 1] = 0;
        // Passing the text through "%s" keeps a percent sign in it from being read as a format.
        t->setText(qk::sPrintf("%s", buffer));
    } else {
        t->setText(qk::sPrintf("%.3f", getValueDouble()));
    }
    t->updateRect();
}

void ZRKnob::formatDragTooltip(qk::ImmutableString& out) { out = qk::sPrintf("%.3f", getValueDouble()); }

// ---- Input ----

bool ZRKnob::isLeftPress(const WidgetEvent& e) const {
    return (e.type == EventType::MouseDown && (e.button == MouseButton::Left || e.touch)) ||
           e.type == EventType::TouchDown;
}

bool ZRKnob::isDragMove(const WidgetEvent& e) const {
    if (e.type == EventType::MouseMove)
        return !e.touch && e.button == MouseButton::Left && getCapturedWidget() == this;
    return e.type == EventType::TouchMove && isPointerHeld(e);
}

bool ZRKnob::isSwallowedTouchMove(const WidgetEvent& e) const {
    // A captured mouse move that stems from touch is consumed without effect, so that only the
    // TouchMove events turn the knob.
    return e.type == EventType::MouseMove && e.touch && getCapturedWidget() == this;
}

bool ZRKnob::consumeStaleFirstDragMove(const WidgetEvent& e) {
    // Applies once per capture and only to a locked mouse. The first move is dropped and its
    // distance cleared, so the value does not jump by movement from around the start of the lock.
    if (firstMoveConsumed || isTouchEventType(e.type) || !mouseLock) return false;
    firstMoveConsumed = true;
    resetPointerMovedDistance(e);
    return true;
}

void ZRKnob::dragBy(const WidgetEvent& e) {
    // Any drag move turns a reset click into an ordinary drag.
    pendingReset = false;
    if (consumeStaleFirstDragMove(e)) return;
    const bool fine = steps < 2 && (e.modifierKeys & modifier::kShift) != 0;
    const double pixels = dragRangePixels(fine);
    const double dy = getPointerMovedDistance(e).y;
    // Up is negative y and raises the value: with 200 pixels of travel, moving up 20 takes the
    // position from 0.4 to 0.5.
    const double p = toNormalized(value) - dy / pixels;
    const double before = value;
    // Fine dragging bypasses the snap function to reach values between its points.
    if (snap && !fine) setValueDouble(snap(fromNormalized(p)));
    else setNormalizedValue(p);
    // Small moves add up until they change the value.
    if (p >= 0 && p <= 1 && value == before) return;
    // Beyond either end the distance is cleared even though the value stands still, so turning
    // back responds at once instead of first undoing the overshoot.
    resetPointerMovedDistance(e);
}

bool ZRKnob::onEvent(const WidgetEvent& e) {
    if (e.target != this) return false;
    if (isLeftPress(e)) {
        if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
            animations->abortAnimations(this);
        // A double click resets on the press. A click with a reset modifier only arms the reset,
        // which the release carries out if no drag came between.
        if (resetToDefault && e.count >= 2) {
            pendingReset = false;
            setValueDouble(defaultValue);
        } else {
            pendingReset = resetToDefault && (e.modifierKeys & kResetModifiers) != 0;
        }
        return true;
    }
    if (e.type == EventType::MouseUp && e.button == MouseButton::Left) {
        // Without the capture this release does not end a press on the knob.
        if (getCapturedWidget() != this) return false;
        if (pendingReset) {
            pendingReset = false;
            setValueDouble(defaultValue);
        }
        return true;
    }
    if (isSwallowedTouchMove(e)) return true;
    if (isDragMove(e)) {
        dragBy(e);
        return true;
    }
    // Refreshing on the event also shows changes made by code during a drag. The event stays
    // unhandled.
    if (e.type == EventType::Changed && isDragging()) updateTooltip();
    return false;
}

void ZRKnob::onCaptureChanged(bool captured) {
    PlatformIO& io = ZRSystem::getIO();
    if (captured) {
        // Re-arms the dropping of the first locked move for this drag.
        firstMoveConsumed = false;
        if (mouseLock) io.setWantMouseLock(containingViewport(this), true);
        if (showTooltip) showDragTooltip();
        return;
    }
    if (mouseLock) {
        // The pointer is sent to the middle of the knob before the lock ends. If the lock was
        // switched off during the drag, setLockMouse() or setStepCount() has already released it
        // and this is skipped.
        io.requestPointerWarp(containingViewport(this), convertToRoot(qk::Vec2T<int>{rect.w / 2, rect.h / 2}));
        io.setWantMouseLock(containingViewport(this), false);
    }
    if (showTooltip) hideDragTooltip();
}

// ---- Resources and properties ----

void ZRKnob::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = info.logger != nullptr ? *info.logger : systemLogger();
        // The step count is read before the lock, as it may clear mouseLock, which is the default
        // for the next line. An explicit mouse-lock entry still wins.
        setStepCount(node->getValueInt("step-count", steps, logger));
        setLockMouse(node->getValueBool("mouse-lock", mouseLock, logger));
        setSpeed(node->getValueFloat("speed", dragSpeed, logger));
        setDragTooltip(node->getValueBool("drag-tooltip", showTooltip, logger));
        const qk::ImmutableString sideText = node->getValueString("tooltip-side", {}, logger);
        bool found = false;
        if (!sideText.empty()) side = EnumInfo<TooltipSide>::fromString(sideText.view(), side, found);
        setProcedural(node->getValueBool("procedural", isProcedural, logger));
        if (ZRNode* r = node->getNode("range")) {
            // A missing min or max keeps the present bound, and the value is clamped to the
            // result.
            setValueRange({r->getValueDouble("min", range.min, logger), r->getValueDouble("max", range.max, logger)});
        }
        setStripFrames(node->getValueInt("strip-frames", frames, logger));
        setStripColumns(node->getValueInt("strip-columns", columns, logger));
    }
    ZRWidget::onInflate(info);
}

WidgetTypeProperties& ZRKnob::staticTypeProperties() {
    // Built once, on the first call, from a copy of the base widget's properties. The property
    // objects are static and so last as long as the table.
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRKnob";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto lock = makeProperty("mouse-lock", &ZRKnob::setLockMouse, &ZRKnob::lockMouse, kOwner);
        static auto speedProp = makeProperty("speed", &ZRKnob::setSpeed, &ZRKnob::speed, kOwner);
        static auto stepsProp = makeProperty("step-count", &ZRKnob::setStepCount, &ZRKnob::stepCount, kOwner);
        static auto tip = makeProperty("drag-tooltip", &ZRKnob::setDragTooltip, &ZRKnob::dragTooltip, kOwner);
        static auto sideProp = makeProperty("tooltip-side", &ZRKnob::setTooltipSide, &ZRKnob::tooltipSide, kOwner);
        static auto rangeProp = makeProperty("range", &ZRKnob::setValueRange, &ZRKnob::getValueRange, kOwner);
        static auto framesProp = makeProperty("strip-frames", &ZRKnob::setStripFrames, &ZRKnob::stripFrames, kOwner);
        static auto colsProp = makeProperty("strip-columns", &ZRKnob::setStripColumns, &ZRKnob::stripColumns, kOwner);
        lock.displayName = qk::ImmutableString("Mouse Lock");
        speedProp.displayName = qk::ImmutableString("Speed");
        stepsProp.displayName = qk::ImmutableString("Step Count");
        tip.displayName = qk::ImmutableString("Drag Tooltip");
        sideProp.displayName = qk::ImmutableString("Tooltip Side");
        rangeProp.displayName = qk::ImmutableString("Value Range");
        framesProp.displayName = qk::ImmutableString("Strip Frames");
        colsProp.displayName = qk::ImmutableString("Strip Columns");
        built.add(lock);
        built.add(speedProp);
        built.add(stepsProp);
        built.add(tip);
        built.add(sideProp);
        built.add(rangeProp);
        built.add(framesProp);
        built.add(colsProp);
        return built;
    }();
    return properties;
}

} // namespace zr
