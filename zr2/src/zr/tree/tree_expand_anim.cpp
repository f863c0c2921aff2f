#include "zr/tree/tree_expand_anim.h"

#include "zr/tree/zr_tree_view.h"

#include <algorithm>

namespace zr {

TreeExpandAnim::TreeExpandAnim(ZRTreeView& view, const ItemIndex& item) : viewRef(&view) { index = item; }

TreeExpandAnim::~TreeExpandAnim() = default;

double TreeExpandAnim::progressFromReveal(double r) const {
    const double t = animatedRows();
    if (t <= 0) return expanding ? 0.0 : 1.0;
    return std::clamp(r / t, 0.0, 1.0);
}

void TreeExpandAnim::onAnimationUpdate(double x) {
    ZRTreeView* view = viewRef.get();
    if (view == nullptr) return;
    const double target = expanding ? 1.0 : 0.0;
    const double progress = fromProgress + (target - fromProgress) * x;
    // An overshooting easing passes through unclamped above the top; the
    // band never shows fewer than no rows.
    overshoot = progress > 1.0 || progress < 0.0;
    reveal = std::max(0.0, animatedRows() * progress);
    view->applyExpandAnimReveal(*this);
}

void TreeExpandAnim::onAnimationStop(bool aborted) {
    if (restarting && aborted) return;
    if (ZRTreeView* view = viewRef.get()) view->finishExpandAnim(this);
}

} // namespace zr
