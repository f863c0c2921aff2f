/*
 * Keeps a slider and a number edit on one value and moves the edit before, after or over the
 * slider. Changes from either child reach onEvent, where syncChildren copies the value across and
 * sends the event on from the composite. In the overlay placement handleOverlay sees events first
 * and switches between slider mode and text mode; the edit's read-only flag is the record of which
 * mode is on. The composite also listens to the edit, which brings in its events and its loss of
 * focus.
 */
#include "zr/controls/value/zr_number_edit_slider.h"

#include "zr/widget/widget_alive_watch.h"

namespace zr {

namespace {

constexpr ZRID kCloseCommand = makeZRID("close");

bool isInside(const ZRWidget* composite, const ZRWidget* target) {
    return target != nullptr && (target == composite || composite->isAncestorOf(target));
}

} // namespace

ZRNumberEditSlider::ZRNumberEditSlider() {
    addChildRelative(&layout, WidgetZRel::Before, nullptr);
    layout.setOuterRect(getPaddingRect());
    layout.setGravity(Gravity::All);
    slider.setGravity(Gravity::LeftRight);
    // The composite handles the wheel in onEvent and passes it to the slider there, subject to its
    // own wheel setting.
    slider.setWheel(false);
    LayoutParams params;
    params.prefWidth = 60;
    editfield.setLayoutParams(params);
    editfield.setDraggable(false);
    // Slider first, then edit: this order matches the initial placement, After, for which
    // setEditPlacement would return early.
    layout.addChildRelative(&slider, WidgetZRel::Before, nullptr);
    layout.addChildRelative(&editfield, WidgetZRel::Before, nullptr);
    editfield.addListener(this);
    slider.setRange(calcEffectiveDragRange(std::nullopt, {}));
}

ZRNumberEditSlider::~ZRNumberEditSlider() {
    // Listening ends first, so detaching the edit cannot call back into a composite that is being
    // destroyed.
    editfield.removeListener(this);
    detachChildren();
    if (layout.getParent() == this) removeChild(&layout);
}

void ZRNumberEditSlider::detachChildren() {
    // Asks each child for its parent, since the edit sits in the layout or, as an overlay,
    // directly in the composite.
    for (ZRWidget* w : {static_cast<ZRWidget*>(&slider), static_cast<ZRWidget*>(&editfield)})
        if (ZRWidget* parent = w->getParent()) parent->removeChild(w);
}

template <class F> void ZRNumberEditSlider::withEventsHeld(F&& f) {
    const bool wasHeld = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, true);
    f();
    setFlag(wflag::kEventsSuspended, wasHeld);
}

void ZRNumberEditSlider::setClamp(const Clamp& clamp) {
    if (clamp == getClamp()) return;
    const double before = editfield.getValueT();
    // Writing the old value back lets the edit apply the new clamp to it. The slider gets its
    // range before its value, so the value is placed on the new range. Changed follows after the
    // hold, and only if the clamp moved the value: 80 under a clamp of 0 to 50 is reported, 30 is
    // not.
    withEventsHeld([&] {
        editfield.setClamp(clamp);
        editfield.internalSetValueT(before, false, false);
        slider.setRange(calcEffectiveDragRange(getRange(), getClamp()));
        slider.setValueDouble(editfield.getValueT());
    });
    if (editfield.getValueT() != before) {
        WidgetEvent changed(EventType::Changed);
        invokeEvent(changed);
    }
}

void ZRNumberEditSlider::setRange(std::optional<Range> range) {
    if (range == getRange()) return;
    withEventsHeld([&] {
        editfield.setDragRange(range);
        slider.setRange(calcEffectiveDragRange(getRange(), getClamp()));
    });
}

void ZRNumberEditSlider::setAxis(LayoutAxis axis) {
    layout.setAxis(axis);
    slider.setAxis(axis);
    slider.setGravity(axis == LayoutAxis::X ? Gravity::LeftRight : Gravity::TopBottom);
}

void ZRNumberEditSlider::setSliderMode(bool sliderMode) {
    // In slider mode the edit shows the number but takes neither focus nor input, which leaves the
    // mouse to the slider beneath it.
    editfield.setReadOnly(sliderMode);
    editfield.setIsFocusable(!sliderMode);
    editfield.setIgnoreInput(sliderMode);
}

