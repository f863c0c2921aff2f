/*
 * Both inflaters share these steps: events are held back from a widget while its children are
 * made, its font and UI scale become the defaults for new widgets, and the hook, callback and
 * focus close the work. The closing steps come last because they expect the children to exist.
 */
#include "zr/resource/inflate/inflate_steps.h"

#include "zr/resource/parser/zr_node.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/widget_context_state.h"

namespace zr {

EventsSuspendedScope::EventsSuspendedScope(ZRWidget* w) : widget(w) {
    if (w == nullptr) return;
    // The old flag is kept so that scopes can nest on one widget: an inner scope puts back true,
    // and events stay suspended until the outer one ends.
    wasSuspended = w->getFlag(wflag::kEventsSuspended);
    w->setFlag(wflag::kEventsSuspended, true);
}

EventsSuspendedScope::~EventsSuspendedScope() {
    if (ZRWidget* w = widget.get()) w->setFlag(wflag::kEventsSuspended, wasSuspended);
}

Logger& inflationLogger(const InflateInfo& info) { return info.logger != nullptr ? *info.logger : systemLogger(); }

void makeWidgetDefaultsCurrent(ZRWidget* widget) {
    WidgetContextState* state = WidgetContextState::current();
    if (state == nullptr) return;
    state->defaultFontSpec = widget->getFontSpec();
    state->uiScale = widget->childUIScale();
}

void finishInflatedWidget(ZRWidget* widget, const InflateInfo& info) {
    // The hook and the callback can delete the widget, so it is tested after each.
    WidgetSafePtr alive(widget);
    widget->onChildrenInflated(info);
    if (alive && info.callback != nullptr && *info.callback) (*info.callback)(widget, nullptr, info.node);
    if (!alive || info.node == nullptr) return;
    if (info.node->getValueInt("autofocus", 0, inflationLogger(info)) != 0) ZRWidget::setFocusedWidget(widget, 0);
}

} // namespace zr
