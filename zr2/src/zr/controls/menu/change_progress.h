#pragma once

#include "zr/widget/widget_event.h"

namespace zr {

// A Changed event sent during a continuing gesture (an open dropdown)
// carries the in-progress mark; the gesture ends with one Changed without it.
inline void setChangeInProgress(WidgetEvent& event, bool on) {
    event.inProgress = on ? 1 : 0;
}
inline bool isChangeInProgress(const WidgetEvent& event) {
    return event.type == EventType::Changed && event.inProgress != 0;
}

} // namespace zr
