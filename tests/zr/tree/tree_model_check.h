#pragma once

// Replays operations decoded from bytes on a tree view over a small tree
// source, offscreen, and after every frame checks the built rows against
// the visible pre-order computed naively from the source and a plain set
// of expanded ids: each row shows the item at its place, the rows of the
// band are one unbroken run that covers the viewport, and rows whose item
// survived a change keep their widget. Shared by a test and the fuzzer.

#include "tree_fixture_cells.h"
#include "tree_navigation_check.h"
#include "tree_row_place.h"
#include "tree_state_link_check.h"
#include "../model/tree_source.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/tree/tree_container_rows.h"
#include "zr/tree/tree_row_anim.h"
#include "zr/tree/tree_row_churn.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zr::test {

class TreeModelCheck {
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 200;

    // With `reveals`, operation 9 also shows parts of subtrees as expand
    // animations do. With `rowAnims`, inserted rows grow in and removed
    // rows shrink out as ghosts, and every frame moves the clock on.
    explicit TreeModelCheck(bool reveals = false, bool rowAnims = false) : reveals(reveals), rowAnims(rowAnims) {
        for (int i = 0; i < 30; ++i) {
            TreeSource::Node* p = source.add(&source.root, i);
            if (i % 3 == 0)
                for (int k = 0; k < 4; ++k) {
                    TreeSource::Node* c = source.add(p, i * 100 + k);
                    // A third level, so rows nest two containers deep.
                    if (i % 6 == 0 && k == 1)
                        for (int g = 0; g < 3; ++g) source.add(c, 10000 + i * 100 + g);
                }
        }
        view = std::make_unique<ZRTreeView>();
        view->setRowSpacing(0);
        view->setRect(0, 0, kWidth, kHeight);
        view->setSource(&source, ItemIndex::kInvalidIndex, &cells);
        if (rowAnims) {
            // Every sequence starts at the same time, so a failing one fails alone too.
            if (Context* context = ZRSystem::getCurrentContext()) context->renderTime = kStartSeconds;
            view->setEnableInsertAnim(true);
            view->setEnableRemoveAnim(true);
            view->setRowAnimDuration(kRowAnimSeconds);
            view->setRowAnimEasing(qk::Easing::Linear);
        }
        frame();
        setDetectTreeRowChurn(true);
        resetTreeRowChurnViolations();
    }
    ~TreeModelCheck() {
        setDetectTreeRowChurn(false);
        view.reset();
    }

    // Runs the operations in data; the first failed check, or empty.
    std::string run(const uint8_t* data, size_t size) {
        for (size_t i = 0; i + 2 < size && i < 3 * 400; i += 3) {
            const bool structural = step(data[i], data[i + 1], data[i + 2]);
            std::map<uint64_t, ZRVirtualTreeRow*> before;
            if (structural) before = builtById();
            frame();
            std::string failure = check();
            if (failure.empty() && structural) failure = checkSurvivors(before);
            if (failure.empty()) failure = checkRowNavigation(*view);
            if (failure.empty()) failure = checkStateNodeLinks(*view);
            // No build may drop a row and make it again for the same item.
            if (failure.empty() && treeRowChurnViolations() != 0) failure = "rows churned";
            if (!failure.empty())
                return failure + " after step " + std::to_string(i / 3) + " (operation " + std::to_string(data[i] % 10) + ")";
        }
        return {};
    }

    void frame() {
        if (rowAnims) tick();
        // Twice: the first build can show the scroll bar, which narrows the rows.
        for (int i = 0; i < 2; ++i) {
            view->validateLayout(SizeConstraints{uint16_t(kWidth), uint16_t(kHeight)});
            view->validateList();
        }
        view->deleteOldWidgets();
    }

    std::vector<uint64_t> naiveOrder() {
        std::vector<uint64_t> out;
        walk(source.getRootIndex(), out);
        return out;
    }

