#include "zr/tree/tree_nested_bands.h"

#include "zr/model/item_ancestors.h"
#include "zr/model/item_source.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <cmath>

namespace zr::treenested {

namespace {

// A partly revealed subtree: r rows before its parent, N rows in it, R of
// them shown.
struct Band {
    ItemIndex item;
    ListviewTreeNodeState* node = nullptr;
    int r = 0;
    int n = 0;
    bool drawer = false;
    double reveal() const { return node->reveal; }
    void add(double rows) { node->reveal = float(std::clamp(reveal() + rows, 0.0, double(n))); }
};

// Calls fn for every band whose parent is the item (when `self`) or one of
// its ancestors.
template <typename Fn> void forEnclosing(ZRTreeView& view, const ItemIndex& item, bool self, Fn fn) {
    if (!item.isValid() || item.source == nullptr) return;
    ListviewTreeState& state = view.getTreeState();
    ItemAncestors around(item);
    for (const SafeItemIndex& s : view.getRevealingIndexes()) {
        const ItemIndex& e = s.get();
        if (!e.isValid() || !((self && e == item) || around.has(e))) continue;
        ListviewTreeState::Node node = state.findNode(e);
        if (state.isNone(node)) continue;
        ListviewTreeNodeState& d = state.data(node);
        if (d.reveal == ListviewTreeNodeState::kNotAnimating) continue;
        fn(Band{e, &d, state.numVisibleRowsBefore(e), state.numVisibleDescendants(e), d.revealMode == 1});
    }
}

// Whether pre-order row b lies in the part the band shows; `added` rows
// counted in N already are left out of a drawer's hidden head.
bool inRevealedPart(const Band& band, int b, int added) {
    if (band.drawer) return b >= band.r + 1 + int(std::floor(band.n - added - band.reveal()));
    return b < band.r + int(std::ceil(band.reveal()));
}

// The item's pre-order row, counted once a band asks for it: most items
// have no band around them.
class LazyRow {
public:
    LazyRow(ListviewTreeState& state, const ItemIndex& item) : state(state), item(item) {}
    int get() {
        if (!known) row = state.numVisibleRowsBefore(item);
        known = true;
        return row;
    }

private:
    ListviewTreeState& state;
    ItemIndex item;
    int row = 0;
    bool known = false;
};

void changed(ZRTreeView& view) {
    view.getTreeBuilder().layoutDirty = true;
    view.invalidateLayout(1);
}

} // namespace

void shiftEnclosingForExpand(ZRTreeView& view, const ItemIndex& item) {
    if (!item.isValid()) return;
    ListviewTreeState& state = view.getTreeState();
    const int added = state.numVisibleDescendants(item);
    if (added <= 0) return;
    LazyRow row(state, item);
    forEnclosing(view, item, true, [&](Band band) {
        // The new rows start right below the item, so they show when the
        // item does, even as the drawer's first shown row.
        const int b = row.get();
        const bool inside = band.drawer ? b >= band.r + 1 + int(std::floor(band.n - added - band.reveal()))
                                        : b + 1 < band.r + int(std::ceil(band.reveal()));
        if (!inside) return;
        band.add(added);
        changed(view);
    });
}

void shiftEnclosingForInsert(ZRTreeView& view, const ItemIndex& parent, const RowInsertion& insertion) {
    if (!parent.isValid() || insertion.empty()) return;
    ListviewTreeState& state = view.getTreeState();
    int total = 0;
    for (const RowAndCount& e : insertion.entries) total += e.count;
    forEnclosing(view, parent, true, [&](Band band) {
        // The inserted rows show only when every item from the parent up to
        // the band's is expanded.
        for (ItemIndex p = parent; p.isValid() && !(p == band.item); p = p.source->getIndexParent(p))
            if (!view.isIndexExpanded(p)) return;
        int inside = 0;
        int before = 0;
        for (const RowAndCount& e : insertion.entries) {
            const ItemIndex first = parent.source->getIndexChild(insertion.needsSort ? e.row : e.row + before, parent);
            if (first.isValid() && inRevealedPart(band, state.numVisibleRowsBefore(first) - (insertion.needsSort ? 0 : before), total))
                inside += e.count;
            before += e.count;
        }
        if (inside <= 0) return;
        band.add(inside);
        changed(view);
    });
}

void nudgeEnclosing(ZRTreeView& view, const ItemIndex& item, double delta) {
    if (!item.isValid() || delta == 0) return;
    LazyRow row(view.getTreeState(), item);
    forEnclosing(view, item, false, [&](Band band) {
        if (!inRevealedPart(band, row.get(), 0)) return;
        band.add(delta);
        changed(view);
    });
}

void shiftEnclosingForJump(ZRTreeView& view, const ItemIndex& item, double delta) {
    if (!item.isValid() || delta == 0) return;
    LazyRow row(view.getTreeState(), item);
    forEnclosing(view, item, true, [&](Band band) {
        if (!inRevealedPart(band, row.get(), 0)) return;
        band.add(delta);
        changed(view);
    });
}

} // namespace zr::treenested
