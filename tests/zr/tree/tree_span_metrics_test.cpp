#include "tree_fixture.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/tree/tree_builder.h"
#include "zr/tree/tree_expand_anim.h"
#include "zr/tree/tree_row_anim.h"
#include "zr/tree/tree_span_cache.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace zr::test {
namespace {

using treeanim::GhostSpan;
using treeanim::HiddenSpan;

// Counts row by row: each pre-order row shows what the union of the hidden
// spans leaves of [k, k + 1); ghosts add their rows at their position.
struct NaiveRows {
    std::vector<double> shown;
    std::vector<GhostSpan> ghosts;

    NaiveRows(int rows, const std::vector<HiddenSpan>& hidden, std::vector<GhostSpan> g)
        : ghosts(std::move(g)) {
        for (int k = 0; k < rows; ++k) {
            // Sample the row finely: spans start and end on 1/64 steps here.
            constexpr int kSteps = 64;
            int covered = 0;
            for (int s = 0; s < kSteps; ++s) {
                const double x = k + (s + 0.5) / kSteps;
                if (std::any_of(hidden.begin(), hidden.end(),
                                [x](const HiddenSpan& h) { return x >= h.start && x < h.start + h.length; }))
                    ++covered;
            }
            shown.push_back(1.0 - double(covered) / kSteps);
        }
    }
    double before(int r) const {
        double sum = 0;
        for (int k = 0; k < r; ++k)
            sum += shown[size_t(k)];
        for (const GhostSpan& g : ghosts)
            if (g.position <= r) sum += g.rows;
        return sum;
    }
    double range(int a, int b) const {
        double sum = 0;
        for (int k = a; k <= b; ++k)
            sum += shown[size_t(k)];
        for (const GhostSpan& g : ghosts)
            if (g.ownerPosition >= a && g.ownerPosition <= b) sum += g.rows;
        return sum;
    }
    double total() const { return before(int(shown.size())); }
};

struct SpanCase {
    const char* what;
    std::vector<HiddenSpan> hidden; // in arrival order, unsorted, may overlap
    std::vector<GhostSpan> ghosts;
};

// Each count with the spans as the caches hold them (sorted and merged)
// equals the row-by-row count, for every row and every range.
TEST(TreeSpanCounts, MatchARowByRowCount) {
    const SpanCase cases[] = {
        {"no spans", {}, {}},
        {"a drawer hiding two and a half head rows", {{3, 2.5}}, {}},
        {"a band nested inside a hidden one adds nothing", {{2, 6}, {4, 1.5}}, {}},
        {"overlapping spans arriving out of order", {{9, 2}, {2, 3}, {4, 1.25}}, {}},
        {"a growing run next to a band", {{1, 2}, {3, 0.75}}, {}},
        {"ghosts above a host and below another", {}, {{5, 0.5, 5}, {12, 1, 11}}},
        {"ghosts and hidden rows together", {{6, 3.5}, {1, 0.25}}, {{4, 2, 4}, {15, 0.75, 14}}},
    };
    constexpr int kRows = 18;
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.what);
        HiddenSpan hidden[treeanim::kMaxHiddenSpans];
        GhostSpan ghosts[treeanim::kMaxGhostSpans];
        int nh = 0, ng = 0;
        for (const HiddenSpan& h : c.hidden)
            nh = treeanim::insertHiddenSpan(hidden, nh, treeanim::kMaxHiddenSpans, h);
        nh = treeanim::mergeHiddenSpans(hidden, nh);
        for (const GhostSpan& g : c.ghosts)
            ng = treeanim::insertGhostSpan(ghosts, ng, treeanim::kMaxGhostSpans, g);
        for (int k = 1; k < nh; ++k)
            EXPECT_GE(hidden[k].start, hidden[k - 1].start + hidden[k - 1].length);
        const treeanim::SpanList<HiddenSpan> hs{hidden, nh};
        const treeanim::SpanList<GhostSpan> gs{ghosts, ng};
        const NaiveRows naive(kRows, c.hidden, c.ghosts);
        EXPECT_NEAR(treeanim::correctedTotal(kRows, hs, gs), naive.total(), 1e-9);
        for (int r = 0; r <= kRows; ++r)
            EXPECT_NEAR(treeanim::correctedRowsBefore(r, hs, gs), naive.before(r), 1e-9) << r;
        for (int a = 0; a < kRows; ++a)
            for (int b = a; b < kRows; ++b)
                EXPECT_NEAR(treeanim::correctedRowsInRange(a, b, hs, gs), naive.range(a, b), 1e-9)
                    << a << ".." << b;
    }
}

