/*
 * Turns pointer motion along a track into a value from 0 to 1 and draws the cap where that value
 * puts it. A press stores the starting value, moves add to pixel sums, and the value is worked out
 * afresh from both. Capture runs alongside: gaining it shows the readout and locks the pointer,
 * losing it undoes both and clears the press state. Both ways of changing the value end in
 * sendChanged.
 */
#include "editor/orv_slider.h"

#include "editor/orvane_parts.h"
#include "editor/part_paint.h"
#include "qk/string/format.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/tooltip_manager.h"
#include "zra/core/param_def.h"
#include "zraudio/widgets/knob_tooltip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvane {

namespace {

zr::Viewport* viewportOf(const zr::ZRWidget* w) {
    zr::ViewportMgr* mgr = zr::ViewportMgr::instance(zr::ZRSystem::getCurrentContext());
    return mgr != nullptr ? mgr->getContainingViewport(w) : nullptr;
}

bool isPrimaryPress(const zr::WidgetEvent& e) {
    return (e.type == zr::EventType::MouseDown && (e.button == zr::MouseButton::Left || e.touch)) ||
           e.type == zr::EventType::TouchDown;
}

// Black wins over every other setting. Volume matters only for a vertical cap that is not blue,
// and a colour without a part of its own falls back to red.
const orvrender::Part& capPart(const OrvSlider& s) {
    if (s.black) return orvrender::slider_black_v;
    if (s.horizontal) return s.capColor.value == kCapYellow.value ? orvrender::slider_yellow_h : orvrender::slider_red_h;
    if (s.capColor.value == kCapBlue.value) return orvrender::slider_blue_v;
    return s.volume ? orvrender::slider_deckred_v : orvrender::slider_red_v;
}

} // namespace

OrvSlider::~OrvSlider() {
    // A slider deleted in mid-drag would otherwise leave its request for the pointer lock
    // standing.
    if (mouseLocked) zr::ZRSystem::getIO().setWantMouseLock(viewportOf(this), false);
}

double OrvSlider::travelPixels(bool fine) const {
    const qk::DimensionConverter conv = dimConv();
    const double pixels = fine ? kFineTravelPixels : kTravelPixels;
    // At a srcDpi of 96 and a dstDpi of 192 the 500 pixels become 1000. The floor of 1 below keeps
    // dragMove's divisions sound.
    const double scaled = conv.srcDpi > 0 && conv.srcDpi != conv.dstDpi ? pixels * conv.dstDpi / conv.srcDpi : pixels;
    return std::max(1.0, scaled);
}

double OrvSlider::length() const {
    const qk::RectT<int> p = getPaddingRect();
    return horizontal ? p.w : p.h;
}

qk::RectT<float> OrvSlider::capBox() const {
    const qk::RectT<int> p = getPaddingRect();
    const double len = length();
    // The cap fills whatever the centre's travel leaves over. With travelMin 0.8 and travelMax 0.2
    // on a length of 100 it is 40 long; its centre runs from 80 at value 0 to 20 at value 1, so it
    // just reaches both ends.
    const double capLen = len * (1.0 - std::fabs(travelMax - travelMin));
    const double centre = len * (travelMin + (travelMax - travelMin) * std::max(0.0, value));
    if (horizontal)
        return {float(p.x + centre - capLen / 2), float(p.y), float(capLen), float(p.h)};
    return {float(p.x), float(p.y + centre - capLen / 2), float(p.w), float(capLen)};
}

void OrvSlider::sendChanged() {
    invalidate();
    zr::WidgetEvent changed(zr::EventType::Changed);
    invokeEvent(changed);
}

void OrvSlider::setValueDouble(double v) {
    // NaN would pass through the clamp and differ from every value, itself included.
    if (std::isnan(v)) return;
    v = std::clamp(v, 0.0, 1.0);
    // The initial -1 never equals a clamped value, so the first call always gets through and sends
    // Changed, even for 0.
    if (v == value) return;
    value = v;
    sendChanged();
}

void OrvSlider::press(const zr::WidgetEvent& e) {
    // The second press resets at once and leaves pressed unset, so it starts no drag.
    if (e.count >= 2) {
        setValueDouble(defaultValue);
        return;
    }
    // A Super press only arms the reset; release carries it out, unless a drag came in between.
    resetOnRelease = (e.modifierKeys & zr::modifier::kSuper) != 0;
    dragging = false;
    dragFrom = std::max(0.0, value);
    dragPixels = finePixels = 0;
    pressCross = horizontal ? e.targetY : e.targetX;
    pressed = true;
    firstMoveSeen = false;
    resetPointerMovedDistance(e);
}

