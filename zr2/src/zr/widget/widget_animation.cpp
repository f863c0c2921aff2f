/*
 * Implements the animations that act on one widget: each turns the progress given to its update
 * into an opacity, rectangle, render transform, value or property write. The base constructor
 * links the object into the current context's manager list and the destructor unlinks it, so that
 * animations can be searched by widget. Start handlers that write put the widget at its initial
 * value, updates blend, and stop handlers settle the end state. Deletion at the end goes through
 * the manager's queue, because the widget is still in use while its animation stops.
 */
#include "zr/widget/widget_animation.h"

#include "zr/resource/property/property_mapped.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>

namespace zr {

namespace {

// t is not clamped, so an easing that overshoots runs past b: lerp(0, 100, 1.1) is 110.
double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

float lerpF(float a, float b, double t) {
    return a + (b - a) * float(t);
}

} // namespace

// ---- WidgetAnimationObject --------------------------------------------------

WidgetAnimationObject::WidgetAnimationObject(ZRWidget* target) : widget(target) {
    // The manager's list hands back bare links; owner leads from a link to its animation.
    managerLink.owner = this;
    // Without a current context the animation stays unlisted, and searches by widget do not find
    // it.
    if (WidgetAnimationManager* manager = WidgetAnimationManager::current())
        manager->animations.addLast(&managerLink);
}

WidgetAnimationObject::~WidgetAnimationObject() {
    // Asks the link for its list instead of the current manager: a manager that went first has
    // emptied its list, and nothing is left to unlink.
    if (managerLink.getList() != nullptr) managerLink.getList()->remove(&managerLink);
}

void WidgetAnimationObject::invokeOnAnimationStop(bool aborted) {
    if (!widget->getFlag(wflag::kDeleting)) {
        WidgetEventAnimationStop event(this, aborted);
        // Taken before the event, because afterwards `widget` may dangle and could not be asked.
        WidgetSafePtr alive(widget);
        widget->invokeEvent(event);
        // A handler that deleted the widget has aborted this animation.
        if (!alive) return;
    }
    AnimationObject::invokeOnAnimationStop(aborted);
}

// ---- Opacity ---------------------------------------------------------------------

void WidgetAnimationOpacity::onAnimationStart() {
    widget->invalidate();
    widget->setOpacity(from);
}

void WidgetAnimationOpacity::onAnimationUpdate(double progress) {
    widget->setOpacity(lerpF(from, to, progress));
}

void WidgetAnimationOpacity::onAnimationStop(bool aborted) {
    // Written on an abort too, so an aborted fade jumps to its end; only a normal end queues the
    // deletion.
    widget->setOpacity(to);
    if (!aborted && deleteWhenDone)
        if (WidgetAnimationManager* manager = WidgetAnimationManager::current())
            manager->queueWidgetForDeletion(widget);
}

// ---- Rect -------------------------------------------------------------------------

void WidgetAnimationRect::onAnimationStart() {
    widget->invalidate();
    // The offset modes have no `from` yet; the first update takes it from the widget.
    if (mode == Mode::Edges || mode == Mode::Center) widget->setRect(from);
}

// Turns an offset mode into Edges: both ends become the current rectangle, then one is moved by
// the offset. With x 10 and offset x 30, ToOffset runs from 10 to 40 and FromOffset from 40 to 10.
// After false the animation has been aborted, and the caller must return at once.
bool WidgetAnimationRect::startFromOffset() {
    const qk::RectT<int> current = widget->getRect();
    if (current.x == 0 && current.y == 0 && current.w == 0 && current.h == 0) {
        // Nothing to move from or to yet: the animation ends itself.
        AnimationManager::current().abortAnimation(this, true);
        return false;
    }
    from = to = current;
    qk::RectT<int>& moved = mode == Mode::ToOffset ? to : from;
    moved.x += offset.x;
    moved.y += offset.y;
    moved.w += offset.w;
    moved.h += offset.h;
    mode = Mode::Edges;
    return true;
}

void WidgetAnimationRect::onAnimationUpdate(double v) {
    if ((mode == Mode::ToOffset || mode == Mode::FromOffset) && !startFromOffset()) return;
    qk::RectT<int> r;
    if (mode == Mode::Center) {
        // Half sizes truncate toward zero.
        const int hfx = from.w / 2, hfy = from.h / 2, htx = to.w / 2, hty = to.h / 2;
        // a and b are the near and far corners relative to the centre c. From x 0, w 100 to x 100,
        // w 60 at v = 0.5: ax is -40, bx 40 and cx 90, giving x 50 and w 80.
        const int ax = roundPx(lerp(-hfx, -htx, v)), ay = roundPx(lerp(-hfy, -hty, v));
        const int bx = roundPx(lerp(from.w - hfx, to.w - htx, v)),
                  by = roundPx(lerp(from.h - hfy, to.h - hty, v));
        const int cx = roundPx(lerp(from.x + hfx, to.x + htx, v)),
                  cy = roundPx(lerp(from.y + hfy, to.y + hty, v));
        r = {cx + ax, cy + ay, bx - ax, by - ay};
    } else {
        // Both edges are rounded on their own and the size is their difference, so an edge shared
        // by `from` and `to` stays put. From x 0, w 100 to x 50, w 50 at v = 0.3, near is 15, far
        // stays 100 and the width is 85.
        const int nearX = roundPx(lerp(from.x, to.x, v)), nearY = roundPx(lerp(from.y, to.y, v));
        const int farX = roundPx(lerp(from.x + from.w, to.x + to.w, v));
        const int farY = roundPx(lerp(from.y + from.h, to.y + to.h, v));
        r = {nearX, nearY, farX - nearX, farY - nearY};
    }
    widget->setRect(r);
}

void WidgetAnimationRect::onAnimationStop(bool) {
    // An offset mode still set here never got its rectangles, so there is no end to write.
    if (mode == Mode::Edges) widget->setRect(to);
    widget->invalidate();
    widget->invalidateLayout(3, true);
}

// ---- Render transform -----------------------------------------------------------

void WidgetAnimationRenderTransform::onAnimationStart() {
    RenderTransform start = from;
    start.scale = std::max(start.scale, 0.0f);
    widget->setRenderTransform(start);
}

void WidgetAnimationRenderTransform::onAnimationUpdate(double v) {
    RenderTransform t;
    // An overshooting easing can carry the scale below zero: from 1 to 0 at v = 1.1 gives -0.1,
    // which becomes 0.
    t.scale = std::max(lerpF(from.scale, to.scale, v), 0.0f);
    t.rotation = lerpF(from.rotation, to.rotation, v);
    t.translation = {lerpF(from.translation.x, to.translation.x, v),
                     lerpF(from.translation.y, to.translation.y, v)};
    t.relativeCenterPoint = {lerpF(from.relativeCenterPoint.x, to.relativeCenterPoint.x, v),
                             lerpF(from.relativeCenterPoint.y, to.relativeCenterPoint.y, v)};
    widget->setRenderTransform(t);
}

void WidgetAnimationRenderTransform::onAnimationStop(bool aborted) {
    if (!aborted && deleteWhenDone) {
        if (WidgetAnimationManager* manager = WidgetAnimationManager::current())
            manager->queueWidgetForDeletion(widget);
        return;
    }
    // Reached on an abort as well, which therefore also jumps to `to` and may hide the widget.
    widget->setRenderTransform(to);
    if (hideWhenDone) widget->setVisibility(Visibility::Gone);
}

// ---- Value delta ------------------------------------------------------------------

void WidgetAnimationValueDelta::onAnimationUpdate(double v) {
    // Adds just the progress made since the last update to a freshly read value. With delta 10,
    // updates at 0.25 and 1 add 2.5 and 7.5; if the value is set to 50 in between, it ends at
    // 57.5.
    const double step = v - lastProgress;
    lastProgress = v;
    if (step != 0) setCurrentValue(getCurrentValue() + delta * step);
}

// Virtual together with the setter, so that a subclass can apply the same steps to another value.
double WidgetAnimationValueDelta::getCurrentValue() {
    return widget->getValueDouble();
}

void WidgetAnimationValueDelta::setCurrentValue(double value) {
    widget->setValueDouble(value);
}

// ---- Property ----------------------------------------------------------------------

void WidgetAnimationProperty::write(float value) const {
    if (property != nullptr) property->setValue(context, double(value));
}

void WidgetAnimationProperty::onAnimationStart() {
    write(from);
}

void WidgetAnimationProperty::onAnimationUpdate(double v) {
    write(lerpF(from, to, v));
    widget->invalidate();
}

void WidgetAnimationProperty::onAnimationStop(bool aborted) {
    // Unlike the opacity fade, an abort leaves the last value written.
    if (!aborted) write(to);
}

} // namespace zr