// A jump picks the pre-order row that shows at a visual row: rows a span
// hides are skipped, ghost rows take visual rows of their own, and the row
// comes back with the visual row it starts at.
TEST(TreeSpanCounts, AVisualRowMapsToThePreOrderRowShownThere) {
    struct Case {
        const char* what;
        std::vector<HiddenSpan> hidden;
        std::vector<GhostSpan> ghosts;
        double f;
        double row;
        double visual;
        double lastRow = 99;
    };
    const Case cases[] = {
        {"no spans: the row itself", {}, {}, 5.3, 5, 5},
        {"before a hidden run", {{3, 4}}, {}, 2.5, 2, 2},
        {"at a hidden run: the first row after it", {{3, 4}}, {}, 3, 7, 3},
        {"past a hidden run", {{3, 4}}, {}, 4.2, 8, 4},
        {"before ghosts", {}, {{5, 2, 4}}, 4, 4, 4},
        {"inside ghosts: the row they stand before", {}, {{5, 2, 4}}, 6, 5, 7},
        {"past ghosts", {}, {{5, 2, 4}}, 8, 6, 8},
        {"between a hidden run and ghosts", {{2, 3}}, {{8, 1, 7}}, 4.5, 7, 4},
        {"at ghosts after a hidden run", {{2, 3}}, {{8, 1, 7}}, 5, 8, 6},
        {"past both", {{2, 3}}, {{8, 1, 7}}, 7, 9, 7},
        // Ghosts below the last row: the last row, where it starts.
        {"inside ghosts after the last row", {}, {{10, 1.5, 9}}, 10.2, 9, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const treeanim::SpanList<HiddenSpan> hs{c.hidden.data(), int(c.hidden.size())};
        const treeanim::SpanList<GhostSpan> gs{c.ghosts.data(), int(c.ghosts.size())};
        const treeanim::SpanRow at = treeanim::preOrderRowAtVisual(c.f, c.lastRow, hs, gs);
        EXPECT_EQ(at.row, c.row);
        EXPECT_EQ(at.visual, c.visual);
        // The row found starts where the corrected count before it says.
        EXPECT_NEAR(at.visual, treeanim::correctedRowsBefore(at.row, hs, gs), 1e-9);
    }
}

TEST(TreeSpanCounts, SortedInsertsKeepArrivalOrderAndDropWhenFull) {
    GhostSpan ghosts[3];
    int n = 0;
    // Equal positions stay in arrival order (told apart by their rows).
    for (const GhostSpan& g : {GhostSpan{4, 1, 4}, GhostSpan{2, 2, 2}, GhostSpan{4, 3, 4}})
        n = treeanim::insertGhostSpan(ghosts, n, 3, g);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(ghosts[0].rows, 2);
    EXPECT_EQ(ghosts[1].rows, 1);
    EXPECT_EQ(ghosts[2].rows, 3);
    // A full array takes no more and keeps what it holds.
    EXPECT_EQ(treeanim::insertGhostSpan(ghosts, n, 3, {0, 9, 0}), 3);
    EXPECT_EQ(ghosts[0].rows, 2);

    HiddenSpan hidden[4];
    int h = 0;
    for (const HiddenSpan& s : {HiddenSpan{5, 1}, HiddenSpan{1, 1}, HiddenSpan{2, 3}, HiddenSpan{6, 0.5}})
        h = treeanim::insertHiddenSpan(hidden, h, 4, s);
    // [1, 2) and [2, 5) touch without overlapping: they stay apart;
    // [5, 6) and [6, 6.5) likewise.
    EXPECT_EQ(treeanim::mergeHiddenSpans(hidden, h), 4);
    h = treeanim::insertHiddenSpan(hidden, 0, 4, {1, 3});
    h = treeanim::insertHiddenSpan(hidden, h, 4, {2, 5});
    ASSERT_EQ(treeanim::mergeHiddenSpans(hidden, h), 1);
    EXPECT_EQ(hidden[0].start, 1);
    EXPECT_EQ(hidden[0].length, 6);
}

TEST(TreeSpanCounts, CappedAnimationsCountTheirRemainderByTheShownShare) {
    struct Case {
        const char* what;
        double cap, shown, total, want;
    };
    const Case cases[] = {
        {"no cap", 0, 3, 10, 0},
        {"the cap covers every row", 10, 4, 10, 0},
        {"nothing shown yet", 4, 0, 10, 0},
        {"half the animated rows shown, half the rest", 4, 2, 10, 3},
        {"all animated rows shown, all the rest", 4, 4, 10, 6},
        {"an overshoot counts no more than the whole", 4, 5, 10, 6},
        {"an undershoot below zero counts nothing", 4, -1, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(treeanim::cappedRemainder(c.cap, c.shown, c.total), c.want) << c.what;
}

// Six top-level rows of 20 pixels, row 1 open on four children; row 4 is
// removed with the remove animation on, leaving a ghost above row 5.
class TreeSpanMetrics : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        for (int i = 0; i < 6; ++i) {
            TreeSource::Node* p = source.add(&source.root, i, "r" + std::to_string(i));
            if (i == 1)
                for (int k = 0; k < 4; ++k)
                    source.add(p, 100 + k, "c" + std::to_string(k));
        }
        bind();
        view->setIndexExpanded(source.at({1}), true);
        frames();
        view->setRowAnimDuration(1.0);
        view->setRowAnimEasing(qk::Easing::Linear);
    }
    TreeBuilder& builder() { return view->getTreeBuilder(); }
    // The visible pre-order and how much of each row shows: a drawer hides
    // the head of its subtree, top-first the tail.
    struct Row {
        ItemIndex index;
        double shown;
    };
    std::vector<Row> naiveRows(double reveal, bool drawer) {
        std::vector<Row> out;
        const int n = 4;
        for (ItemIndex i = source.getIndexFirstChild(source.getRootIndex()); i.isValid();
             i = source.getIndexNext(i)) {
            out.push_back({i, 1});
            if (i.row != 1) continue;
            for (int k = 0; k < n; ++k) {
                const double head = drawer ? k + 1 - (n - reveal) : reveal - k;
                out.push_back({source.getIndexChild(k, i), std::clamp(head, 0.0, 1.0)});
            }
        }
        return out;
    }
};

TEST_F(TreeSpanMetrics, CountsWithABandAndAGhostMatchARowByRowCount) {
    struct Case {
        const char* what;
        ExpandRevealMode mode;
        double reveal;
    };
    const Case cases[] = {
        {"drawer, two and a half rows hidden", ExpandRevealMode::Drawer, 1.5},
        {"drawer, a quarter row shown", ExpandRevealMode::Drawer, 0.25},
        {"top-first, three rows shown", ExpandRevealMode::TopFirst, 3},
        {"top-first, a row and a half shown", ExpandRevealMode::TopFirst, 1.5},
    };
    // Without an animation the counts are the tree state's.
    ListviewTreeState& state = view->getTreeState();
    for (const Row& r : naiveRows(4, true))
        EXPECT_EQ(builder().metricRowsBefore(r.index), state.numVisibleRowsBefore(r.index));
    EXPECT_EQ(builder().metricRowsTotal(), 10);

    view->setEnableRemoveAnim(true);
    source.remove(source.getRootIndex(), 4, 4);
    view->validateList();
    ASSERT_EQ(view->getRowAnims().size(), 1u);
    TreeRowAnim* anim = view->getRowAnims()[0];
    ASSERT_EQ(anim->ghosts.size(), 1u);
    // They hang below row 3, the kept row before the removed one.
    ASSERT_TRUE(anim->ghostsBelow);
    // Part of the way out: the ghost shows a fraction of a row.
    anim->onAnimationUpdate(0.4);
    const double ghost = anim->shownRows;
    ASSERT_GT(ghost, 0);
    ASSERT_LT(ghost, 1);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->setExpandRevealMode(c.mode);
        view->setIndexReveal(source.at({1}), c.reveal);
        const std::vector<Row> rows = naiveRows(c.reveal, c.mode == ExpandRevealMode::Drawer);
        // The ghost sits between row 3, its host, and row 4 (the old row 5).
        auto naiveBefore = [&](size_t k) {
            double sum = 0;
            for (size_t j = 0; j < k; ++j)
                sum += rows[j].shown;
            return rows[k].index.row == 4 && rows[k].index.id == source.at({4}).id ? sum + ghost : sum;
        };
        double total = ghost;
        for (const Row& r : rows)
            total += r.shown;
        EXPECT_NEAR(builder().metricRowsTotal(), total, 1e-9);
        for (size_t k = 0; k < rows.size(); ++k)
            EXPECT_NEAR(builder().metricRowsBefore(rows[k].index), naiveBefore(k), 1e-9) << k;
        for (size_t a = 0; a < rows.size(); ++a)
            for (size_t b = a; b < rows.size(); ++b) {
                double want = naiveBefore(b) + rows[b].shown - naiveBefore(a);
                // The ghost counts with its host inside the range.
                if (rows[b].index.id == source.at({3}).id) want += ghost;
                EXPECT_NEAR(builder().metricRowsInRange(rows[a].index, rows[b].index), want, 1e-9)
                    << a << ".." << b;
                // Tree-state positions count the same.
                EXPECT_NEAR(builder().metricRowsInRange(state.getPositionInfoFromIndex(rows[a].index),
                                                        state.getPositionInfoFromIndex(rows[b].index)),
                            want, 1e-9)
                    << a << ".." << b;
            }
        view->setIndexReveal(source.at({1}), -1);
    }
}

