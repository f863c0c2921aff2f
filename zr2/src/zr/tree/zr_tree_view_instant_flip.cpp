#include "zr/tree/tree_expand_anim.h"
#include "zr/tree/zr_tree_view.h"

#include <cmath>

namespace zr {

bool ZRTreeView::autoExpandWantsInstantFlip(const ItemIndex& index) const {
    if (expandAnims.empty() || !index.isValid()) return false;
    // The counts below only sort the tree state's child lists on demand
    // and read the runs; nothing the caller sees changes.
    ZRTreeView& self = const_cast<ZRTreeView&>(*this);
    ListviewTreeState& state = self.treeState;
    const int at = state.numVisibleRowsBefore(index);
    for (ItemIndex p = index.source->getIndexParent(index); p.isValid(); p = p.source->getIndexParent(p)) {
        const TreeExpandAnim* anim = findExpandAnim(p);
        if (anim == nullptr) continue;
        const ExpandBandReveal reveal = self.animBandReveal(*anim);
        if (!reveal.band.drawer) continue;
        // Rows the drawer still hides, up to the one it is sliding out now.
        const int hidden = int(std::trunc(reveal.band.rows - reveal.band.revealed));
        if (at <= state.numVisibleRowsBefore(p) + hidden + 1) return true;
    }
    return false;
}

} // namespace zr
