#include "zr/tree/tree_row_anim.h"

#include "zr/tree/zr_tree_view.h"

#include <algorithm>

namespace zr {

TreeRowAnim::TreeRowAnim(ZRTreeView& view) : viewRef(&view) {}

TreeRowAnim::~TreeRowAnim() = default;

double TreeRowAnim::shownRowsAt(double x) const {
    const double a = animatedRows();
    if (isRemove) return std::clamp(a - x * a, 0.0, a);
    if (rebaseProgress > 0) {
        // After the run grew mid-way, the rest grows from what showed then.
        const double e = rebaseProgress >= 1 ? 1.0 : std::clamp((x - rebaseProgress) / (1 - rebaseProgress), 0.0, 1.0);
        return rebaseShown + (a - rebaseShown) * e;
    }
    return std::clamp(a * x, 0.0, a);
}

double TreeRowAnim::ghostFraction(size_t i) const {
    double before = 0;
    for (size_t k = 0; k < i; ++k) before += ghosts[k].weight;
    const double w = ghosts[i].weight;
    return w > 0 ? std::clamp((shownRows - before) / w, 0.0, 1.0) : 0.0;
}

void TreeRowAnim::onAnimationUpdate(double x) {
    ZRTreeView* view = viewRef.get();
    if (view == nullptr) return;
    progress = x;
    shownRows = shownRowsAt(x);
    view->applyRowAnimFrame(*this);
}

void TreeRowAnim::onAnimationStop(bool aborted) {
    if (aborted && restarting) return;
    ZRTreeView* view = viewRef.get();
    if (view == nullptr) return;
    if (aborted && !view->hasRowAnimRecord(this)) return;
    view->finishRowAnim(this);
}

} // namespace zr