    TreeSource source;
    FixedCellBuilder cells;
    std::unique_ptr<ZRTreeView> view;
    std::set<uint64_t> expanded;
    bool reveals = false;
    bool rowAnims = false;

private:
    // Long enough that a run lasts several steps, so changes meet it mid-way.
    static constexpr double kRowAnimSeconds = 0.3;
    static constexpr double kFrameSeconds = 0.04;
    static constexpr double kStartSeconds = 100.0;

    void tick() {
        if (Context* context = ZRSystem::getCurrentContext()) context->renderTime += kFrameSeconds;
        AnimationManager::current().update();
    }

    void walk(const ItemIndex& parent, std::vector<uint64_t>& out) {
        for (ItemIndex i = source.getIndexFirstChild(parent); i.isValid(); i = source.getIndexNext(i)) {
            out.push_back(i.id);
            if (expanded.count(i.id) != 0) walk(i, out);
        }
    }
    ItemIndex pick(uint8_t b) {
        const std::vector<uint64_t> order = naiveOrder();
        if (order.empty()) return source.getRootIndex();
        return source.indexOf(source.find(order[b % order.size()]));
    }
    void forgetRemoved() {
        for (auto it = expanded.begin(); it != expanded.end();)
            it = source.find(*it) == nullptr ? expanded.erase(it) : std::next(it);
    }
    // Applies one operation; true when the view must keep surviving rows.
    bool step(uint8_t op, uint8_t a, uint8_t b) {
        switch (op % 10) {
        case 0: {
            const ItemIndex parent = (a & 1) ? pick(b) : source.getRootIndex();
            source.insert(parent, std::min(int(a >> 1) % 4, source.getNumChildren(parent)), 1 + b % 3);
            return true;
        }
        case 1: {
            const ItemIndex i = pick(a);
            if (!i.isValid() || i.isRoot()) return false;
            const ItemIndex parent = source.getIndexParent(i);
            const int last = std::min(i.row + b % 3, source.getNumChildren(parent) - 1);
            source.remove(parent, i.row, last);
            forgetRemoved();
            return true;
        }
        case 2:
        case 3: {
            const ItemIndex i = pick(a);
            const bool expand = op % 10 == 2;
            if (!i.isValid() || i.isRoot() || !source.getHasChildren(i)) return false;
            view->setIndexExpanded(i, expand);
            if (expand) expanded.insert(i.id);
            else expanded.erase(i.id);
            return true;
        }
        case 4:
            view->setScrollPosition(view->getScrollPosition() + int(a) - 128);
            return false;
        case 5:
            view->setScrollPosition(int64_t(a) * 40);
            return false;
        case 6:
            source.sortChildren(ItemIndex::kInvalidIndex, (a & 1) != 0);
            return false;
        case 7:
            source.invokeAfterItemDataChanged(pick(a));
            return true;
        case 8:
            view->scrollToIndex(pick(a), b % 20);
            return false;
        default:
            if (a == 0 && b < 16) {
                source.reset(b * 3);
                expanded.clear();
                return false;
            }
            return reveals && reveal(a, b);
        }
    }

    // Shows part of an expanded item's subtree, as an expand animation's
    // frame would, or ends the reveal.
    bool reveal(uint8_t a, uint8_t b) {
        const ItemIndex i = pick(a);
        if (!i.isValid() || i.isRoot() || expanded.count(i.id) == 0) return false;
        view->setExpandRevealMode((b & 8) != 0 ? ExpandRevealMode::Drawer : ExpandRevealMode::TopFirst);
        view->setIndexReveal(i, b % 8 == 7 ? -1.0 : (b % 8) * 0.75);
        return true;
    }

