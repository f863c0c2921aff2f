/*
 * Keeps an on/off value in the Active state bit and, beside it, a thumb position from 0 to 1 that
 * can differ from it for a while. A click or setValue changes the value first and an animation
 * brings the position after it; a drag moves the position first and the release settles the value.
 * Either way setPositionNow lays out the thumb and then the fill, which is measured from the
 * thumb.
 */
#include "zr/controls/zr_switch.h"

#include "zr/runtime/animation_manager.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"

#include <algorithm>

namespace zr {

namespace {

// Large enough not to limit the thumb, so its preferred size does not depend on the switch's own
// size.
constexpr SizeConstraints kUnconstrained{30000, 30000};

} // namespace

void ZRSwitch::Thumb::onCaptureChanged(bool captured) {
    if (captured) return;
    if (ZRSwitch* owner = typedCast<ZRSwitch>(getParent())) owner->thumbReleased();
}

ZRSwitch::ZRSwitch() {
    setIsFocusable(true);
    setClickByKey(true);
    fill.addCSSClass(makeZRID("fill"));
    fill.setIgnoreInput(true);
    thumb.addCSSClass(makeZRID("thumb"));
    addChildRelative(&fill, WidgetZRel::Before, nullptr);
    addChildRelative(&thumb, WidgetZRel::Before, nullptr);
}

ZRSwitch::~ZRSwitch() {
    // The slide's callback holds this switch, so it is stopped first. Thumb and fill are members
    // and are destroyed before the base destructor runs, so they leave the child list here.
    if (WidgetAnimationManager* animations = WidgetAnimationManager::current()) animations->abortAnimations(&thumb);
    if (thumb.getParent() == this) removeChild(&thumb);
    if (fill.getParent() == this) removeChild(&fill);
}

void ZRSwitch::setValue(int v) {
    const bool on = v != 0;
    if (on == (getValue() != 0)) return;
    setState(WidgetState::Active, on);
    invalidate();
    updateThumbPosition(true);
    // Sent last, so handlers already find the new value, though the thumb may still be on its way.
    WidgetEvent e(EventType::Changed);
    e.count = 1;
    invokeEvent(e);
}

// A padding box 60 wide and a thumb 20 wide leave 40. The result is zero or negative when the
// thumb fills the track.
int ZRSwitch::thumbTravel() {
    return getPaddingRect().w - thumb.getPreferredSize(kUnconstrained).prefWidth;
}

void ZRSwitch::updateThumbRect() {
    const PreferredSize size = thumb.getPreferredSize(kUnconstrained);
    const qk::RectT<int> pad = getPaddingRect();
    thumb.setRect(pad.x + roundPx(position * (pad.w - size.prefWidth)), pad.y + (pad.h - size.prefHeight) / 2,
                  size.prefWidth, size.prefHeight);
    updateFillRect();
}

void ZRSwitch::updateFillRect() {
    const qk::RectT<int> pad = getPaddingRect();
    const qk::RectT<int>& t = thumb.getRect();
    // Ends under the thumb's middle, so the thumb must be placed first. With pad.x 2 and a 20 wide
    // thumb at 22, the width is 22 + 10 - 2 = 30.
    fill.setRect(pad.x, pad.y, t.x + t.w / 2 - pad.x, pad.h);
}

void ZRSwitch::setPositionNow(float p) {
    position = p;
    updateThumbRect();
}

void ZRSwitch::updateThumbPosition(bool animate) {
    const float target = getValue() != 0 ? 1.0f : 0.0f;
    AnimationManager* animations = AnimationManager::currentOrNull();
    if (!animate || position == target || animations == nullptr || animations->isBlocked()) {
        setPositionNow(target);
        return;
    }
    if (WidgetAnimationManager* widgetAnimations = WidgetAnimationManager::current())
        widgetAnimations->abortAnimations(&thumb, WidgetAnimationCallback::staticTypeId());
    // Starting from the present position lets a toggle in mid-slide turn round without a jump.
    const float start = position;
    auto* animation = new WidgetAnimationCallback(&thumb, [this, start, target](WidgetAnimationCallback*, double t) {
        setPositionNow(start + (target - start) * float(t));
    });
    animations->startAnimation(animation, qk::Easing::EaseOutCubic, kAnimationSeconds,
                               AnimationTimeStart::FirstUpdate);
}

void ZRSwitch::snapToNearestValue(bool animate) {
    // Exactly 0.5 counts as on. Dragged from off to 0.6, the switch reports Changed and slides on
    // to 1; dragged to 0.3, it slides back with no event.
    const bool nearOn = position >= 0.5f;
    if (nearOn != (getValue() != 0)) setValue(nearOn ? 1 : 0);
    else if (animate) updateThumbPosition(true);
}

void ZRSwitch::thumbReleased() {
    // Snaps before the flag is cleared, so a Changed handler can still read wasDragged.
    if (dragged) snapToNearestValue(true);
    dragged = 0;
}

bool ZRSwitch::onEvent(const WidgetEvent& e) {
    switch (e.type) {
        case EventType::MouseMove: {
            if (e.target != &thumb || !isDragging()) return false;
            const int travel = thumbTravel();
            // Without room to move the event is still taken, and the division below is avoided.
            if (travel <= 0) return true;
            const qk::Vec2T<int> moved = getMouseMaxMovedAbsDistance();
            if (moved.x > 0 || moved.y > 0) dragged = 1;
            // A move of 10 pixels over a travel of 40 adds 0.25. The value itself waits for the
            // release.
            setPositionNow(std::clamp(position + float(e.deltaX) / float(travel), 0.0f, 1.0f));
            return true;
        }
        case EventType::MouseDown:
            if (e.button != MouseButton::Left) return false;
            dragged = 0;
            return true;
        case EventType::Click:
            if (!dragged) setValue(getValue() != 0 ? 0 : 1);
            return true;
        default:
            return false;
    }
}

void ZRSwitch::onCaptureChanged(bool captured) {
    if (!captured) dragged = 0;
}

void ZRSwitch::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    // A slide left running would move the thumb away again from the end it is put at below.
    if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
        animations->abortAnimations(&thumb, WidgetAnimationCallback::staticTypeId());
    setPositionNow(getValue() != 0 ? 1.0f : 0.0f);
}

PreferredSize ZRSwitch::onCalculatePreferredSize(SizeConstraints constraints) {
    PreferredSize size = ZRWidget::onCalculatePreferredSize(constraints);
    size.minWidth = size.maxWidth = size.prefWidth;
    size.minHeight = size.maxHeight = size.prefHeight;
    return size;
}

} // namespace zr
