#include "zr/tree/tree_builder.h"

#include "zr/tree/tree_container_rows.h"
#include "zr/tree/tree_geometry.h"
#include "zr/tree/tree_reveal_table.h"
#include "zr/tree/tree_row_anim.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zr {

namespace {

// A window no band reaches, with room left for the sums made with it.
constexpr int kUncappedWindow = std::numeric_limits<int>::max() / 4;

// The reveal set on an item's tree-state node, as it shows now; false when
// none is set.
bool nodeReveal(ZRTreeView& view, const ItemIndex& index, treeband::BandReveal& out) {
    ListviewTreeState& state = view.getTreeState();
    const ListviewTreeState::Node node = state.findNode(index);
    if (state.isNone(node)) return false;
    const ListviewTreeNodeState& d = state.data(node);
    if (d.reveal == ListviewTreeNodeState::kNotAnimating) return false;
    out = {state.physicalReveal(node, d.reveal), state.numVisibleDescendants(index), d.revealMode == 1, false};
    // Only an animation's spring reveals past the rows; a reveal set alone
    // shows them all.
    if (view.findExpandAnim(index) == nullptr) out.revealed = std::min(out.revealed, double(out.rows));
    return true;
}

// The reveal a band's owner shows now; false when no reveal runs on it.
bool ownerReveal(ZRTreeView& view, const ZRTreeViewContainer& c, treeband::BandReveal& out) {
    const ZRVirtualTreeRow* owner = c.isRoot() ? nullptr : c.ownerRow();
    if (owner == nullptr || !owner->getItemIndex().isValid()) return false;
    return nodeReveal(view, owner->getItemIndex(), out);
}

int rowsBeforeOwner(ZRTreeView& view, const ZRTreeViewContainer& c) {
    const ZRVirtualTreeRow* owner = c.isRoot() ? nullptr : c.ownerRow();
    if (owner == nullptr) return -1;
    return view.getTreeState().numVisibleRowsBefore(owner->getItemIndex());
}

// The first row of a band followed down through open first children.
ZRVirtualTreeRow* deepestFirstRow(const ZRTreeViewContainer& c) {
    ZRVirtualTreeRow* r = treewalk::firstRow(c);
    while (r != nullptr && r->getChildContainer() != nullptr &&
           (r->isExpanded() || r->getChildContainer()->animating)) {
        ZRVirtualTreeRow* down = treewalk::firstRow(*r->getChildContainer());
        if (down == nullptr) break;
        r = down;
    }
    return r;
}

int rowPitch(ZRVirtualTreeRow* r) { return std::max(r != nullptr ? r->innerPrefHeightWithGap() : 0, 1); }

// Where a band's built rows start to show: the pre-order row from which
// the reveal table runs on and that place in the band's coordinates. A
// row trimmed to its children shows no header: its children carry on, and
// an inner band (a run of its own in the table) starts below the header.
struct ShownStart {
    int row = -1;
    int top = 0;
};
ShownStart firstShownStart(ZRTreeView& view, ZRVirtualTreeRow* first) {
    ShownStart s;
    for (ZRVirtualTreeRow* r = first; r != nullptr;) {
        s.top += r->getRect().y;
        s.row = view.getTreeState().numVisibleRowsBefore(r->getItemIndex());
        ZRTreeViewContainer* c = r->getChildContainer();
        if (!r->isOutsideCache() || c == nullptr) break;
        if (c->animating || treewalk::firstRow(*c) == nullptr) {
            s.top += c->getRect().y;
            s.row += 1;
            break;
        }
        s.top += c->getRect().y + c->getChildTranslation1D();
        r = treewalk::firstRow(*c);
    }
    return s;
}

} // namespace

treeband::Bound TreeBuilder::animBoundFor(const ZRTreeViewContainer* container) {
    treeband::Bound bound;
    if (container == nullptr || (view.getExpandAnims().empty() && view.getRevealingIndexes().empty())) return bound;
    for (const ZRTreeViewContainer* c = container; c != nullptr && !c->isRoot();) {
        const ZRVirtualTreeRow* owner = c->ownerRow();
        if (owner == nullptr) break;
        treeband::BandReveal band;
        if (c->animating && ownerReveal(view, *c, band))
            treeband::addBandToBound(bound, rowsBeforeOwner(view, *c), band);
        c = owner->parentContainer();
    }
    return bound;
}

