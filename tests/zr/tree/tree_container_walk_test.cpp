#include "tree_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zr::test {
namespace {

// Builds rows by walking containers from one start row, the way a build
// from an item does, and checks the rows and their places against the
// visible pre-order computed from the source alone.
class TreeContainerWalks : public TreeViewFixture {
protected:
    static constexpr int kExtent = 40;
    static constexpr int kRow = 20;

    void SetUp() override {
        TreeViewFixture::SetUp();
        view->setCacheExtent(kExtent);
    }
    // 30 top-level rows of 10 children, rows 3 and 12 expanded, row 3's
    // child 4 expanded too (it has 3 grandchildren).
    void makeTree() {
        fill(30, 10);
        for (int g = 0; g < 3; ++g) source.add(source.find(idOf({3, 4})), 900000 + g, "g" + std::to_string(g));
        bind();
        frames();
        for (const std::vector<int>& p : std::vector<std::vector<int>>{{3}, {3, 4}, {12}})
            view->setIndexExpanded(indexAt(p), true);
        frames();
    }
    ZRTreeView& v() { return *view; }
    TreeBuilder& builder() { return view->getTreeBuilder(); }

    // Puts the item's row at `offset` below the viewport top and builds
    // around it in both directions.
    ZRVirtualTreeRow* buildAt(const ItemIndex& index, int offset, TreeBuilder::Direction dir = TreeBuilder::Direction::Both) {
        TreeBuilder& b = builder();
        b.targetExtentAbove = b.targetExtentBelow = kExtent;
        b.rowsCreatedLastBuild = b.rowsReusedLastBuild = 0;
        TreeBuilder::BParams params(v());
        const ListviewTreeState::Position pos = v().getTreeState().getPositionInfoFromIndex(index);
        ZRVirtualTreeRow* row = b.createParentRows(params, pos, v().getRootIndex());
        if (row == nullptr) return nullptr;
        row->parentContainer()->setChildTranslation(offset);
        b.buildAround(params, row, dir, 0, v().getViewportHeight());
        b.collectBuiltRows();
        return row;
    }

    // The naive pre-order with each item's screen top when `index` sits
    // at `offset` and every row is 20 pixels.
    struct Expected {
        uint64_t id;
        int top;
    };
    std::vector<Expected> expectedAround(const ItemIndex& index, int offset) {
        std::vector<uint64_t> order;
        naivePreOrder(source.getRootIndex(), order);
        int at = 0;
        while (at < int(order.size()) && order[size_t(at)] != index.id) ++at;
        std::vector<Expected> out;
        for (int i = 0; i < int(order.size()); ++i) out.push_back({order[size_t(i)], offset + (i - at) * kRow});
        return out;
    }

