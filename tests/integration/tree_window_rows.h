/*
 * Supplies a two-level item source whose tree is computed from two counts and never stored, and a
 * builder that gives each row one fixed-height cell. Both sides work from the index id alone: the
 * source derives parents and siblings from it, the builder picks the CSS class. Ids below 1000
 * mean top level, so `n` and `children` must each stay below 1000.
 */
#pragma once

#include "zr/model/item_source.h"
#include "zr/model/item_source_viewer.h"
#include "zr/widget/zr_widget.h"
#include "support/cells_only_builder.h"

namespace e2e {

// Top-level rows 0..n-1, each with `children` leaves; ids 1 + row for the
// top level and 1000 × (1 + parent row) + 1 + row below.
class TreeRows : public zr::ItemSource {
public:
    explicit TreeRows(int n, int children = 0) : n(n), children(children) {}
    // Runs here because virtual calls made from the base destructor would no longer reach these
    // overrides.
    ~TreeRows() override { invokeBeforeSourceDelete(); }
    zr::ZRValue getValue(const zr::ItemIndex&, int) override { return {}; }
    zr::ItemIndex getIndexChild(int row, const zr::ItemIndex& parent) override {
        // The sibling and first/last lookups rely on this check: stepping past either end, or into
        // a leaf, gives the invalid index.
        if (row < 0 || row >= getNumChildren(parent)) return zr::ItemIndex::kInvalidIndex;
        const uint64_t id = parent.isRoot() ? uint64_t(row) + 1 : parent.id * 1000 + uint64_t(row) + 1;
        return {id, this, row, 0};
    }
    zr::ItemIndex getIndexParent(const zr::ItemIndex& i) override {
        if (!i.isValid() || i.isRoot()) return zr::ItemIndex::kInvalidIndex;
        if (i.id < 1000) return getRootIndex();
        // Child row 4 of top-level row 2 has id 3 * 1000 + 5 = 3005; dividing gives 3, hence row
        // 2.
        const uint64_t p = i.id / 1000;
        return {p, this, int(p) - 1, 0};
    }
    zr::ItemIndex getIndexFirstChild(const zr::ItemIndex& p) override { return getIndexChild(0, p); }
    zr::ItemIndex getIndexLastChild(const zr::ItemIndex& p) override { return getIndexChild(getNumChildren(p) - 1, p); }
    zr::ItemIndex getIndexNext(const zr::ItemIndex& i) override { return getIndexChild(i.row + 1, getIndexParent(i)); }
    zr::ItemIndex getIndexPrev(const zr::ItemIndex& i) override { return getIndexChild(i.row - 1, getIndexParent(i)); }
    int getNumChildren(const zr::ItemIndex& p) override {
        if (p.isRoot()) return n;
        return p.isValid() && p.id < 1000 ? children : 0;
    }
    bool getHasChildren(const zr::ItemIndex& p) override { return getNumChildren(p) > 0; }
    int n, children;
};

// One cell of 20 pixels per row: class "cell" on the top level, "child"
// below it.
class TreeCell : public zr::ZRWidget {
public:
    zr::PreferredSize onCalculatePreferredContentSize(zr::SizeConstraints) override {
        return {10, 100, 10000, 20, 20, 20, 0};
    }
};
class TreeCells : public zr::test::CellsOnlyBuilder {
public:
    zr::ZRWidget* createItemWidget(zr::ItemSource*, const zr::ItemIndex& index, int column, zr::ZRWidget* reuse,
                                   zr::ItemSourceViewer*, int& span) override {
        span = 1;
        if (column != 0) return nullptr;
        zr::ZRWidget* cell = reuse != nullptr ? reuse : new TreeCell();
        // Set on reused cells too, since one may last have served the other level.
        cell->setCSSClassString(qk::ImmutableString(index.id < 1000 ? "cell" : "child"));
        return cell;
    }
};

} // namespace e2e