// The caches follow a change of the tree at once, before any frame: a
// band's hidden rows move down with the rows inserted above it.
// A child removed inside row 1's band leaves its ghost below the child
// above; where the band hides that spot, it hides the ghost too.
TEST_F(TreeSpanMetrics, GhostsWhereABandHidesRowsCountForNothing) {
    view->setEnableRemoveAnim(true);
    source.remove(source.at({1}), 2, 2);
    view->validateList();
    ASSERT_EQ(view->getRowAnims().size(), 1u);
    TreeRowAnim* anim = view->getRowAnims()[0];
    ASSERT_TRUE(anim->ghostsBelow);
    anim->onAnimationUpdate(0.2);
    ASSERT_GT(anim->shownRows, 0);
    view->setExpandRevealMode(ExpandRevealMode::TopFirst);
    struct Case {
        double reveal;
        double total;
    };
    // Six top-level rows and what the band shows of its children: the
    // host, child 1, is hidden, then cut in half above its ghost.
    for (const Case& c : {Case{0, 6}, Case{1, 7}, Case{1.5, 7.5}}) {
        SCOPED_TRACE(c.reveal);
        view->setIndexReveal(source.at({1}), c.reveal);
        EXPECT_NEAR(builder().metricRowsTotal(), c.total, 1e-9);
        EXPECT_NEAR(builder().metricRowsBefore(source.at({2})), 2 + c.reveal, 1e-9);
    }
}

