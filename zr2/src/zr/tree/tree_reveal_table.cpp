/*
 * Converts between rows and pixels for a partly revealed band whose rows differ in height.
 * collectRevealTable walks the band's rows in pre-order and cuts them into runs: inner bands,
 * growing rows, built rows and stretches of unbuilt rows. pixelsForRows and rowsForPixels then
 * read such a table from its front, so for a drawer the table is reversed first. Heights come from
 * the row widgets that exist now, so a table describes the tree only at the moment it was
 * collected.
 */
#include "zr/tree/tree_reveal_table.h"

#include "zr/tree/tree_band_geometry.h"
#include "zr/tree/tree_expand_anim.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>

namespace zr::treeanim {

double pixelsForRows(const RevealTable& table, double rows, double defaultRowHeight) {
    double sum = 0;
    for (const RevealEntry& e : table) {
        // A run that is only partly reached gives a proportional share: with runs of 1 row at 20
        // px and 2 rows at 60 px, 2 rows take 20 + 60 * 1 / 2 = 50 px.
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
        // The reverse of pixelsForRows: with runs of 1 row at 20 px and 2 rows at 60 px, 50 px
        // show 1 + 2 * 30 / 60 = 2 rows. Runs under one pixel high are widened to 1, so for them
        // the two functions are not exact inverses.
        if (pixels < w) return std::min(limit, total + e.rows * pixels / w);
        total += e.rows;
        pixels -= w;
    }
    return std::min(limit, total + pixels / std::max(defaultRowHeight, 1.0));
}

namespace {

// A band inside the measured one: its rows in pre-order after `row`, the
// rows it shows counted as the outer reveal counts them, and what it hides.
struct InnerBand {
    int row = 0;
    int rows = 0;
    double shown = 0;
    treeband::HiddenSpan hidden;
};

std::vector<InnerBand> innerBands(ZRTreeView& view, const ItemIndex& item, int first, int last) {
    std::vector<InnerBand> out;
    ListviewTreeState& state = view.getTreeState();
    // An item of another source is not looked up in this state; it keeps the none node.
    const ListviewTreeState::Node itemNode = item.source == state.getSource() ? state.findNode(item) : state.none();
    // No other band can be inside.
    if (state.isSurelyBare(itemNode)) return out;
    for (const SafeItemIndex& s : view.getRevealingIndexes()) {
        const ItemIndex& i = s.get();
        if (!i.isValid() || i == item) continue;
        const ListviewTreeState::Node node = state.findNode(i);
        if (state.isNone(node)) continue;
        const ListviewTreeNodeState& d = state.data(node);
        if (!d.expanded || d.reveal == ListviewTreeNodeState::kNotAnimating) continue;
        // A band that is surely not inside needs no count.
        if (state.isSurelyOutside(itemNode, node)) continue;
        const int before = state.numVisibleRowsBefore(i);
        // `before` is the pre-order row of the inner band's own item, which must itself be one of
        // the measured rows.
        if (before < first || before > last) continue;
        const int rows = state.numVisibleDescendants(i);
        // A band left with no rows shows and hides nothing.
        if (rows < 1) continue;
        const treeband::BandReveal band{state.physicalReveal(node, d.reveal), rows, d.revealMode == 1, false};
        out.push_back({before, rows, std::clamp(double(d.reveal), 0.0, double(rows)),
                       treeband::hiddenRows(before, band)});
    }
    // collectRevealTable goes through these with a cursor that only moves forward, so they must be
    // in row order.
    std::sort(out.begin(), out.end(), [](const InnerBand& a, const InnerBand& b) { return a.row < b.row; });
    return out;
}

// Rows hidden by any span, in [a, b].
int hiddenCount(const std::vector<treeband::HiddenSpan>& spans, int a, int b) {
    std::vector<treeband::HiddenSpan> clipped;
    for (const treeband::HiddenSpan& h : spans)
        if (h.last >= a && h.first <= b) clipped.push_back({std::max(h.first, a), std::min(h.last, b)});
    std::sort(clipped.begin(), clipped.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // `reached` is the last row counted so far, so overlapping spans count once: [3, 8] and [5,
    // 10] within [4, 9] are clipped to [4, 8] and [5, 9] and give 5 + 1 = 6 rows.
    int count = 0, reached = a - 1;
    for (const treeband::HiddenSpan& h : clipped) {
        const int from = std::max(h.first, reached + 1);
        if (h.last >= from) count += h.last - from + 1;
        reached = std::max(reached, h.last);
    }
    return count;
}

bool hiddenBy(const std::vector<treeband::HiddenSpan>& spans, int row) {
    return std::any_of(spans.begin(), spans.end(),
                       [row](const treeband::HiddenSpan& h) { return row >= h.first && row <= h.last; });
}

double rowHeight(ZRVirtualTreeRow* row) {
    return row->getVisibility() == Visibility::Gone ? 0.0
                                                    : double(std::max(row->innerPrefHeightWithGap(), 0));
}

using BuiltRows = std::vector<TreeBuilder::RowInPreOrder>;

// Pixels of the rows in [a, b] that show: measured where built, the
// estimate elsewhere.
double shownPixels(const BuiltRows& built, const std::vector<treeband::HiddenSpan>& spans, int a, int b,
                   double estimate) {
    if (b < a) return 0;
    double px = 0;
    int measured = 0;
    for (const TreeBuilder::RowInPreOrder& r : built)
        if (r.preOrder >= a && r.preOrder <= b && !hiddenBy(spans, r.preOrder)) {
            px += rowHeight(r.row);
            ++measured;
        }
    // Hidden built rows were left out of `measured`, so no row is subtracted twice. For 10 rows
    // with 4 hidden, 3 measured at 20 px each and an estimate of 22, this gives 60 + 3 * 22 = 126.
    return px + (b - a + 1 - hiddenCount(spans, a, b) - measured) * estimate;
}

// The rows the band's container holds now. A walk may just have built
// them, before the builder collected its rows.
BuiltRows bandRows(ZRTreeView& view, const ItemIndex& item, ZRTreeViewContainer* band) {
    // Without a row widget or a child container the result is empty, and the rows are then
    // estimated.
    if (band == nullptr) {
        ZRVirtualTreeRow* owner = view.getRowWidget(item);
        band = owner != nullptr ? owner->getChildContainer() : nullptr;
    }
    return band != nullptr ? view.getTreeBuilder().rowsInPreOrder(*band) : BuiltRows{};
}

} // namespace

bool collectRevealTable(ZRTreeView& view, const TreeExpandAnim& anim, bool drawer, RevealTable& out) {
    return collectRevealTable(view, anim.index.get(), drawer, out);
}

// When this returns false, `out` is empty and `prefix` is left as the caller passed it.
bool collectRevealTable(ZRTreeView& view, const ItemIndex& item, bool drawer, RevealTable& out, ZRTreeViewContainer* holder,
                        RevealPrefix* prefix) {
    out.clear();
    if (!item.isValid()) return false;
    ListviewTreeState& state = view.getTreeState();
    const int rows = state.numVisibleDescendants(item);
    if (rows < 1) return false;
    // The band starts right after its item: an item at pre-order row 4 with 3 visible descendants
    // covers rows 5 to 7.
    const int first = state.numVisibleRowsBefore(item) + 1;
    const int last = first + rows - 1;
    ZRVirtualTreeRow* owner = holder != nullptr ? holder->ownerRow() : view.getRowWidget(item);
    const double estimate = view.getTreeBuilder().rowHeightGuess(owner);
    const BuiltRows built = bandRows(view, item, holder);
    const std::vector<InnerBand> inner = innerBands(view, item, first, last);
    std::vector<treeband::HiddenSpan> hidden;
    for (const InnerBand& b : inner)
        if (!b.hidden.empty()) hidden.push_back(b.hidden);
    // Growing inserted runs take no room yet.
    std::vector<treeband::HiddenSpan> growing;
    view.appendRowAnimHiddenSpans(growing);
    size_t next = 0, band = 0;
    if (prefix != nullptr) prefix->rows = prefix->pixels = 0;
    for (int row = first; row <= last;) {
        const int at = row;
        while (next < built.size() && built[next].preOrder < row)
            ++next;
        // Bands nested in an inner band that was already taken as one run are passed over here;
        // what they hide was still left out of that run's pixels, because `hidden` holds the spans
        // of all inner bands.
        while (band < inner.size() && inner[band].row + 1 < row)
            ++band;
        if (band < inner.size() && inner[band].row + 1 == row) {
            // An inner band is one run: the rows it shows and their pixels.
            const InnerBand& b = inner[band];
            const int end = std::min(b.row + b.rows, last);
            out.push_back({b.shown, shownPixels(built, hidden, row, end, estimate)});
            row = end + 1;
        } else if (hiddenBy(growing, row)) {
            out.push_back({1, 0});
            ++row;
        } else if (next < built.size() && built[next].preOrder == row) {
            out.push_back({1, rowHeight(built[next].row)});
            ++row;
        } else {
            // Unbuilt rows up to the next built row, inner band or growing run.
            int stop = next < built.size() ? std::min(built[next].preOrder, last + 1) : last + 1;
            if (band < inner.size()) stop = std::min(stop, inner[band].row + 1);
            for (const treeband::HiddenSpan& h : growing)
                if (h.first > row) stop = std::min(stop, h.first);
            out.push_back({double(stop - row), (stop - row) * estimate});
            row = stop;
        }
        // `row` has already moved past the run, so its saved start is compared.
        if (prefix != nullptr && at < prefix->row) {
            prefix->rows += out.back().rows;
            prefix->pixels += out.back().pixels;
        }
    }
    // Reversed only after the walk, as the cursors and the prefix sums need top-down order.
    if (drawer) std::reverse(out.begin(), out.end());
    return true;
}

} // namespace zr::treeanim
