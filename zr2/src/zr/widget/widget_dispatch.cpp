/*
 * Delivers an event to a widget in a fixed order: listeners, the input signal, value sync, event
 * handlers, onEvent, then the chain of event destinations until one handles it. Any step may
 * delete the widget, so safe pointers are tested after the calls, and a vanished widget counts as
 * handled.
 */
#include "zr/input/input_state.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

namespace zr {

uint32_t WidgetEvent::targetId() const {
    return target ? target->getID() : 0;
}

namespace {

bool marksStates(EventType type) {
    return type == EventType::Click || type == EventType::LongClick || type == EventType::Changed ||
           type == EventType::KeyDown || type == EventType::KeyUp;
}

} // namespace

bool ZRWidget::invokeEvent(WidgetEvent& event) {
    WidgetContextState* ctx = WidgetContextState::current();
    // Dimension queries made by handlers refer to this widget.
    if (ctx != nullptr) ctx->uiScale = uiScale;
    event.target = this;
    WidgetSafePtr self(this);
    bool handled = WidgetListener::invokeWidgetInvokeEvent(this, event);
    if (!self) return true;
    if (InputState* input = InputState::current()) input->widgetEvent.emit(this, event, handled);
    if (!self || handled) return true;
    // Suspension comes after the listeners and the signal, which therefore still see the event.
    if (getFlag(wflag::kEventsSuspended)) return false;
    if (event.type == EventType::Changed && connectorHandle != kNoHandle) syncValueFromWidget();
    if (!self) return true;
    if (marksStates(event.type)) invalidateStates();
    handled |= invokeEventHandlers(event);
    if (!self) return true;
    // Runs even if a handler took the event; handled only stops the passing on below.
    handled |= onEvent(event);
    if (handled || !self) return true;

    WidgetSafePtr dest(getEventDestination());
    // A suspended destination ends the chain instead of being skipped. event.target stays the
    // original widget throughout.
    while (dest && !dest->getFlag(wflag::kEventsSuspended)) {
        ZRWidget* d = dest.get();
        handled |= d->invokeEventHandlers(event);
        if (!dest) return true;
        handled |= d->onEvent(event);
        if (handled || !dest) return true;
        dest = d->getEventDestination();
    }
    return false;
}

} // namespace zr
