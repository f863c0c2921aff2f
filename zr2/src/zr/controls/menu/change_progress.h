#pragma once

#include "zr/widget/widget_event.h"

namespace zr {

// A Changed event sent during a continuing gesture (an open dropdown)
// carries this mark; the gesture ends with one Changed without it. The
// event's repeat bit holds it, which Changed events do not use otherwise.
inline void setChangeInProgress(WidgetEvent& event, bool on) {
    event.repeat = on;
}
inline bool isChangeInProgress(const WidgetEvent& event) {
    return event.type == EventType::Changed && event.repeat;
}

} // namespace zr
