#include "zr/tree/tree_expand_anim.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>

namespace zr {

ExpandBandReveal ZRTreeView::animBandReveal(const TreeExpandAnim& anim) {
    ExpandBandReveal out;
    if (!anim.index.isValid()) return out;
    const ListviewTreeState::Node node = treeState.findNode(anim.index.get());
    if (treeState.isNone(node)) return out;
    const ListviewTreeNodeState& d = treeState.data(node);
    const int total = d.numChildren + d.nestedRows;
    // A capped run animates only its share of the subtree, grown or shrunk
    // by what the subtree gained or lost since the run was counted.
    int bandRows = total;
    if (anim.rowCap > 0)
        bandRows = int(std::clamp(anim.rowCap + total - anim.startTotal, 1.0, double(std::max(total, 1))));
    const bool drawer = d.revealMode == uint8_t(ExpandRevealMode::Drawer);
    const bool capped = total > bandRows;
    double shown = currentReveal(anim);
    // An overshooting easing is shown as it is, past either end.
    if (!anim.overshoot) shown = std::clamp(shown, 0.0, fractionalTotal(anim));
    double physical = 0;
    if (capped && drawer) {
        // The drawer's rows beyond the cap sit above what it animates, so
        // the reveal is converted from the subtree's end and shifted back.
        const double beyond = total - bandRows;
        physical =
            treeState.physicalReveal(node, std::min(beyond + shown, treeState.fractionalChildren(node))) -
            beyond;
    } else {
        physical = treeState.physicalReveal(node, shown);
    }
    out.band = {physical, bandRows, drawer, capped};
    out.total = total;
    out.overshoot = anim.overshoot;
    return out;
}

} // namespace zr