    // The pre-order rows that partly revealed subtrees hide, computed from
    // the naive order and each band's reveal.
    std::set<int> hiddenRows(const std::vector<uint64_t>& order) {
        std::set<int> out;
        ListviewTreeState& state = view->getTreeState();
        for (const SafeItemIndex& s : view->getRevealingIndexes()) {
            const ItemIndex& e = s.get();
            if (!e.isValid() || expanded.count(e.id) == 0) continue;
            ListviewTreeState::Node node = state.findNode(e);
            if (state.isNone(node) || state.data(node).reveal == ListviewTreeNodeState::kNotAnimating) continue;
            // An inner band counts by the rows it shows.
            const double reveal = std::max(0.0, state.physicalReveal(node, state.data(node).reveal));
            const bool drawer = state.data(node).revealMode == 1;
            const int r = int(std::find(order.begin(), order.end(), e.id) - order.begin());
            std::vector<uint64_t> below;
            walk(e, below);
            const int n = int(below.size());
            if (reveal >= n) continue;
            const int from = drawer ? r + 1 : r + 1 + int(std::ceil(reveal));
            const int to = drawer ? r + int(std::floor(n - reveal)) : r + n;
            for (int k = from; k <= to; ++k) out.insert(k);
        }
        // The rows of a growing run that show nothing yet wait unbuilt.
        for (const TreeRowAnim* a : view->getRowAnims()) {
            if (a->isRemove || !a->firstIndex.isValid()) continue;
            const auto at = std::find(order.begin(), order.end(), a->firstIndex.get().id);
            if (at == order.end()) continue;
            const int r = int(at - order.begin());
            for (int k = r + int(std::ceil(a->shownRows)); k < r + int(a->rows); ++k) out.insert(k);
        }
        return out;
    }

