#include "zr/controls/zr_resizer.h"

#include "zr/widget/widget_event.h"

namespace zr {

void ZRResizer::setIsResizeEnabled(bool on) {
    if (resizing == on) return;
    resizing = on;
    if (getParent() != nullptr && getCapturedWidget() == this) sendChanged(on);
}

void ZRResizer::onCaptureChanged(bool captured) {
    if (resizing) sendChanged(captured);
}

void ZRResizer::sendChanged(bool inProgress) {
    WidgetEvent e(EventType::Changed);
    e.target = this;
    e.inProgress = inProgress;
    invokeEvent(e);
}

} // namespace zr
