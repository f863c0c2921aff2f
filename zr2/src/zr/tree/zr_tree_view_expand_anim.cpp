#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/tree/tree_expand_anim.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr size_t kMaxExpandAnims = 16;

int viewportHeightForAnims(const ZRWidget& view) {
    const int h = view.getPaddingRect().h;
    return h < 2 ? 1 : h;
}

} // namespace

double ZRTreeView::getExpandAnimDurationResolved() const {
    return expandAnimDuration > 0 ? expandAnimDuration : ZRSystem::getOptions().treeViewExpandAnimDuration;
}

qk::Easing ZRTreeView::getExpandAnimEasingResolved() const {
    return expandAnimEasing != qk::Easing::Default ? expandAnimEasing : ZRSystem::getOptions().treeViewExpandAnimEasing;
}

bool ZRTreeView::shouldAnimateExpansion() const {
    const AnimationManager* manager = AnimationManager::currentOrNull();
    return enableExpandAnim && isTree && !layoutFromBottom && getExpandAnimDurationResolved() > 0 &&
           manager != nullptr && !manager->isBlocked();
}

TreeExpandAnim* ZRTreeView::findExpandAnim(const ItemIndex& index) const {
    for (TreeExpandAnim* a : expandAnims)
        if (a->index.get() == index && a->index.get().extra == index.extra) return a;
    return nullptr;
}

// Very tall subtrees animate only as many rows as fit in a few viewports.
double ZRTreeView::expandRowCap(const ItemIndex& index, int total) {
    if (expandAnimMaxHeight <= 0) return 0;
    double rowH = 0;
    if (ZRVirtualTreeRow* row = getRowWidget(index)) rowH = row->innerPrefHeightWithGap();
    if (rowH < 1) rowH = std::max(rowHeightEstimate, 1.0);
    const double fit = std::floor(expandAnimMaxHeight * viewportHeightForAnims(*this) / rowH);
    return total <= fit ? 0.0 : std::max(fit, 1.0);
}

bool ZRTreeView::startExpandAnim(const ItemIndex& index, bool expand) {
    const int total = treeState.numVisibleDescendants(index);
    if (total < 1) return false;
    if (expandAnims.size() + rowAnims.size() >= kMaxExpandAnims) {
        // Row animations count against the same limit; only expand ones make room.
        if (expandAnims.empty()) return false;
        settleExpandAnim(expandAnims.front());
    }
    if (!expand) settleRowAnimsUnder(index);
    auto* anim = new TreeExpandAnim(*this, index);
    anim->startTotal = total;
    anim->rowCap = expandRowCap(index, total);
    anim->expanding = expand;
    anim->fromProgress = expand ? 0.0 : 1.0;
    anim->reveal = anim->animatedRows() * anim->fromProgress;
    expandAnims.push_back(anim);
    applyExpandAnimReveal(*anim);
    restartExpandAnim(anim);
    return true;
}

void ZRTreeView::restartExpandAnim(TreeExpandAnim* anim) {
    const double d = getExpandAnimDurationResolved();
    const double rowH = std::max(rowHeightEstimate, 1.0);
    // Short subtrees open faster, down to half the duration.
    const double scale = std::clamp(anim->startTotal * rowH / viewportHeightForAnims(*this), 0.5, 1.0);
    const double target = anim->expanding ? 1.0 : 0.0;
    const double duration = d * std::abs(target - anim->fromProgress) * scale;
    anim->restarting = true;
    AnimationManager::current().startAnimation(anim, getExpandAnimEasingResolved(), duration);
    anim->restarting = false;
}

bool ZRTreeView::animateExpandChange(const ItemIndex& index, bool expand) {
    if (TreeExpandAnim* anim = findExpandAnim(index)) {
        if (anim->expanding == expand) return true;
        // A reversal goes back from where the band is now.
        anim->fromProgress = anim->progressFromReveal(anim->reveal);
        anim->expanding = expand;
        showRowExpanded(index, expand);
        restartExpandAnim(anim);
        return true;
    }
    if (expand || !treeState.isExpanded(index) || !shouldAnimateExpansion()) return false;
    // The tree state stays expanded until the collapse has run.
    if (!startExpandAnim(index, false)) return false;
    showRowExpanded(index, false);
    return true;
}

void ZRTreeView::showRowExpanded(const ItemIndex& index, bool expand) {
    if (ZRVirtualTreeRow* row = getRowWidget(index)) {
        row->setExpandedFlag(expand);
        onRowExpandedChanged(row);
    }
}

void ZRTreeView::applyExpandAnimReveal(const TreeExpandAnim& anim) {
    if (anim.index.isValid()) setIndexReveal(anim.index.get(), anim.reveal);
}

void ZRTreeView::finishExpandAnim(TreeExpandAnim* anim) {
    const auto at = std::find(expandAnims.begin(), expandAnims.end(), anim);
    if (at == expandAnims.end()) return;
    expandAnims.erase(at);
    const ItemIndex index = anim->index.get();
    if (!index.isValid()) return;
    setIndexReveal(index, -1);
    if (!anim->expanding) applyExpanded(index, false);
}

void ZRTreeView::settleExpandAnim(TreeExpandAnim* anim) {
    finishExpandAnim(anim);
    AnimationManager::current().abortAnimation(anim, true);
}

void ZRTreeView::settleExpandAnims() {
    while (!expandAnims.empty()) settleExpandAnim(expandAnims.back());
}

} // namespace zr
