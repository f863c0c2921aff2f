/*
 * Passes a widget's notifications to the listeners linked into its list, with one static function
 * for each kind of event. These functions wrap the virtual call in a lambda and leave the walk to
 * one shared helper. The two that return bool OR the answers together, so a listener that returns
 * true does not keep later ones from being told.
 */
#include "zr/widget/widget_listener.h"

#include "zr/widget/zr_widget.h"

namespace zr {

namespace {

// Calls fn on each listener of widget, front to back, surviving removals.
template <typename Fn> void forEachListener(ZRWidget* widget, qk::LinkList& list, Fn fn) {
    (void)widget;
    qk::LinkListSafeIterator it(&list, list.getHead(), true);
    // The iterator has already stepped past the link when fn runs, so fn may unlink the listener
    // it was given.
    while (qk::Link* link = it.getAndStep())
        fn(static_cast<WidgetListener*>(link));
}

} // namespace

// Does nothing for a listener that is in no list.
void WidgetListener::stopListening() {
    if (qk::LinkList* list = getList()) list->remove(this);
}

void WidgetListener::invokeWidgetDelete(ZRWidget* widget) {
    forEachListener(widget, widget->listeners, [widget](WidgetListener* l) { l->onWidgetDelete(widget); });
    // Unlinks whatever the callbacks left behind, so that no listener stays in the list of a
    // deleted widget.
    widget->listeners.removeAll();
}

bool WidgetListener::invokeWidgetDying(ZRWidget* widget) {
    bool handled = false;
    forEachListener(widget, widget->listeners,
                    [&](WidgetListener* l) { handled |= l->onWidgetDying(widget); });
    return handled;
}

void WidgetListener::invokeWidgetAdded(ZRWidget* parent, ZRWidget* child, InvokeInfo info) {
    forEachListener(parent, parent->listeners,
                    [&](WidgetListener* l) { l->onWidgetAdded(parent, child, info); });
}

void WidgetListener::invokeWidgetRemove(ZRWidget* parent, ZRWidget* child, InvokeInfo info) {
    forEachListener(parent, parent->listeners,
                    [&](WidgetListener* l) { l->onWidgetRemove(parent, child, info); });
}

void WidgetListener::invokeWidgetFocusChanged(ZRWidget* widget, bool focused, FocusReason reason) {
    forEachListener(widget, widget->listeners,
                    [&](WidgetListener* l) { l->onWidgetFocusChanged(widget, focused, reason); });
}

bool WidgetListener::invokeWidgetInvokeEvent(ZRWidget* widget, const WidgetEvent& event) {
    bool handled = false;
    forEachListener(widget, widget->listeners,
                    [&](WidgetListener* l) { handled |= l->onWidgetInvokeEvent(widget, event); });
    return handled;
}

} // namespace zr