    std::map<uint64_t, ZRVirtualTreeRow*> builtById() {
        std::map<uint64_t, ZRVirtualTreeRow*> out;
        for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows()) out[r->getItemIndex().id] = r;
        return out;
    }

    std::string check() {
        const std::vector<uint64_t> order = naiveOrder();
        if (view->getNumExpandedRows() != int(order.size()))
            return "visible rows " + std::to_string(view->getNumExpandedRows()) + " vs " + std::to_string(order.size());
        const std::vector<ZRVirtualTreeRow*>& rows = view->getTreeBuilder().getBuiltRows();
        preOrders.clear();
        if (order.empty()) return rows.empty() ? std::string() : "rows built over an empty tree";
        const std::set<int> hidden = hiddenRows(order);
        // The shown row before pre-order row p, or -1.
        auto prevShown = [&](int p) {
            for (--p; p >= 0 && hidden.count(p) != 0;) --p;
            return p;
        };
        int lastShown = int(order.size()) - 1;
        while (lastShown >= 0 && hidden.count(lastShown) != 0) --lastShown;
        // Every row may wait unbuilt: a growing run that shows nothing yet.
        if (rows.empty()) return lastShown < 0 ? std::string() : "no rows built";
        int prev = -1;
        int bandFirst = -1;
        int bandLast = -1;
        for (ZRVirtualTreeRow* r : rows) {
            const int p = preOrder(*r);
            if (p <= prev || p >= int(order.size())) return "row order";
            prev = p;
            if (order[size_t(p)] != r->getItemIndex().id) return "row " + std::to_string(p) + " shows another item";
            if (!(source.indexOf(source.find(r->getItemIndex().id)) == r->getItemIndex())) return "row not renumbered";
            if (r->getParent() != containerFor(r->getItemIndex())) return "row outside its parent's container";
        }
        // The band: the run of shown rows that ends at the last row.
        for (size_t k = rows.size(); k-- > 0;) {
            // Rows built only to hold shown children, their headers hidden.
            if (rows[k]->isOutsideCache() && hidden.count(preOrder(*rows[k])) != 0) continue;
            if (bandLast < 0) bandLast = bandFirst = preOrder(*rows[k]);
            else if (preOrder(*rows[k]) == prevShown(bandFirst)) bandFirst = preOrder(*rows[k]);
            else break;
        }
        for (ZRVirtualTreeRow* r : rows)
            if (preOrder(*r) >= bandFirst && hidden.count(preOrder(*r)) != 0 && !r->isOutsideCache())
                return "a hidden row is built";
        const int64_t pos = view->getScrollPosition();
        // Each clipped band or growing run may add a row to cover what its clip cuts off.
        const int allowance =
            view->getStickyScrollMaxRows() + 2 + int(view->getRevealingIndexes().size() + view->getRowAnims().size());
        if (int(rows.size()) - int(parentsBuilt(rows, bandFirst)) > kHeight / 20 + allowance) return "too many rows built";
        ZRVirtualTreeRow* first = nullptr;
        ZRVirtualTreeRow* last = rows.back();
        for (ZRVirtualTreeRow* r : rows)
            if (preOrder(*r) == bandFirst) first = r;
        if (first == nullptr) return "no shown row built";
        // Above the band only the parents of its first row, each of them.
        std::vector<uint64_t> parents;
        for (ItemIndex p = source.getIndexParent(first->getItemIndex()); p.isValid() && !p.isRoot();
             p = source.getIndexParent(p))
            parents.insert(parents.begin(), p.id);
        std::vector<uint64_t> above;
        for (ZRVirtualTreeRow* r : rows)
            if (preOrder(*r) < bandFirst) above.push_back(r->getItemIndex().id);
        if (above != parents) return "rows above the band other than its parents";
        if (topInViewport(*view, *first) > 0) return "gap above the band";
        if (bandLast < lastShown && topInViewport(*view, *last) + treewalk::ownHeight(*last) < view->getViewportHeight())
            return "gap below the band";
        if (std::string f = checkNesting(); !f.empty()) return f;
        if (std::string f = checkTopFirstClips(); !f.empty()) return f;
        if (pos < 0 || pos > view->getScrollInfo().y.max) return "position out of range";
        // Rows of one height leave the estimate nothing to guess: the range
        // is the content's, rows built or not.
        const int64_t content = int64_t(order.size()) * 20;
        const int64_t max = view->getScrollInfo().y.max;
        if (view->getRevealingIndexes().empty() && view->getRowAnims().empty() &&
            max != std::max<int64_t>(0, content - view->getViewportHeight()))
            return "scroll range " + std::to_string(max) + " for " + std::to_string(order.size()) + " rows";
        return {};
    }

    // The rows' places in the visible pre-order, read once per check.
    std::map<const ZRVirtualTreeRow*, int> preOrders;
    int preOrder(const ZRVirtualTreeRow& r) {
        const auto [at, fresh] = preOrders.try_emplace(&r, 0);
        if (fresh) at->second = view->getTreeBuilder().preOrderOf(r);
        return at->second;
    }
    // Rows before the band: the parents of its first row.
    size_t parentsBuilt(const std::vector<ZRVirtualTreeRow*>& rows, int bandFirst) {
        return size_t(std::count_if(rows.begin(), rows.end(), [&](ZRVirtualTreeRow* r) { return preOrder(*r) < bandFirst; }));
    }

    // The container a row of the item belongs in: the root's for a
    // top-level item, else the child container of its parent's row.
    const ZRWidget* containerFor(const ItemIndex& index) {
        const ItemIndex parent = source.getIndexParent(index);
        if (parent.isRoot() || !parent.isValid()) return &view->getRootContainer();
        ZRVirtualTreeRow* row = view->getRowWidget(parent);
        return row != nullptr ? row->getChildContainer() : nullptr;
    }

    // Each row spans its own content and its children's rows; rows follow
    // each other in their container without overlapping; a row without
    // built children has no container.
    std::string checkNesting() {
        const std::vector<ZRVirtualTreeRow*>& rows = view->getTreeBuilder().getBuiltRows();
        for (size_t k = 0; k < rows.size(); ++k) {
            ZRVirtualTreeRow* r = rows[k];
            const int top = topInViewport(*view, *r);
            const bool hasChild = k + 1 < rows.size() && rows[k + 1]->getLevel() > r->getLevel();
            // A band keeps its container while it shows none of its rows.
            const ZRTreeViewContainer* c = r->getChildContainer();
            if (hasChild != (c != nullptr) && !(c != nullptr && c->animating))
                return "child container without child rows, or the reverse";
            // A band's rows overhang the part it shows, which clips them.
            for (size_t j = k + 1; treewalk::bandClip(*r) < 0 && j < rows.size() && rows[j]->getLevel() > r->getLevel();) {
                const int t = topInViewport(*view, *rows[j]);
                if (t < top || t + rows[j]->getRect().h > top + r->getRect().h) return "child row outside its parent row";
                const unsigned level = rows[j]->getLevel();
                const bool band = treewalk::bandClip(*rows[j]) >= 0;
                for (++j; band && j < rows.size() && rows[j]->getLevel() > level;) ++j;
            }
            if (k + 1 < rows.size() && rows[k + 1]->getParent() == r->getParent() && preOrder(*rows[k + 1]) == preOrder(*r) + 1 &&
                topInViewport(*view, *rows[k + 1]) != top + r->getRect().h)
                return "rows of one run do not meet";
        }
        return {};
    }

    // A top-first band ends where its reveal does, counted from any row of
    // it that shows, whichever of its rows are built (or at its last built
    // row when the reveal goes on): rows are 20 pixels.
    // Bands holding other bands, and frames with growing or leaving rows,
    // are left out (their rows take other heights).
    std::string checkTopFirstClips() {
        if (!view->getRowAnims().empty()) return {};
        ListviewTreeState& state = view->getTreeState();
        const std::vector<ZRVirtualTreeRow*>& rows = view->getTreeBuilder().getBuiltRows();
        auto pre = [&](const ZRVirtualTreeRow& r) { return view->getTreeBuilder().preOrderOf(r); };
        for (ZRVirtualTreeRow* owner : rows) {
            const ZRTreeViewContainer* band = owner->getChildContainer();
            if (band == nullptr || !band->animating) continue;
            const ListviewTreeState::Node node = state.findNode(owner->getItemIndex());
            if (state.isNone(node)) continue;
            const ListviewTreeNodeState& d = state.data(node);
            if (d.reveal == ListviewTreeNodeState::kNotAnimating || d.revealMode == 1) continue;
            const int from = pre(*owner) + 1;
            const int count = state.numVisibleDescendants(owner->getItemIndex());
            if (std::any_of(view->getRevealingIndexes().begin(), view->getRevealingIndexes().end(), [&](const SafeItemIndex& s) {
                    const int at = s.get().isValid() ? state.numVisibleRowsBefore(s.get()) : -1;
                    return at >= from && at < from + count;
                }))
                continue;
            const double shown = std::min(double(std::max(d.reveal, 0.0f)), double(count));
            const ZRVirtualTreeRow* anchor = nullptr;
            const ZRVirtualTreeRow* last = nullptr;
            for (ZRVirtualTreeRow* r : rows) {
                if (pre(*r) < from || pre(*r) >= from + count) continue;
                if (anchor == nullptr && !r->isOutsideCache()) anchor = r;
                last = r;
            }
            if (anchor == nullptr || shown <= pre(*anchor) - from) continue;
            const int revealEnd = topInViewport(*view, *anchor) + int(std::lround((shown - (pre(*anchor) - from)) * 20));
            const int builtEnd = topInViewport(*view, *last) + treewalk::ownHeight(*last);
            const int end = topInViewport(*view, *band) + band->getRect().h;
            // Below the viewport the clip may still hold trimmed rows.
            if (std::min(end, kHeight) != std::min({revealEnd, builtEnd, kHeight}))
                return "top-first band of row " + std::to_string(pre(*owner)) + " ends at " + std::to_string(end) +
                       ", its reveal at " + std::to_string(revealEnd);
        }
        return {};
    }

    std::string checkSurvivors(const std::map<uint64_t, ZRVirtualTreeRow*>& before) {
        for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows()) {
            auto it = before.find(r->getItemIndex().id);
            if (it != before.end() && it->second != r) return "a surviving row got a new widget";
        }
        return {};
    }
};

} // namespace zr::test