namespace {

// The first (or last) direct child of the parent whose place passes the
// test; children are in visible order, so the test flips once.
template <typename Passes>
ItemIndex searchChildren(ItemSource* source, const ItemIndex& parent, bool first, Passes passes) {
    if (source == nullptr || !parent.isValid()) return ItemIndex::kInvalidIndex;
    int lo = 0, hi = source->getNumChildren(parent) - 1, found = -1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const bool pass = passes(source->getIndexChild(mid, parent));
        if (pass) found = mid;
        if (pass == first)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return found >= 0 ? source->getIndexChild(found, parent) : ItemIndex::kInvalidIndex;
}

} // namespace

ItemIndex TreeBuilder::firstRevealedDirectChild(const ItemIndex& parent, int bound) {
    ListviewTreeState& state = view.getTreeState();
    return searchChildren(view.getSource(), parent, true, [&](const ItemIndex& child) {
        // The last visible row of the child's subtree.
        return state.numVisibleRowsBefore(child) + (state.isExpanded(child) ? state.numVisibleDescendants(child) : 0) >=
               bound;
    });
}

ItemIndex TreeBuilder::lastRevealedDirectChild(const ItemIndex& parent, int bound) {
    ListviewTreeState& state = view.getTreeState();
    return searchChildren(view.getSource(), parent, false,
                          [&](const ItemIndex& child) { return state.numVisibleRowsBefore(child) <= bound; });
}

int TreeBuilder::animBandHidePx(const ZRTreeViewContainer& container) {
    treeband::BandReveal band;
    if (!ownerReveal(view, container, band) || !band.drawer) return 0;
    ZRVirtualTreeRow* deepest = deepestFirstRow(container);
    if (deepest == nullptr) return 0;
    const int h = rowPitch(deepest);
    const double hidden = band.rows - band.revealed;
    if (hidden < 0) return int(treegeom::roundAway(hidden * h));
    const double frac = hidden - std::floor(hidden);
    if (frac == 0) return 0;
    // Only the row the band cuts through is shifted by its hidden part.
    const int at = view.getTreeState().numVisibleRowsBefore(deepest->getItemIndex()) - rowsBeforeOwner(view, container) - 1;
    if (at != int(std::floor(hidden))) return 0;
    return int(treegeom::roundAway(frac * h));
}

TreeBuilder::EdgeLay TreeBuilder::drawerHeadOf(ZRVirtualTreeRow& row) {
    const int h = row.innerPrefHeightWithGap();
    const int rows = preOrderOf(row);
    const EdgeLay atRect{h, row.getRect().y + h, rows};
    if (!row.isOutsideCache()) return atRect;
    // Only the row the drawer cuts through is its head.
    const ZRTreeViewContainer* band = row.parentContainer();
    treeband::BandReveal reveal;
    if (band == nullptr || !ownerReveal(view, *band, reveal) || !reveal.drawer) return atRect;
    const double hidden = reveal.rows - reveal.revealed;
    if (hidden < 0) return atRect;
    const int cut = rowsBeforeOwner(view, *band) + 1 + int(std::floor(hidden));
    // The drawer cuts through a row below this hidden header: the band
    // finds it among the rows this one holds.
    const int below = view.getTreeState().numVisibleDescendants(row.getItemIndex());
    if (cut > rows && cut <= rows + below && row.getChildContainer() != nullptr) return {};
    if (cut != rows) return atRect;
    // A header outside the cache leaves its rect at the first row built
    // below it: the header and the rows not built between lie above.
    const ShownStart shown = firstShownStart(view, &row);
    const int top = shown.top - (shown.row - rows) * h;
    return {h, top + h, rows};
}