void OrvSlider::dragMove(const zr::WidgetEvent& e) {
    if (!firstMoveSeen && !e.touch && e.type == zr::EventType::MouseMove) {
        // The lock's first move carries the jump to the locked position.
        firstMoveSeen = true;
        resetPointerMovedDistance(e);
        return;
    }
    firstMoveSeen = true;
    const qk::Vec2T<int> delta = getPointerMovedDistance(e);
    // Restarting the measure after each read makes every delta count once in the sums.
    resetPointerMovedDistance(e);
    const bool fine = (e.modifierKeys & zr::modifier::kShift) != 0;
    // Every motion counts from the press on, the ones within the threshold
    // too: a loaded loop reads several motions as one, and the same hand
    // movement must end at the same value however they were grouped.
    (fine ? finePixels : dragPixels) += horizontal ? delta.x : delta.y;
    // The net sum decides, so 2 pixels out and back start nothing. The third pixel starts the drag
    // and the value then moves by all three.
    if (!dragging && std::abs(dragPixels + finePixels) > kDragThreshold) dragging = true;
    if (!dragging) return;
    const double direction = travelMax > travelMin ? 1.0 : -1.0;
    // Each sum has its own scale, so pressing Shift halfway causes no jump: from 0.5, 100 plain
    // and 200 fine pixels at equal densities add 0.2 + 0.1 and give 0.8, or 0.2 when the track
    // runs the other way.
    const double travel = dragPixels / travelPixels(false) + finePixels / travelPixels(true);
    double next = std::clamp(dragFrom + direction * travel, 0.0, 1.0);
    // Snapping touches the result, not the sums, so slow motion still adds up to the next step.
    // Shift skips it for values in between.
    if (!fine && param != nullptr && param->snap != nullptr) next = std::clamp(double(param->snap(float(next))), 0.0, 1.0);
    if (next != value) {
        value = next;
        sendChanged();
    }
    showReadout();
}

void OrvSlider::release() {
    pressed = false;
    if (resetOnRelease && !dragging) setValueDouble(defaultValue);
    resetOnRelease = false;
    dragging = false;
}

bool OrvSlider::onEvent(const zr::WidgetEvent& e) {
    if (isPrimaryPress(e)) {
        // A press aimed at another widget is left alone.
        if (e.target != this) return false;
        press(e);
        return true;
    }
    switch (e.type) {
    case zr::EventType::MouseMove:
    case zr::EventType::TouchMove:
        if (!pressed) return false;
        dragMove(e);
        return true;
    case zr::EventType::MouseUp:
    case zr::EventType::TouchUp:
        if (!pressed) return false;
        release();
        return true;
    default:
        return false;
    }
}

void OrvSlider::showReadout() {
    if (param == nullptr) return;
    char text[48] = {};
    if (param->format != nullptr)
        param->format(float(value), text, sizeof(text));
    else
        qk::snPrintf(text, sizeof(text), "%.2f", value);
    // Keeps the text terminated even if the parameter's formatter fills the whole buffer.
    text[sizeof(text) - 1] = 0;
    zr::TooltipManager* manager = zr::TooltipManager::current();
    if (manager == nullptr) return;
    // One tooltip serves the whole drag: later calls find it by its target and only change text
    // and box.
    if (auto* tip = zr::typedCast<zr::ZRKnobTooltip>(manager->getTooltipWithTarget(this))) {
        tip->setText(qk::ImmutableString(text));
        tip->updateRect();
        return;
    }
    auto* tip = new zr::ZRKnobTooltip(this);
    tip->side = readoutSide == 1 ? zr::TooltipSide::Above : zr::TooltipSide::Below;
    tip->sideSet = true;
    tip->setText(qk::ImmutableString(text));
    tip->updateRect();
    manager->showCustomTooltip(tip, convertToRoot(qk::Vec2T<int>{0, 0}));
}

void OrvSlider::hideReadout() {
    if (zr::TooltipManager* manager = zr::TooltipManager::current()) manager->killTooltipWithTarget(this);
}

void OrvSlider::onCaptureChanged(bool captured) {
    zr::PlatformIO& io = zr::ZRSystem::getIO();
    zr::Viewport* viewport = viewportOf(this);
    if (captured) {
        showReadout();
        if (viewport != nullptr) {
            io.setWantMouseLock(viewport, true);
            mouseLocked = true;
        }
        return;
    }
    hideReadout();
    if (mouseLocked) {
        // The pointer reappears on the cap, across where it was pressed.
        const qk::RectT<float> cap = capBox();
        // Uses the value as it stands now, so the pointer lands where the cap ended up, not where
        // it was pressed.
        const int along = int(std::lround(horizontal ? cap.x + cap.w / 2 : cap.y + cap.h / 2));
        const qk::Vec2T<int> local = horizontal ? qk::Vec2T<int>{along, pressCross} : qk::Vec2T<int>{pressCross, along};
        io.requestPointerWarp(viewport, convertToRoot(local));
        io.setWantMouseLock(viewport, false);
        mouseLocked = false;
    }
    // Capture can go without a release; a Super reset still armed is then dropped.
    pressed = false;
    dragging = false;
    resetOnRelease = false;
}

void OrvSlider::onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) {
    // Comes before the early return, so the watch is told of paints that draw no cap too.
    picture.painted(*this);
    const qk::RectT<int> p = getPaddingRect();
    if (p.w < 4 || p.h < 4 || value < 0) return;
    const qk::RectT<float> box = capBox();
    paintPart(list, *this, capPart(*this), box.x + box.w / 2, box.y + box.h / 2, box.w, box.h);
}

} // namespace orvane