void ZRNumberEditSlider::setEditPlacement(EditPlacement p) {
    if (p == placement) return;
    placement = p;
    detachChildren();
    if (p == EditPlacement::Overlay) {
        layout.addChildRelative(&slider, WidgetZRel::Before, nullptr);
        editfield.setOuterRect(getPaddingRect());
        editfield.setGravity(Gravity::All);
        setSliderMode(true);
        addChildRelative(&editfield, WidgetZRel::Before, nullptr);
        return;
    }
    if (p != EditPlacement::Before && p != EditPlacement::After) return;
    editfield.setGravity(Gravity::Default);
    setSliderMode(false);
    ZRWidget* first = p == EditPlacement::Before ? static_cast<ZRWidget*>(&editfield) : &slider;
    ZRWidget* second = first == &slider ? static_cast<ZRWidget*>(&editfield) : &slider;
    layout.addChildRelative(first, WidgetZRel::Before, nullptr);
    layout.addChildRelative(second, WidgetZRel::Before, nullptr);
}

bool ZRNumberEditSlider::handleOverlay(const WidgetEvent& event) {
    if (placement != EditPlacement::Overlay || !isInside(this, event.target)) return false;
    // Read once, before the branches below change the flag it comes from.
    const bool textMode = !editfield.getReadOnly();
    // The modifiers must equal Super exactly; Super with Shift does not switch modes.
    if (event.type == EventType::MouseDown && event.modifierKeys == modifier::kSuper) {
        setCancelClick(true);
        if (!textMode) {
            // Text mode comes before the focus call, because the edit is not focusable in slider
            // mode.
            setSliderMode(false);
            setHoveredWidget(&editfield, false);
            setFocusedWidget(&editfield, 0);
            if (editfield.getFocusSelectAll()) {
                editfield.engine().selectionSelectAll();
                editfield.engine().caretPlace(CaretPosEnd);
                editfield.checkCaretChange(true);
            }
        } else {
            setSliderMode(true);
            setHoveredWidget(&slider, false);
            editfield.commitText(true);
        }
        return true;
    }
    const bool commits = (event.type == EventType::KeyDown && event.key == Key::Enter) ||
                         (event.type == EventType::Shortcut && ZRID(uint32_t(event.value)) == kCloseCommand);
    // In slider mode Enter and the close command are left to others. In text mode both commit the
    // text, so closing does not discard what was typed.
    if (!commits || !textMode) return false;
    editfield.commitText(true);
    setSliderMode(true);
    return true;
}

bool ZRNumberEditSlider::syncChildren(const WidgetEvent& event) {
    // Writing to one child can raise its own Changed. The guard keeps that echo from being copied
    // back or sent a second time.
    if (event.type != EventType::Changed || syncGuard) return false;
    if (event.target == &slider) {
        syncGuard = true;
        editfield.internalSetValueT(slider.getValueDouble(), false, false);
        syncGuard = false;
    } else if (event.target == &editfield) {
        syncGuard = true;
        slider.setValueDouble(editfield.getValueT());
        syncGuard = false;
    } else {
        return false;
    }
    // A copy keeps the details of the child's event while the composite sends it as its own.
    WidgetEvent copy = event;
    invokeEvent(copy);
    return true;
}

bool ZRNumberEditSlider::onEvent(const WidgetEvent& event) {
    if (handleOverlay(event)) return true;
    if (syncChildren(event)) return true;
    if (event.type == EventType::Wheel && wheel)
        return slider.onWheelEvent({double(event.wheelDeltaX), double(event.wheelDeltaY)});
    return false;
}

bool ZRNumberEditSlider::onWidgetInvokeEvent(ZRWidget* widget, const WidgetEvent& event) {
    return widget == &editfield && handleOverlay(event);
}

void ZRNumberEditSlider::onWidgetFocusChanged(ZRWidget* widget, bool focused, FocusReason) {
    if (widget != &editfield || focused || placement != EditPlacement::Overlay) return;
    if (!editfield.getReadOnly()) {
        // Committing can run listeners that destroy this composite, so no member is touched
        // afterwards unless the watch still reports it alive. Read-only is set first, so events
        // raised by the commit already find slider mode.
        WidgetAliveWatch alive(this);
        editfield.setReadOnly(true);
        editfield.commitText(true);
        if (!alive) return;
    }
    editfield.setIgnoreInput(true);
}

} // namespace zr
