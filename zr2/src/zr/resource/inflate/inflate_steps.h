#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

class Logger;
struct InflateInfo;

// Where an inflation reports problems: its logger, else the system's.
Logger& inflationLogger(const InflateInfo& info);

// Keeps events away from a widget while its children are created and then
// puts its events-suspended flag back as it was. A widget deleted meanwhile
// is left alone.
class EventsSuspendedScope {
public:
    explicit EventsSuspendedScope(ZRWidget* widget);
    ~EventsSuspendedScope();
    EventsSuspendedScope(const EventsSuspendedScope&) = delete;
    EventsSuspendedScope& operator=(const EventsSuspendedScope&) = delete;

private:
    WidgetSafePtr widget;
    bool wasSuspended = false;
};

// Widgets created next start from this widget's font and UI scale.
void makeWidgetDefaultsCurrent(ZRWidget* widget);

// The last steps of every inflated widget, once its children exist: its
// children-inflated hook, the caller's callback and the "autofocus" key.
void finishInflatedWidget(ZRWidget* widget, const InflateInfo& info);

} // namespace zr