void TreeBuilder::stampAnimBandGeometry(ZRTreeViewContainer& container, int limit, const EdgeLay& head) {
    treeband::BandReveal band;
    if (!ownerReveal(view, container, band)) band = {double(band.rows), 0, false, false};
    const double estimate = rowHeightGuess(container.ownerRow());
    ZRVirtualTreeRow* first = treewalk::firstRow(container);
    if (first == nullptr) {
        container.revealHeight = band.revealed < 0 ? int(treegeom::roundAway(estimate * band.revealed)) : 0;
        return;
    }
    int hide = 0;
    int headTop = first->getRect().y;
    if (band.drawer) {
        if (head.height >= 0) {
            headTop = head.y - head.height;
            const double hidden = band.rows - band.revealed;
            if (hidden < 0) {
                hide = int(treegeom::roundAway(hidden * head.height));
            } else {
                const double frac = hidden - std::floor(hidden);
                if (frac > 0 && rowsBeforeOwner(view, container) + 1 + int(std::floor(hidden)) == head.rowsBefore)
                    hide = int(treegeom::roundAway(frac * head.height));
            }
        } else {
            hide = animBandHidePx(container);
            // The first row whose header shows, below those outside the cache.
            headTop = 0;
            for (ZRVirtualTreeRow* r = first; r != nullptr;) {
                headTop += r->getRect().y;
                if (!r->isOutsideCache() || r->getChildContainer() == nullptr) break;
                headTop += r->getChildContainer()->getRect().y + r->getChildContainer()->getChildTranslation1D();
                r = treewalk::firstRow(*r->getChildContainer());
            }
        }
    }
    const ZRVirtualTreeRow* last = treewalk::lastRow(container);
    const int lastBottom = last->getRect().y + last->getRect().h;
    // A top-first band shows the pixels its revealed rows take, rows of any
    // height: the table of its rows converts the reveal. Its built rows
    // may begin below rows trimmed away: the table's share above them is
    // taken off, so the reveal ends on the same row wherever they begin.
    const ZRVirtualTreeRow* owner = container.ownerRow();
    treeanim::RevealTable table;
    treeanim::RevealPrefix above;
    int tablePx = -1;
    if (!band.drawer && band.revealed >= 0 && band.revealed < band.rows && owner != nullptr) {
        const ShownStart shown = firstShownStart(view, first);
        above.row = shown.row;
        if (treeanim::collectRevealTable(view, owner->getItemIndex(), false, table, &container, &above)) {
            ListviewTreeState& state = view.getTreeState();
            const ListviewTreeState::Node node = state.findNode(owner->getItemIndex());
            const double u = state.isNone(node) ? 0 : std::max(double(state.data(node).reveal), 0.0);
            const double below = treeanim::pixelsForRows(table, u, estimate) - above.pixels;
            tablePx = std::max(shown.top - headTop + int(treegeom::roundAway(below)), 0);
        }
    }
    int clip = 0;
    if (band.revealed < 0) {
        clip = int(treegeom::roundAway(band.revealed * rowPitch(deepestFirstRow(container))));
    } else {
        // A band no animation moves shows all its built rows: its end is
        // where the range ends.
        const bool moving = owner != nullptr && view.findExpandAnim(owner->getItemIndex()) != nullptr;
        const int window = moving ? std::max(limit + view.getCacheExtentMinPx() - headTop, 0) : kUncappedWindow;
        clip = treeband::bandClipHeight(band, headTop, hide, lastBottom, window);
        if (tablePx >= 0) clip = std::min({tablePx, lastBottom - headTop, window});
    }
    container.revealHeight = clip;
    container.setChildTranslation(-(hide + headTop));
}

void TreeBuilder::clipEdgeHeadThroughBand(EdgeLay& head, const ZRTreeViewContainer& container) {
    if (head.height < 0) return;
    const int t = container.getChildTranslation1D();
    const int bottom = head.y + t;
    const int c = std::min(bottom, container.revealHeight);
    head.height = std::max(c - std::max(bottom - head.height, 0), 0);
    head.y = c - t;
}

int TreeBuilder::animDrawerWindowSlack(const ZRTreeViewContainer* container) {
    if (container == nullptr || !container->animating) return 0;
    treeband::BandReveal band;
    if (ownerReveal(view, *container, band) && !band.drawer) return 0;
    // A first row left from before a change is not the one the walk meets.
    ZRVirtualTreeRow* first = treewalk::firstRow(*container);
    if (first != nullptr && first->getItemIndex() == bandHeadItem(*container)) return first->innerPrefHeightWithGap();
    return int(rowHeightGuess(container->ownerRow()) + 0.5);
}

ItemIndex TreeBuilder::bandHeadItem(const ZRTreeViewContainer& container) {
    const ItemIndex parent = container.parentIndex();
    const treeband::Bound bound = animBoundFor(&container);
    if (treeband::hidesHead(bound)) return firstRevealedDirectChild(parent, bound.upper);
    ItemSource* source = view.getSource();
    return source != nullptr ? source->getIndexChild(0, parent) : ItemIndex{};
}

bool TreeBuilder::animBottomAnchored(const ZRTreeViewContainer* container) {
    if (container == nullptr || !container->animating || container->isRoot()) return false;
    treeband::BandReveal band;
    return ownerReveal(view, *container, band) && band.drawer;
}

ZRTreeViewContainer* TreeBuilder::animatingAncestorBand(const ZRVirtualTreeRow* row, bool expandingOnly) {
    if (row == nullptr) return nullptr;
    for (ZRTreeViewContainer* c = row->parentContainer(); c != nullptr && !c->isRoot();) {
        const ZRVirtualTreeRow* owner = c->ownerRow();
        if (owner == nullptr) break;
        if (c->animating) {
            const TreeExpandAnim* anim = view.findExpandAnim(owner->getItemIndex());
            if (!expandingOnly || (anim != nullptr && anim->expanding)) return c;
        }
        c = owner->parentContainer();
    }
    return nullptr;
}

