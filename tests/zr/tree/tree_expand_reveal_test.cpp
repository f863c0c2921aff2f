#include "tree_expand_fixture.h"
#include "zr/tree/tree_container_rows.h"
#include "zr/tree/tree_reveal_table.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace zr::test {
namespace {

using treeanim::RevealEntry;
using treeanim::RevealTable;

TEST(TreeRevealTable, PixelsAndRowsWalkTheTableBothWays) {
    const RevealTable table{{1, 60}, {1, 20}, {2, 40}};
    struct Case {
        double rows, pixels;
    };
    // Inside the table and past its end, where rows take the default 20.
    for (const Case& c :
         {Case{0, 0}, Case{0.5, 30}, Case{1, 60}, Case{2.5, 90}, Case{4, 120}, Case{5, 140}}) {
        EXPECT_DOUBLE_EQ(treeanim::pixelsForRows(table, c.rows, 20), c.pixels) << c.rows;
        EXPECT_DOUBLE_EQ(treeanim::rowsForPixels(table, c.pixels, 10, 20), c.rows) << c.pixels;
    }
    // The limit caps the rows.
    EXPECT_DOUBLE_EQ(treeanim::rowsForPixels(table, 500, 4, 20), 4);
    // Rows of no height cost one pixel each, so the walk gets past them.
    const RevealTable flat{{1, 20}, {3, 0}, {1, 20}};
    EXPECT_DOUBLE_EQ(treeanim::rowsForPixels(flat, 20.5, 10, 20), 2.5);
    EXPECT_DOUBLE_EQ(treeanim::rowsForPixels(flat, 31, 10, 20), 4.5);
    EXPECT_DOUBLE_EQ(treeanim::pixelsForRows(flat, 4, 20), 20);
}

// Gives each row a cell of the height its item's value names: values
// from 9000 are 60 pixels high, others 20.
class VariedCellBuilder : public FixedCellBuilder {
public:
    ZRWidget* createItemWidget(ItemSource* source, const ItemIndex& index, int column, ZRWidget* reuse,
                               ItemSourceViewer*, int& span) override {
        span = 1;
        if (column != 0) return nullptr;
        const int h = source->getTag(index).getInt() >= 9000 ? 60 : 20;
        if (reuse != nullptr && static_cast<FixedCell*>(reuse)->height == h) return reuse;
        return new FixedCell(h);
    }
};

// Row 0 holds children of 60, 20, 20 and 20 pixels; rows 1..5 are leaves.
class TreePixelReveal : public TreeExpandFixture {
protected:
    void SetUp() override {
        TreeExpandFixture::SetUp();
        TreeSource::Node* top = source.add(&source.root, 0, "r0");
        source.add(top, 9000);
        for (int k = 1; k < 4; ++k)
            source.add(top, k);
        for (int r = 1; r < 6; ++r)
            source.add(&source.root, r);
        view->setSource(&source, ItemIndex::kInvalidIndex, &varied);
        frames();
        view->setEnableExpandAnim(true);
        view->setExpandAnimEasing(qk::Easing::Linear);
    }
    void openAtOnce(const ItemIndex& i) {
        view->setEnableExpandAnim(false);
        view->setIndexExpanded(i, true);
        view->setEnableExpandAnim(true);
        frames();
        start = context->renderTime;
    }
    VariedCellBuilder varied;
};

// A band closing over linear time loses equal pixels per step whatever
// its rows' heights: its clip falls from 120 pixels in quarters, and the
// reveal is the row count those pixels reach, from the top or, in a
// drawer, from the bottom.
TEST_F(TreePixelReveal, ACollapseShrinksTheBandByEvenPixelSteps) {
    struct Sample {
        double fraction, reveal;
        int clip;
    };
    struct Mode {
        ExpandRevealMode mode;
        std::vector<Sample> samples;
    };
    const std::vector<Mode> modes = {
        {ExpandRevealMode::TopFirst, {{0.25, 2.5, 90}, {0.5, 1, 60}, {0.75, 0.5, 30}}},
        {ExpandRevealMode::Drawer, {{0.25, 3.5, 90}, {0.5, 3, 60}, {0.75, 1.5, 30}}},
    };
    const ItemIndex item = source.at({0});
    for (const Mode& m : modes) {
        const char* name = m.mode == ExpandRevealMode::Drawer ? "drawer" : "top-first";
        view->setExpandRevealMode(m.mode);
        openAtOnce(item);
        builtAt(0);
        view->setIndexExpanded(item, false);
        TreeExpandAnim* anim = view->findExpandAnim(item);
        ASSERT_NE(anim, nullptr) << name;
        const double duration = anim->duration;
        ASSERT_GT(duration, 0) << name;
        for (const Sample& s : m.samples) {
            builtAt(s.fraction * duration);
            EXPECT_NEAR(revealOf(item), s.reveal, 1e-3) << name << " at " << s.fraction;
            ZRVirtualTreeRow* row = view->getRowWidget(item);
            ASSERT_NE(row, nullptr) << name;
            EXPECT_NEAR(treewalk::bandClip(*row), s.clip, 1) << name << " at " << s.fraction;
        }
        builtAt(duration + 0.01);
        EXPECT_EQ(revealOf(item), -1) << name;
        EXPECT_FALSE(view->getTreeState().isExpanded(item)) << name;
    }
}

// Rows 0 and 1 have children: row 0 three leaves of 20 pixels, row 1
// leaves of 60, 20, 20 and 20 pixels; only row 1 is open.
class TreeRevealTableRows : public TreeExpandFixture {
protected:
    void SetUp() override {
        TreeExpandFixture::SetUp();
        TreeSource::Node* closed = source.add(&source.root, 0, "r0");
        for (int k = 0; k < 3; ++k)
            source.add(closed, k);
        TreeSource::Node* open = source.add(&source.root, 1, "r1");
        source.add(open, 9000);
        for (int k = 1; k < 4; ++k)
            source.add(open, k);
        view->setSource(&source, ItemIndex::kInvalidIndex, &varied);
        view->setIndexExpanded(source.at({1}), true);
        frames();
    }
    // The table as "rows:pixels" runs, to compare in one line.
    std::string tableOf(const ItemIndex& item, bool drawer) {
        RevealTable table;
        if (!treeanim::collectRevealTable(*view, item, drawer, table)) return "none";
        std::string out;
        for (const RevealEntry& e : table)
            out += std::to_string(int(e.rows)) + ":" + std::to_string(int(e.pixels)) + " ";
        return out;
    }
    VariedCellBuilder varied;
};

// The table of a band measures the rows built for it. A row opened above
// the band after the last build moves those rows down the pre-order; the
// builder's lookup and the table follow at once, with no build between.
TEST_F(TreeRevealTableRows, BuiltRowsAreMeasuredWhereTheTreeShowsThemNow) {
    const ItemIndex band = source.at({1});
    ZRVirtualTreeRow* firstChild = view->getRowWidget(source.at({1, 0}));
    ASSERT_NE(firstChild, nullptr);
    auto check = [&](const char* when, int firstChildPre) {
        EXPECT_EQ(view->getTreeBuilder().preOrderOf(*firstChild), firstChildPre) << when;
        EXPECT_EQ(tableOf(band, false), "1:60 1:20 1:20 1:20 ") << when;
        EXPECT_EQ(tableOf(band, true), "1:20 1:20 1:20 1:60 ") << when;
    };
    check("as built", 2);
    view->setIndexExpanded(source.at({0}), true);
    check("row opened above", 5);
}

// A band inside the measured one that lost all its rows shows and hides
// nothing: the table counts the other rows and comes to its end.
TEST_F(TreeRevealTableRows, AnInnerBandLeftWithoutRowsTakesNoPlace) {
    const ItemIndex inner = source.at({1, 1});
    source.insert(inner, 0, 2);
    view->setIndexExpanded(inner, true);
    view->setIndexReveal(inner, 1.0);
    frames();
    source.remove(inner, 0, 1);
    frames();
    EXPECT_EQ(tableOf(source.at({1}), false), "1:60 1:20 1:20 1:20 ");
}

// Rows 0..2 with 10 children each, 20 pixels high; ten rows fill the view.
class TreeRetarget : public TreeExpandFixture {
protected:
    void SetUp() override {
        TreeExpandFixture::SetUp();
        fill(3, 10);
        startAnimating();
        view->setExpandRevealMode(ExpandRevealMode::TopFirst);
    }
};

// The subtree changes under a running expansion: the run goes on from the
// rows it shows to the new end instead of finishing at the old count and
// jumping.
TEST_F(TreeRetarget, ARunFollowsItsSubtreeFromWhereItIs) {
    struct Scenario {
        const char* what;
        std::function<void(TreeSource&, const ItemIndex&)> change;
        double most; // the largest reveal seen before the run ends
        double leastMost;
    };
    const std::vector<Scenario> scenarios = {
        {"five rows added at the end", [](TreeSource& s, const ItemIndex& i) { s.insert(i, 10, 5); }, 15, 14},
        {"five rows removed from the end", [](TreeSource& s, const ItemIndex& i) { s.remove(i, 5, 9); }, 5,
         4},
    };
    for (const Scenario& s : scenarios) {
        TearDown();
        source.reset(0);
        SetUp();
        const ItemIndex item = source.at({0});
        view->setIndexExpanded(item, true);
        builtAt(0.1);
        const double before = revealOf(item);
        EXPECT_NEAR(before, 4, 1e-3) << s.what;
        s.change(source, item);
        view->validateList();
        double most = 0, last = before;
        bool ended = false;
        for (int k = 1; k <= 40 && !ended; ++k) {
            builtAt(0.1 + k * 0.01);
            const double r = revealOf(item);
            ended = r < 0;
            if (ended) break;
            // Never back, never a leap: one frame moves a few rows at most.
            EXPECT_GE(r, last - 1e-9) << s.what << " frame " << k;
            EXPECT_LE(r - last, 2.5) << s.what << " frame " << k;
            most = std::max(most, r);
            last = r;
        }
        EXPECT_TRUE(ended) << s.what;
        EXPECT_LE(most, s.most + 1e-9) << s.what;
        EXPECT_GE(most, s.leastMost) << s.what;
        EXPECT_EQ(view->getTreeState().numVisibleDescendants(item), int(s.most)) << s.what;
    }
}

TEST_F(TreeRetarget, ARunWhoseRowsAllGoEndsAtOnce) {
    const ItemIndex item = source.at({0});
    view->setIndexExpanded(item, true);
    builtAt(0.1);
    source.remove(item, 0, 9);
    view->validateList();
    builtAt(0.11);
    EXPECT_TRUE(view->getExpandAnims().empty());
    EXPECT_EQ(revealOf(item), -1);
}

// Item 1 has 4 children; 1.0 and 1.3 have 3 of their own.
class TreeNestedRuns : public TreeExpandFixture {
protected:
    void SetUp() override {
        TreeExpandFixture::SetUp();
        fill(6, 4);
        for (int k : {0, 3})
            for (int g = 0; g < 3; ++g)
                source.add(source.find(idOf({1, k})), 600000 + k * 10 + g);
        startAnimating();
    }
    // Ids of the rows built and shown, top to bottom; with `under`, only
    // those in that item's subtree.
    std::vector<uint64_t> shownIds(const ItemIndex& under = ItemIndex::kInvalidIndex) {
        std::vector<uint64_t> out;
        for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows())
            if (!r->isOutsideCache() && (!under.isValid() || source.isAncestor(under, r->getItemIndex())))
                out.push_back(r->getItemIndex().id);
        return out;
    }
};

