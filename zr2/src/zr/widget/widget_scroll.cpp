#include "zr/widget/zr_widget.h"

#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>

namespace zr {

namespace {

// Moves one axis by d within its range and answers how much of d is left:
// none when the widget could still move that way, all of d when it already
// stood at that end.
int64_t clampedTarget(const ScrollInfo::Axis& axis, int d) {
    return d == 0 ? axis.position : std::clamp(axis.position + d, axis.min, std::max(axis.min, axis.max));
}

int remainder(const ScrollInfo::Axis& before, const ScrollInfo::Axis& after, int64_t target, int d) {
    if (d == 0) return 0;
    const bool canMoveOn = d < 0 ? after.position > after.min : after.position < after.max;
    if (!canMoveOn) return d;
    return int(d - (target - before.position));
}

} // namespace

ScrollOptions ZRWidget::getScrollOptions() const {
    ScrollOptions options;
    options.wheelSensitivity = ZRSystem::getOptions().wheelSensitivity;
    return options;
}

void ZRWidget::scrollByRecursive(qk::Vec2T<int>& delta) {
    if (delta.x == 0 && delta.y == 0) return;
    const bool movesX = delta.x != 0, movesY = delta.y != 0;
    for (ZRWidget* w = this; w != nullptr; w = w->parent) {
        const ScrollInfo before = w->getScrollInfo();
        const qk::Vec2T<int64_t> target(clampedTarget(before.x, delta.x), clampedTarget(before.y, delta.y));
        w->scrollTo(target, false);
        const ScrollInfo after = w->getScrollInfo();
        delta.x = remainder(before.x, after.x, target.x, delta.x);
        delta.y = remainder(before.y, after.y, target.y, delta.y);
        if ((!movesX || delta.x == 0) && (!movesY || delta.y == 0)) return;
    }
}

} // namespace zr
