#include "zr/tree/tree_expand_anim.h"

#include "zr/runtime/context.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>

namespace zr {

TreeExpandAnim::TreeExpandAnim(ZRTreeView& view, const ItemIndex& item) : viewRef(&view) { index = item; }

TreeExpandAnim::~TreeExpandAnim() = default;

void TreeExpandAnim::onAnimationUpdate(double x) {
    ZRTreeView* view = viewRef.get();
    if (view == nullptr) return;
    view->drainPendingAutoExpandAnims();
    if (!view->hasExpandAnimRecord(this)) return;
    const double now = AnimationManager::current().context->renderTime;
    if (generation != view->getStructureGeneration()) {
        // Rows the builder has not caught up with cannot be counted yet.
        if (view->getTreeBuilder().rowsStale) return;
        if (view->retargetExpandAnim(this)) {
            if (!view->hasExpandAnimRecord(this)) return;
            // The new run goes on from here with one frame of progress.
            const double dt = std::min(now - lastUpdateTime, 0.025);
            if (dt <= 0 || duration <= 0) return;
            startTime = now - dt;
            startOnFirstUpdate = false;
            const double t = std::clamp(dt / duration, 0.0, 1.0);
            x = easing != nullptr ? easing(t) : t;
        }
    }
    const double target = expanding ? 1.0 : 0.0;
    const double progress = fromProgress + (target - fromProgress) * x;
    overshoot = progress > 1.0 || progress < 0.0;
    // The band never shows fewer than no rows.
    reveal = std::max(0.0, view->tickRevealFor(*this, progress));
    view->applyExpandAnimReveal(*this);
    lastUpdateTime = now;
}

void TreeExpandAnim::onAnimationStop(bool aborted) {
    if (restarting && aborted) return;
    if (ZRTreeView* view = viewRef.get()) view->finishExpandAnim(this);
}

} // namespace zr