// An inner band opening inside the shown part of an opening outer band:
// the rows the outer band shows stay shown on every frame (the outer band
// takes the inner one's growth), and both end with every row in the
// naive pre-order.
TEST_F(TreeNestedRuns, RowsAnOuterBandShowsStayWhileAnInnerOneOpens) {
    struct Case {
        ExpandRevealMode mode;
        int inner; // the child of item 1 that opens, in the part the outer band shows
    };
    for (const Case& c : {Case{ExpandRevealMode::TopFirst, 0}, Case{ExpandRevealMode::Drawer, 3}}) {
        const char* name = c.mode == ExpandRevealMode::Drawer ? "drawer" : "top-first";
        TearDown();
        source.reset(0);
        SetUp();
        view->setExpandRevealMode(c.mode);
        view->setIndexExpanded(source.at({1}), true);
        builtAt(0.08);
        const double outerBefore = revealOf(source.at({1}));
        view->setIndexExpanded(source.at({1, c.inner}), true);
        // The inner band shows nothing yet, so the outer one takes nothing.
        EXPECT_DOUBLE_EQ(revealOf(source.at({1})), outerBefore) << name;
        const TreeExpandAnim* outer = view->findExpandAnim(source.at({1}));
        const TreeExpandAnim* inner = view->findExpandAnim(source.at({1, c.inner}));
        ASSERT_NE(outer, nullptr) << name;
        ASSERT_NE(inner, nullptr) << name;
        // The inner run does not end before the outer one.
        EXPECT_GE(inner->startTime + inner->duration, outer->startTime + outer->duration - 1e-9) << name;
        const ItemIndex band = source.at({1});
        std::vector<uint64_t> shown = shownIds(band);
        for (int k = 1; k <= 30 && !view->getExpandAnims().empty(); ++k) {
            builtAt(0.08 + k * 0.01);
            const std::vector<uint64_t> now = shownIds(band);
            for (uint64_t id : shown)
                EXPECT_NE(std::find(now.begin(), now.end(), id), now.end())
                    << name << " frame " << k << " lost " << id;
            shown = now;
        }
        EXPECT_TRUE(view->getExpandAnims().empty()) << name;
        frames(1);
        std::vector<uint64_t> want;
        naivePreOrder(source.getRootIndex(), want);
        want.resize(std::min(want.size(), shownIds().size()));
        EXPECT_EQ(shownIds(), want) << name;
    }
}