TEST_F(TreeSpanMetrics, CountsFollowAStructureChangeBeforeTheNextFrame) {
    view->setIndexReveal(source.at({1}), 1.5);
    EXPECT_DOUBLE_EQ(builder().metricRowsTotal(), 10 - 2.5);
    source.insert(source.getRootIndex(), 0, 2);
    EXPECT_DOUBLE_EQ(builder().metricRowsTotal(), 12 - 2.5);
    // Above the old row 5: four top-level rows, the band's 1.5 and rows 2 to 4.
    EXPECT_DOUBLE_EQ(builder().metricRowsBefore(source.at({7})), 4 + 1.5 + 3);
    // The band's owner, now row 3, has nothing hidden above it.
    EXPECT_DOUBLE_EQ(builder().metricRowsBefore(source.at({3})), 3);
    const treeanim::SpanList<HiddenSpan> spans = builder().hiddenSpans();
    ASSERT_EQ(spans.count, 1);
    EXPECT_DOUBLE_EQ(spans.spans[0].start, 4);
    EXPECT_DOUBLE_EQ(spans.spans[0].length, 2.5);
}

// A growing run hides what it has not grown yet from the count, from
// where it has grown to.
TEST_F(TreeSpanMetrics, AGrowingRunCountsOnlyWhatItShows) {
    view->setEnableInsertAnim(true);
    source.insert(source.getRootIndex(), 3, 2);
    view->validateList();
    ASSERT_EQ(view->getRowAnims().size(), 1u);
    TreeRowAnim* anim = view->getRowAnims()[0];
    anim->onAnimationUpdate(0.25);
    const double shown = anim->shownRows;
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 2);
    EXPECT_NEAR(builder().metricRowsTotal(), 10 + shown, 1e-9);
    // Rows 3 and 4 are new; row 5 follows them.
    const ItemIndex after = source.getIndexChild(5, source.getRootIndex());
    EXPECT_NEAR(builder().metricRowsBefore(after), 7 + shown, 1e-9);
    EXPECT_NEAR(builder().metricRowsInRange(source.getIndexChild(3, source.getRootIndex()), after), shown + 1,
                1e-9);
    const treeanim::SpanList<HiddenSpan> spans = builder().hiddenSpans();
    ASSERT_EQ(spans.count, 1);
    EXPECT_NEAR(spans.spans[0].start, 7 + shown, 1e-9);
    EXPECT_NEAR(spans.spans[0].length, 2 - shown, 1e-9);
}