    // Shown rows: in the band, in pre-order, at their places; rows whose
    // header is outside the cache are parents of the first shown row.
    std::string checkBand(const ItemIndex& index, int offset) {
        std::ostringstream err;
        const std::vector<Expected> all = expectedAround(index, offset);
        std::vector<Expected> want;
        for (const Expected& e : all)
            if (e.top + kRow > -kExtent && e.top < v().getViewportHeight() + kExtent) want.push_back(e);
        std::vector<Expected> got;
        for (ZRVirtualTreeRow* r : builder().getBuiltRows()) {
            if (r->isOutsideCache()) {
                if (!got.empty()) err << "row " << r->getItemIndex().id << " without header after shown rows\n";
                continue;
            }
            got.push_back({r->getItemIndex().id, topInViewport(v(), *r)});
        }
        if (got.size() != want.size()) err << "built " << got.size() << " shown rows, want " << want.size() << "\n";
        for (size_t i = 0; i < std::min(got.size(), want.size()); ++i)
            if (got[i].id != want[i].id || got[i].top != want[i].top)
                err << "#" << i << ": " << got[i].id << "@" << got[i].top << ", want " << want[i].id << "@" << want[i].top << "\n";
        // Every container knows its built range and whether it has gaps.
        for (ZRVirtualTreeRow* r : builder().getBuiltRows()) {
            const ZRTreeViewContainer* c = r->parentContainer();
            if (c == nullptr || r->getItemIndex().row < c->firstBuiltRow || r->getItemIndex().row > c->lastBuiltRow)
                err << "row " << r->getItemIndex().id << " outside its container's built range\n";
        }
        return err.str();
    }
};

TEST_F(TreeContainerWalks, BuildsTheBandAroundAStartRowThroughNestedContainers) {
    makeTree();
    struct Case {
        std::vector<int> start;
        int offset;
    };
    const Case cases[] = {
        {{0}, 0},          // at the top: nothing above
        {{3, 4, 1}, 100},  // a grandchild in the middle: three containers up
        {{3, 4}, 0},       // an open row at the top: its children below, its parents above
        {{3, 9}, 190},     // the last child of a parent, at the bottom
        {{12, 5}, -10},    // partly above the viewport
        {{29}, 180},       // the last row
        {{20}, 60},        // far from every row built before: all new
        {{3, 4}, 70},      // and back into rows the last case did not keep
    };
    for (const Case& c : cases) {
        const ItemIndex index = indexAt(c.start);
        ASSERT_NE(buildAt(index, c.offset), nullptr);
        EXPECT_EQ(checkBand(index, c.offset), "") << "start " << index.id << " at " << c.offset;
    }
}

// A second build at the same place reuses every widget and creates none.
TEST_F(TreeContainerWalks, ABuildAtTheSamePlaceReusesEveryRow) {
    makeTree();
    const ItemIndex index = indexAt({3, 4, 1});
    buildAt(index, 100);
    const std::vector<ZRVirtualTreeRow*> first = builder().getBuiltRows();
    buildAt(index, 100);
    EXPECT_EQ(builder().rowsCreatedLastBuild, 0);
    EXPECT_EQ(builder().getBuiltRows(), first);
    // Moving by one row keeps every row that stays in the band.
    buildAt(indexAt({3, 4, 2}), 100);
    EXPECT_EQ(checkBand(indexAt({3, 4, 2}), 100), "");
    for (ZRVirtualTreeRow* r : builder().getBuiltRows())
        if (std::find(first.begin(), first.end(), r) == first.end()) {
            EXPECT_GT(topInViewport(v(), *r), 200 + kExtent - 2 * kRow) << "new row " << r->getItemIndex().id;
        }
}

// An expanded row whose own header lies above the band keeps holding its
// shown children, with a header that takes no room; a build from higher
// up brings the header back.
TEST_F(TreeContainerWalks, AParentAboveTheBandHoldsItsChildrenWithoutItsHeader) {
    makeTree();
    const ItemIndex inner = indexAt({12, 8});
    ZRVirtualTreeRow* start = buildAt(inner, 0);
    ASSERT_NE(start, nullptr);
    ZRVirtualTreeRow* parent = v().getRowWidget(indexAt({12}));
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(parent->isOutsideCache());
    EXPECT_EQ(start->parentRow(), parent);
    EXPECT_EQ(checkBand(inner, 0), "");
    buildAt(indexAt({12}), 20);
    EXPECT_FALSE(parent->isOutsideCache());
    EXPECT_EQ(v().getRowWidget(indexAt({12})), parent);
    EXPECT_EQ(checkBand(indexAt({12}), 20), "");
}

// Trims drop what lies beyond the trim extent and keep the places of the
// rest; an expanded row cut by the top edge loses its header first.
TEST_F(TreeContainerWalks, TrimsDropRowsBeyondTheExtentAndKeepThePlacesOfTheRest) {
    makeTree();
    struct Case {
        std::vector<int> start;
        int offset;
        int trimTop;    // viewport top for the trim, as the build had it
        int trimBottom;
    };
    const Case cases[] = {
        {{3, 4, 1}, 100, 60, 0},  // 60 pixels scrolled down: the rows above go
        {{3, 4, 1}, 100, 0, -60}, // scrolled up: the rows below go
        {{12, 3}, 100, 100, 0},   // into row 12's children: its header goes
    };
    for (const Case& c : cases) {
        const ItemIndex index = indexAt(c.start);
        buildAt(index, c.offset);
        std::vector<std::pair<ZRVirtualTreeRow*, int>> before;
        for (ZRVirtualTreeRow* r : builder().getBuiltRows())
            if (!r->isOutsideCache()) before.push_back({r, topInViewport(v(), *r)});
        TreeBuilder::BParams params(v());
        builder().targetExtentAbove = builder().targetExtentBelow = 0;
        builder().trimTop(params, c.trimTop);
        builder().trimBottom(params, c.trimBottom);
        builder().collectBuiltRows();
        const int lo = c.trimTop, hi = c.trimBottom + v().getViewportHeight();
        for (const auto& [row, top] : before) {
            const std::vector<ZRVirtualTreeRow*>& now = builder().getBuiltRows();
            const bool kept = std::find(now.begin(), now.end(), row) != now.end();
            const bool inWindow = top + kRow > lo && top < hi;
            if (inWindow) {
                ASSERT_TRUE(kept) << "case " << index.id << ": row at " << top << " went";
                if (!row->isOutsideCache()) {
                    EXPECT_EQ(topInViewport(v(), *row), top) << "case " << index.id;
                }
            }
            // Rows wholly outside are gone unless they hold shown children.
            if (!inWindow && kept) {
                EXPECT_TRUE(row->isOutsideCache()) << "case " << index.id << ": row at " << top;
            }
        }
    }
}

TEST_F(TreeContainerWalks, AnInvalidPositionBuildsNothing) {
    makeTree();
    TreeBuilder::BParams params(v());
    EXPECT_EQ(builder().createParentRows(params, ListviewTreeState::Position{}, v().getRootIndex()), nullptr);
}

} // namespace
} // namespace zr::test