namespace {

// How far an expand animation has opened its band, from the animation.
struct AnimBand {
    double revealed = 0;
    double bandRows = 0;
    double subtreeRows = 0;
    bool drawer = false;
    bool capped = false;
};
AnimBand animBandOf(ZRTreeView& view, const TreeExpandAnim& anim) {
    ListviewTreeState& state = view.getTreeState();
    const ItemIndex& index = anim.index.get();
    const ListviewTreeState::Node node = state.findNode(index);
    AnimBand b;
    b.revealed = anim.reveal;
    b.bandRows = anim.animatedRows();
    b.subtreeRows = state.numVisibleDescendants(index);
    b.drawer = !state.isNone(node) && state.data(node).revealMode == 1;
    b.capped = anim.rowCap > 0 && anim.rowCap < anim.startTotal;
    return b;
}

// The same for a band whose reveal is set with no animation behind it.
bool stateBandOf(ZRTreeView& view, const ItemIndex& index, AnimBand& out) {
    treeband::BandReveal r;
    if (!view.getTreeState().isExpanded(index) || !nodeReveal(view, index, r)) return false;
    out.revealed = r.revealed;
    out.subtreeRows = out.bandRows = r.rows;
    out.drawer = r.drawer;
    return true;
}

ItemIndex itemAtRow(ZRTreeView& view, int row) {
    if (row < 0) return ItemIndex::kInvalidIndex;
    if (view.getIsTree()) return view.getTreeState().getItemIndexFromPreOrderRow(row);
    return view.getSource()->getIndexChild(row, view.getRootIndex());
}

} // namespace

ItemIndex TreeBuilder::lastRevealedInSubtree() {
    ItemSource* source = view.getSource();
    const ItemIndex root = view.getRootIndex();
    if (source == nullptr || !root.isValid()) return ItemIndex::kInvalidIndex;
    ListviewTreeState& state = view.getTreeState();
    const ItemIndex last =
        view.getIsTree() ? state.lastInSubtreePreOrder(root) : source->getIndexChild(source->getNumChildren(root) - 1, root);
    if (!last.isValid() || (view.getExpandAnims().empty() && view.getRowAnims().empty() && view.getRevealingIndexes().empty()))
        return last;
    if (lastRowsBeforeGeneration != view.getStructureGeneration() || lastRowsBefore < 0) {
        lastRowsBefore = view.getIsTree() ? state.numVisibleRowsBefore(last) : last.row;
        lastRowsBeforeGeneration = view.getStructureGeneration();
    }
    const int e = lastRowsBefore;
    // The band nearest the root that still hides the tree's last row.
    ItemIndex expand = ItemIndex::kInvalidIndex;
    AnimBand band;
    int p = 0;
    auto consider = [&](const ItemIndex& index, const AnimBand& b) {
        // A drawer shows its band's last rows first: it hides no end.
        if ((b.drawer && !b.capped) || b.revealed >= b.subtreeRows) return;
        const int at = state.numVisibleRowsBefore(index);
        if (!(at < e && e <= at + b.bandRows) || (expand.isValid() && at >= p)) return;
        expand = index;
        band = b;
        p = at;
    };
    for (const TreeExpandAnim* anim : view.getExpandAnims())
        if (anim->index.get().isValid()) consider(anim->index.get(), animBandOf(view, *anim));
    for (const SafeItemIndex& s : view.getRevealingIndexes()) {
        AnimBand b;
        if (s.get().isValid() && view.findExpandAnim(s.get()) == nullptr && stateBandOf(view, s.get(), b)) consider(s.get(), b);
    }
    // A run of inserted rows that does not show all of them yet.
    const TreeRowAnim* grow = nullptr;
    int q = 0;
    for (TreeRowAnim* anim : view.getRowAnims()) {
        if (anim->progress >= 1 || anim->rows <= anim->shownRows || !anim->firstIndex.get().isValid()) continue;
        const int at = view.rowAnimPos(anim);
        if (!(at + anim->shownRows <= e && e < at + anim->rows) || (grow != nullptr && at >= q)) continue;
        grow = anim;
        q = at;
    }
    if (grow != nullptr && (!expand.isValid() || p > q)) {
        const double shown = grow->shownRows;
        const int ceilShown = int(std::ceil(shown));
        const int row = q + (shown > 0 ? (ceilShown < 2 ? 0 : ceilShown - 1) : -1);
        return itemAtRow(view, row);
    }
    if (expand.isValid()) {
        if (band.revealed <= 0) return expand;
        return itemAtRow(view, band.drawer ? p + int(band.bandRows) : p + std::max(int(std::ceil(band.revealed)), 1));
    }
    return last;
}

} // namespace zr