// An inner band whose cap ends in a jump of rows while the outer band
// still runs: the outer band takes the jump at once and runs on from
// there, so the rows it shows do not move.
TEST_F(TreeNestedRuns, AnInnerBandsFinalJumpMovesTheOuterBand) {
    const ItemIndex outer = source.at({1}), inner = source.at({1, 0});
    view->setExpandRevealMode(ExpandRevealMode::TopFirst);
    view->setEnableExpandAnim(false);
    view->setIndexExpanded(outer, true);
    view->setEnableExpandAnim(true);
    frames();
    start = context->renderTime;
    view->setExpandAnimDuration(1.0);
    // Two of the inner band's three rows animate; the third comes at its end.
    view->setExpandAnimMaxHeight(0.25f);
    view->setIndexExpanded(inner, true);
    view->setExpandAnimMaxHeight(0);
    const double innerEnd = view->findExpandAnim(inner)->duration;
    // The outer band closes halfway and opens again, ending after the inner one.
    view->setIndexExpanded(outer, false);
    builtAt(innerEnd * 0.7);
    view->setIndexExpanded(outer, true);
    builtAt(innerEnd - 0.01);
    ASSERT_NE(view->findExpandAnim(inner), nullptr);
    ASSERT_NE(view->findExpandAnim(outer), nullptr);
    const double before = revealOf(outer);
    builtAt(innerEnd + 0.001);
    EXPECT_EQ(view->findExpandAnim(inner), nullptr);
    ASSERT_NE(view->findExpandAnim(outer), nullptr);
    EXPECT_GE(revealOf(outer) - before, 1.0);
    EXPECT_NEAR(view->findExpandAnim(outer)->startTime, context->renderTime, 0.03);
}

} // namespace
} // namespace zr::test
