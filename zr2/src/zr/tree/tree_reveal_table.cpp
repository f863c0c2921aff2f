#include "zr/tree/tree_reveal_table.h"

#include "zr/tree/tree_band_geometry.h"
#include "zr/tree/tree_expand_anim.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>

namespace zr::treeanim {

double pixelsForRows(const RevealTable& table, double rows, double defaultRowHeight) {
    double sum = 0;
    for (const RevealEntry& e : table) {
        if (rows < e.rows) return e.rows > 0 ? sum + e.pixels * rows / e.rows : sum;
        sum += e.pixels;
        rows -= e.rows;
    }
    return sum + rows * defaultRowHeight;
}

double rowsForPixels(const RevealTable& table, double pixels, double limit, double defaultRowHeight) {
    double total = 0;
    for (const RevealEntry& e : table) {
        if (total >= limit) return limit;
        const double w = std::max(e.pixels, 1.0);
        if (pixels < w) return std::min(limit, total + e.rows * pixels / w);
        total += e.rows;
        pixels -= w;
    }
    return std::min(limit, total + pixels / std::max(defaultRowHeight, 1.0));
}

namespace {

// Rows of the band that bands inside it, or growing inserted runs, keep
// hidden: they take no height.
std::vector<treeband::HiddenSpan> innerHiddenSpans(ZRTreeView& view, const ItemIndex& item, int first, int last) {
    std::vector<treeband::HiddenSpan> out;
    ListviewTreeState& state = view.getTreeState();
    for (const SafeItemIndex& s : view.getRevealingIndexes()) {
        const ItemIndex& i = s.get();
        if (!i.isValid() || i == item || !state.isExpanded(i)) continue;
        const ListviewTreeState::Node node = state.findNode(i);
        if (state.isNone(node)) continue;
        const ListviewTreeNodeState& d = state.data(node);
        if (d.reveal == ListviewTreeNodeState::kNotAnimating) continue;
        const int before = state.numVisibleRowsBefore(i);
        if (before < first || before > last) continue;
        out.push_back(treeband::hiddenRows(before, {d.reveal, state.numVisibleDescendants(i), d.revealMode == 1, false}));
    }
    view.appendRowAnimHiddenSpans(out);
    return out;
}

// The span that hides the row, or null.
const treeband::HiddenSpan* spanAt(const std::vector<treeband::HiddenSpan>& spans, int row) {
    for (const treeband::HiddenSpan& h : spans)
        if (row >= h.first && row <= h.last) return &h;
    return nullptr;
}

} // namespace

bool collectRevealTable(ZRTreeView& view, const TreeExpandAnim& anim, bool drawer, RevealTable& out) {
    out.clear();
    const ItemIndex item = anim.index.get();
    if (!item.isValid()) return false;
    ListviewTreeState& state = view.getTreeState();
    const int rows = state.numVisibleDescendants(item);
    if (rows < 1) return false;
    const int first = state.numVisibleRowsBefore(item) + 1;
    const int last = first + rows - 1;
    const double estimate = std::max(view.getRowHeightEstimate(), 1.0);
    std::vector<ZRVirtualTreeRow*> built;
    for (ZRVirtualTreeRow* r : view.getTreeBuilder().getBuiltRows())
        if (r->preOrderRow >= first && r->preOrderRow <= last) built.push_back(r);
    std::sort(built.begin(), built.end(), [](auto* a, auto* b) { return a->preOrderRow < b->preOrderRow; });
    const std::vector<treeband::HiddenSpan> hidden = innerHiddenSpans(view, item, first, last);
    // Unbuilt rows between built or hidden ones are one run at the estimate.
    size_t next = 0;
    for (int row = first; row <= last;) {
        while (next < built.size() && built[next]->preOrderRow < row) ++next;
        if (const treeband::HiddenSpan* h = spanAt(hidden, row)) {
            const int end = std::min(h->last, last);
            out.push_back({double(end - row + 1), 0});
            row = end + 1;
        } else if (next < built.size() && built[next]->preOrderRow == row) {
            ZRVirtualTreeRow* r = built[next];
            out.push_back({1, r->getVisibility() == Visibility::Gone ? 0.0 : double(std::max(r->innerPrefHeightWithGap(), 0))});
            ++row;
        } else {
            int stop = next < built.size() ? std::min(built[next]->preOrderRow, last + 1) : last + 1;
            for (const treeband::HiddenSpan& h : hidden)
                if (h.first > row) stop = std::min(stop, h.first);
            out.push_back({double(stop - row), (stop - row) * estimate});
            row = stop;
        }
    }
    if (drawer) std::reverse(out.begin(), out.end());
    return true;
}

} // namespace zr::treeanim