// An open row counts its own slot, not the rows nested in it.
TEST_F(TreeSpanMetrics, AnOpenRowsSlotLeavesOutItsChildren) {
    ZRVirtualTreeRow* open = view->getRowWidget(source.at({1}));
    ASSERT_NE(open, nullptr);
    ASSERT_GT(open->getRect().h, 20);
    EXPECT_EQ(builder().metricRowSlotPitch(open), 20);
    EXPECT_EQ(builder().metricRowSlotPitch(view->getRowWidget(source.at({0}))), 20);
}

// A capped expansion animates five of forty rows; the thirty-five beyond
// the cap enter the scroll range by the share of the five that shows, so
// the content grows with the reveal instead of jumping at its end.
class TreeCappedBand : public TreeViewFixture {};

TEST_F(TreeCappedBand, CountsItsRestByTheShareShown) {
    fill(10);
    for (int k = 0; k < 40; ++k)
        source.add(source.find(idOf({2})), 900 + k, "c");
    bind();
    frames();
    const double saved = ZRSystem::getOptions().treeViewExpandAnimDuration;
    ZRSystem::getOptions().treeViewExpandAnimDuration = 1;
    view->setEnableExpandAnim(true);
    view->setExpandAnimEasing(qk::Easing::Linear);
    view->setExpandAnimMaxHeight(0.5f);
    const double start = context->renderTime;
    view->setIndexExpanded(source.at({2}), true);
    ASSERT_EQ(view->getExpandAnims().size(), 1u);
    const TreeExpandAnim* anim = view->getExpandAnims()[0];
    ASSERT_EQ(anim->rowCap, 5);
    TreeBuilder& builder = view->getTreeBuilder();
    int64_t lastHeight = view->getContentHeight();
    for (const double t : {0.0, 0.1, 0.2, 0.3}) {
        context->renderTime = start + t;
        AnimationManager::current().update();
        frames(1);
        ASSERT_FALSE(view->getExpandAnims().empty()) << t;
        ListviewTreeState& state = view->getTreeState();
        const ListviewTreeState::Node node = state.findNode(source.at({2}));
        const double shown = state.physicalReveal(node, state.data(node).reveal);
        ASSERT_GT(shown, 0) << t;
        ASSERT_LT(shown, 5) << t;
        EXPECT_NEAR(builder.metricRowsTotal(), 10 + shown, 0.05) << t;
        EXPECT_NEAR(builder.metricRowsTotalScroll() - builder.metricRowsTotal(), shown * 35 / 5, 1e-9) << t;
        EXPECT_GE(view->getContentHeight(), int64_t(20 * (10 + 8 * shown)) - 2) << t;
        EXPECT_GT(view->getContentHeight(), lastHeight) << t;
        lastHeight = view->getContentHeight();
    }
    ZRSystem::getOptions().treeViewExpandAnimDuration = saved;
}

} // namespace
} // namespace zr::test
