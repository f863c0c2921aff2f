#include "zr/controls/zr_scroll_bar.h"

#include <cmath>

namespace zr {

namespace {
constexpr int kThickness = 12;
}

void ZRScrollBar::setLimits(double min, double max, double visible) {
    minimum = min;
    maximum = max;
    visibleAmount = visible;
}

// Like the finished control, a programmatic change tells the parent; a
// container that does not want it suspends its events around the call.
void ZRScrollBar::setValueDouble(double v) {
    if (v == value) return;
    value = v;
    WidgetEvent e(EventType::Changed);
    e.target = this;
    invokeEvent(e);
}

PreferredSize ZRScrollBar::onCalculatePreferredContentSize(SizeConstraints) {
    const int t = int(std::lround(kThickness * uiScale));
    PreferredSize s;
    s.minWidth = s.prefWidth = s.minHeight = s.prefHeight = t;
    return s;
}

} // namespace zr
