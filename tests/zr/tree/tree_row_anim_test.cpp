#include "tree_fixture.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/tree/tree_row_anim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::test {
namespace {

// Ten top-level rows of 20 pixels in a 200 pixel view; one inserted or
// removed row scales the 1 s row duration down to 0.5 s, eased linearly.
class TreeRowAnimation : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        fill(rowsToFill);
        bind();
        frames();
        view->setRowAnimDuration(1.0);
        view->setRowAnimEasing(qk::Easing::Linear);
    }
    // Runs one frame whose render time is `t` seconds after the animations'
    // first update (each frame moves the clock by kFrame first).
    void at(double t) {
        if (!started) {
            start = context->renderTime + kFrame;
            started = true;
        }
        context->renderTime = start + t - kFrame;
        frames(1);
    }
    static constexpr double kFrame = 0.1;
    ZRVirtualTreeRow* rowOf(const ItemIndex& index) const { return view->getRowWidget(index); }
    // Rows of a growing run that show nothing yet are not built.
    int shownHeight(const ItemIndex& index) const {
        const ZRVirtualTreeRow* row = rowOf(index);
        return row == nullptr ? 0 : row->getRect().h;
    }
    static float scaleOf(const ZRWidget* w) {
        const RenderTransform* t = w->getRenderTransform();
        return t == nullptr ? 1.0f : t->scale;
    }

    int rowsToFill = 10;
    double start = 0;
    bool started = false;
};

struct Sample {
    double t;
    int height;
    float opacity;
    float scale;
};

struct EffectCase {
    const char* name;
    RowAnimEffect effect;
    std::vector<Sample> samples;
};

// Collapse changes only the height; the fades also fade, zoom-fade also
// scales 0.6 + 0.4 x fraction. At 0.5 s the run has settled.
const std::vector<EffectCase>& effectCases() {
    static const std::vector<EffectCase> cases = {
        {"collapse", RowAnimEffect::Collapse, {{0, 0, 1, 1}, {0.125, 5, 1, 1}, {0.25, 10, 1, 1}, {0.5, 20, 1, 1}}},
        {"collapse-fade",
         RowAnimEffect::CollapseFade,
         {{0.125, 5, 0.25f, 1}, {0.25, 10, 0.5f, 1}, {0.375, 15, 0.75f, 1}, {0.5, 20, 1, 1}}},
        {"slide-fade", RowAnimEffect::SlideFade, {{0.25, 10, 0.5f, 1}, {0.5, 20, 1, 1}}},
        {"zoom-fade", RowAnimEffect::ZoomFade, {{0.125, 5, 0.25f, 0.7f}, {0.25, 10, 0.5f, 0.8f}, {0.5, 20, 1, 1}}},
    };
    return cases;
}

TEST_F(TreeRowAnimation, AnInsertedRowGrowsInWithEachEffect) {
    for (const EffectCase& c : effectCases()) {
        SCOPED_TRACE(c.name);
        started = false;
        view->setRowAnimEffect(c.effect);
        view->setEnableInsertAnim(true);
        source.insert(source.getRootIndex(), 2, 1);
        const ItemIndex inserted = source.at({2});
        ASSERT_EQ(view->getRowAnims().size(), 1u);
        at(0); // the run's clock starts at its first frame
        for (const Sample& s : c.samples) {
            at(s.t);
            ZRVirtualTreeRow* row = rowOf(inserted);
            if (s.height == 0) {
                EXPECT_EQ(row, nullptr) << s.t;
                EXPECT_EQ(rowOf(source.at({3}))->getRect().y, rowOf(source.at({1}))->getRect().y + 20) << s.t;
                continue;
            }
            ASSERT_NE(row, nullptr) << s.t;
            EXPECT_EQ(row->getRect().h, s.height) << s.t;
            EXPECT_FLOAT_EQ(row->getOpacity(), s.opacity) << s.t;
            EXPECT_FLOAT_EQ(scaleOf(row), s.scale) << s.t;
            // Slide-fade moves the content up by what is cut off.
            const int slide = c.effect == RowAnimEffect::SlideFade ? 20 - s.height : 0;
            EXPECT_EQ(row->getInnerRow().getRect().y, -slide) << s.t;
            // The rows below move down by what the new row shows.
            EXPECT_EQ(rowOf(source.at({3}))->getRect().y - row->getRect().y, s.height) << s.t;
        }
        EXPECT_TRUE(view->getRowAnims().empty());
        source.remove(source.getRootIndex(), 2, 2);
        frames();
    }
}

// The ghost of a removed row hangs above the next row and shrinks out;
// the host grows by what the ghost still shows.
TEST_F(TreeRowAnimation, ARemovedRowShrinksOutAsAGhostWithEachEffect) {
    for (const EffectCase& c : effectCases()) {
        SCOPED_TRACE(c.name);
        started = false;
        view->setRowAnimEffect(c.effect);
        view->setEnableRemoveAnim(true);
        const uint64_t hostId = idOf({3});
        const int hostChildren = rowOf(source.at({3}))->getChildCount();
        source.remove(source.getRootIndex(), 2, 2);
        ASSERT_EQ(view->getRowAnims().size(), 1u);
        const TreeRowAnim* anim = view->getRowAnims()[0];
        ASSERT_EQ(anim->ghosts.size(), 1u);
        ZRVirtualTreeRow* ghost = anim->ghosts[0].row;
        at(0);
        for (const Sample& s : c.samples) {
            at(s.t);
            ZRVirtualTreeRow* host = rowOf(source.at({2}));
            ASSERT_NE(host, nullptr);
            ASSERT_EQ(host->getItemIndex().id, hostId);
            if (view->getRowAnims().empty()) {
                EXPECT_EQ(host->getRect().h, 20) << s.t;
                EXPECT_EQ(host->getChildCount(), hostChildren) << s.t;
                continue;
            }
            // Removing shows the samples backwards: 1 - fraction.
            const int shown = 20 - s.height;
            EXPECT_EQ(ghost->clipHeight, shown) << s.t;
            EXPECT_EQ(ghost->getRect().h, shown) << s.t;
            EXPECT_EQ(ghost->getParent(), host) << s.t;
            EXPECT_EQ(host->getRect().h, 20 + shown) << s.t;
            const float fraction = shown / 20.0f;
            EXPECT_FLOAT_EQ(ghost->getOpacity(), c.effect == RowAnimEffect::Collapse ? 1.0f : fraction) << s.t;
            EXPECT_FLOAT_EQ(scaleOf(ghost), c.effect == RowAnimEffect::ZoomFade ? 0.6f + 0.4f * fraction : 1.0f)
                << s.t;
        }
        EXPECT_TRUE(view->getRowAnims().empty());
        frames();
        // Ten rows minus one for each case so far stay placed one under the other.
        const std::vector<Placed> rows = placed();
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].y - rows[i - 1].y, 20) << i;
    }
}

TEST_F(TreeRowAnimation, ChangesAwayFromTheBuiltRowsOrWithAnimationsOffDoNotAnimate) {
    struct Case {
        const char* what;
        bool insertOn, removeOn;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"insert with the setting off", false, true, [&] { source.insert(source.getRootIndex(), 1, 1); }},
        {"remove with the setting off", true, false, [&] { source.remove(source.getRootIndex(), 1, 1); }},
        {"no duration anywhere",
         true,
         true,
         [&] {
             view->setRowAnimDuration(0);
             view->setExpandAnimDuration(0);
             const double saved = ZRSystem::getOptions().treeViewExpandAnimDuration;
             ZRSystem::getOptions().treeViewExpandAnimDuration = 0;
             source.insert(source.getRootIndex(), 1, 1);
             ZRSystem::getOptions().treeViewExpandAnimDuration = saved;
             view->setRowAnimDuration(1.0);
         }},
        {"blocked animations",
         true,
         true,
         [&] {
             AnimationBlocker block(true);
             source.insert(source.getRootIndex(), 1, 1);
         }},
    };
    for (const Case& c : cases) {
        view->setEnableInsertAnim(c.insertOn);
        view->setEnableRemoveAnim(c.removeOn);
        c.change();
        EXPECT_TRUE(view->getRowAnims().empty()) << c.what;
        frames();
        const std::vector<Placed> rows = placed();
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].y - rows[i - 1].y, 20) << c.what << " " << i;
    }
}

// Collapsing an item ends the runs growing inside it and the ghosts on its
// row, whether the collapse animates or not; what is left is placed as
// without animation.
TEST_F(TreeRowAnimation, CollapsingEndsTheRowAnimationsInsideAndOnTheItem) {
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated collapse" : "plain collapse");
        started = false;
        view->setEnableInsertAnim(false);
        view->setEnableRemoveAnim(false);
        view->setEnableExpandAnim(false);
        source.add(source.nodeOf(source.at({1})), 900, "child");
        view->setIndexExpanded(source.at({1}), true);
        frames();
        view->setEnableInsertAnim(true);
        view->setEnableRemoveAnim(true);
        view->setEnableExpandAnim(animated);
        source.insert(source.at({1}), 1, 1); // a child grows in below the first
        source.remove(source.getRootIndex(), 0, 0); // a ghost hangs above row 1
        ASSERT_EQ(view->getRowAnims().size(), 2u);
        at(0);
        const ItemIndex parent = source.at({0});
        view->setIndexExpanded(parent, false);
        EXPECT_TRUE(view->getRowAnims().empty());
        at(1.0);
        EXPECT_FALSE(view->isIndexExpanded(parent));
        // The parent and the rows below it follow each other at 20 pixels.
        EXPECT_EQ(rowOf(source.at({1}))->getRect().y - rowOf(parent)->getRect().y, 20);
        EXPECT_EQ(rowOf(parent)->getRect().h, 20);
    }
}

// Structure changes elsewhere leave a growing run growing; opening one of
// its rows breaks the block of shown rows it grows, and it ends at once at
// its full size.
TEST_F(TreeRowAnimation, ARunFollowsStructureChangesUntilItIsNoLongerOneBlock) {
    struct Case {
        const char* what;
        bool opensARow;
        bool keepsGrowing;
    };
    const std::vector<Case> cases = {{"a row inserted above", false, true}, {"an inserted row opened", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        started = false;
        view->setEnableInsertAnim(true);
        source.insert(source.getRootIndex(), 4, 2); // 0.5 s for two rows
        const ItemIndex first = source.at({4});
        at(0);
        at(0.125); // half a row shows
        ASSERT_EQ(view->getRowAnims().size(), 1u);
        view->setEnableInsertAnim(false);
        if (c.opensARow) {
            source.add(source.nodeOf(first), 901, "child");
            view->setIndexExpanded(first, true);
        } else {
            source.insert(source.getRootIndex(), 0, 1);
        }
        at(0.25);
        const ItemIndex moved = c.opensARow ? first : source.at({5});
        EXPECT_EQ(view->getRowAnims().size(), c.keepsGrowing ? 1u : 0u);
        ASSERT_NE(rowOf(moved), nullptr);
        // Growing: one row of the two shows at 0.25 s; settled: both whole.
        EXPECT_EQ(rowOf(moved)->innerPrefHeightWithGap(), 20);
        const ItemIndex second = c.opensARow ? source.at({5}) : source.at({6});
        EXPECT_EQ(rowOf(second) == nullptr ? 0 : rowOf(second)->getRect().h, c.keepsGrowing ? 0 : 20);
        at(1.0);
        EXPECT_TRUE(view->getRowAnims().empty());
        view->setIndexExpanded(first, false);
        source.remove(source.getRootIndex(), 0, 0);
        frames();
    }
}

class TreeRowAnimationLong : public TreeRowAnimation {
protected:
    void SetUp() override {
        rowsToFill = 200;
        TreeRowAnimation::SetUp();
        view->setEnableInsertAnim(true);
        view->setEnableRemoveAnim(true);
    }
};

TEST_F(TreeRowAnimationLong, RowsChangedFarBelowTheViewAppearAndGoAtOnce) {
    source.insert(source.getRootIndex(), 150, 2);
    EXPECT_TRUE(view->getRowAnims().empty());
    source.remove(source.getRootIndex(), 160, 165);
    EXPECT_TRUE(view->getRowAnims().empty());
}

TEST_F(TreeRowAnimationLong, AtMostSixteenAnimationsRunAndFurtherChangesDoNotAnimate) {
    // One insert a frame, slow enough that none ends meanwhile.
    view->setRowAnimDuration(100);
    view->setRect(0, 0, 300, 1000);
    frames();
    for (int k = 0; k < 16; ++k) {
        source.insert(source.getRootIndex(), 1 + 2 * k, 1);
        frames(1);
    }
    EXPECT_EQ(view->getRowAnims().size(), 16u);
    // The 17th insert shows its row at once; the removal leaves no ghost.
    source.insert(source.getRootIndex(), 40, 1);
    EXPECT_EQ(view->getRowAnims().size(), 16u);
    const ItemIndex unanimated = source.at({40});
    source.remove(source.getRootIndex(), 45, 45);
    EXPECT_EQ(view->getRowAnims().size(), 16u);
    for (const TreeRowAnim* a : view->getRowAnims()) EXPECT_FALSE(a->isRemove);
    // Expand animations share the limit.
    view->setEnableExpandAnim(true);
    EXPECT_FALSE(view->startExpandAnim(source.at({5}), true));
    at(0);
    ASSERT_NE(rowOf(unanimated), nullptr);
    EXPECT_EQ(rowOf(unanimated)->getRect().h, 20);
    at(100.0);
    EXPECT_TRUE(view->getRowAnims().empty());
}

TEST_F(TreeRowAnimationLong, OneRemovalKeepsAtMostThirtyTwoGhosts) {
    view->setRect(0, 0, 300, 1000);
    frames();
    ASSERT_NE(rowOf(source.at({34})), nullptr);
    const uint64_t lastRemoved = idOf({32});
    source.remove(source.getRootIndex(), 0, 32);
    ASSERT_EQ(view->getRowAnims().size(), 1u);
    const TreeRowAnim* anim = view->getRowAnims()[0];
    ASSERT_EQ(anim->ghosts.size(), 32u);
    EXPECT_DOUBLE_EQ(anim->rows, 32.0);
    for (const TreeRowAnim::Ghost& g : anim->ghosts) EXPECT_EQ(g.height, 20);
    at(0);
    // The 33rd removed row went plainly: no built row shows it any more.
    for (const Placed& p : placed()) EXPECT_NE(p.id, lastRemoved);
    EXPECT_EQ(view->ghostHeightsFor(rowOf(source.at({0}))), 32 * 20);
    EXPECT_EQ(rowOf(source.at({0}))->innerPrefHeightWithGap(), 20 + 32 * 20);
    EXPECT_EQ(rowOf(source.at({0}))->getRect().h, 20 + 32 * 20);
    at(2.0);
    EXPECT_TRUE(view->getRowAnims().empty());
    EXPECT_EQ(rowOf(source.at({0}))->getRect().h, 20);
}

// Removing a row that hosts ghosts hands them on to the new host in visual
// order, at what they showed; a view destroyed mid-animation deletes its
// ghosts and leaves nothing running (ASan checks for leaks and dangling
// animations).
TEST_F(TreeRowAnimation, GhostsPassOnWithTheirHostAndEndWithTheView) {
    view->setEnableRemoveAnim(true);
    source.remove(source.getRootIndex(), 2, 2);
    at(0);
    at(0.1); // the ghost shows 0.8 of its row
    ASSERT_EQ(view->getRowAnims().size(), 1u);
    ZRVirtualTreeRow* firstGhost = view->getRowAnims()[0]->ghosts[0].row;
    ASSERT_EQ(firstGhost->clipHeight, 16);
    // Row 2 now hosts that ghost; removing it starts a fresh animation.
    source.remove(source.getRootIndex(), 2, 2);
    ASSERT_EQ(view->getRowAnims().size(), 1u);
    const TreeRowAnim* anim = view->getRowAnims()[0];
    ASSERT_EQ(anim->ghosts.size(), 2u);
    EXPECT_EQ(anim->ghosts[0].row, firstGhost);
    EXPECT_EQ(anim->ghosts[0].height, 16);
    EXPECT_DOUBLE_EQ(anim->ghosts[0].weight, 0.8);
    EXPECT_DOUBLE_EQ(anim->rows, 1.8);
    ZRVirtualTreeRow* host = anim->host.get();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->getItemIndex().id, idOf({2}));
    EXPECT_EQ(firstGhost->getParent(), host);
    EXPECT_EQ(anim->ghosts[1].row->getParent(), host);
    started = false;
    at(0);
    EXPECT_EQ(firstGhost->getRect().y, 0);
    EXPECT_EQ(anim->ghosts[1].row->getRect().y, 16);
    EXPECT_EQ(host->getRect().h, 20 + 16 + 20);
    at(0.2);
    const int before = AnimationManager::current().runningCount();
    EXPECT_GE(before, 1);
    root->removeChild(view);
    delete view;
    view = new TreeView();
    root->addChildRelative(view, WidgetZRel::Before, nullptr);
    EXPECT_EQ(AnimationManager::current().runningCount(), before - 1);
    at(5.0);
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// A run of rows 2..5 halfway through growing (2 of 4 rows shown), changed
// inside and around.
struct RebaseCase {
    const char* what;
    std::function<void(TreeRowAnim&)> change;
    double rows, shownRows;
    int32_t pendingFirst, pendingLast;
};

TEST_F(TreeRowAnimation, ARunAdaptsToChangesInsideIt) {
    const std::vector<RebaseCase> cases = {
        {"insert in the shown part: shows at once", [](TreeRowAnim& a) { a.rebaseForInsertion(2, 5, {{3, 1}}); }, 5,
         3, -1, -1},
        {"insert ahead of the growth: grows with the run", [](TreeRowAnim& a) { a.rebaseForInsertion(2, 5, {{5, 2}}); },
         6, 2, -1, -1},
        {"insert at the run's start is not inside it", [](TreeRowAnim& a) { a.rebaseForInsertion(2, 5, {{2, 1}}); }, 4,
         2, -1, -1},
        {"insert after the run", [](TreeRowAnim& a) { a.rebaseForInsertion(2, 5, {{6, 1}}); }, 4, 2, -1, -1},
        {"remove a shown row: the others keep theirs", [](TreeRowAnim& a) { a.rebaseForRemoval(2, 5, {{3, 3}}); }, 3, 1,
         2, 4},
        {"remove the first row", [](TreeRowAnim& a) { a.rebaseForRemoval(2, 5, {{0, 0}, {2, 2}}); }, 3, 1, 1, 3},
        {"remove all of it", [](TreeRowAnim& a) { a.rebaseForRemoval(2, 5, {{1, 7}}); }, 0, 0, -1, -1},
        {"remove outside it", [](TreeRowAnim& a) { a.rebaseForRemoval(2, 5, {{7, 9}}); }, 4, 2, -1, -1},
    };
    for (const RebaseCase& c : cases) {
        TreeRowAnim anim(*view);
        anim.rows = 4;
        anim.progress = 0.5;
        anim.shownRows = 2;
        c.change(anim);
        EXPECT_DOUBLE_EQ(anim.rows, c.rows) << c.what;
        EXPECT_DOUBLE_EQ(anim.shownRows, c.shownRows) << c.what;
        EXPECT_EQ(anim.pendingFirstRow, c.pendingFirst) << c.what;
        EXPECT_EQ(anim.pendingLastRow, c.pendingLast) << c.what;
        // From a rebase the rest grows over the remaining progress.
        if (anim.rebaseProgress > 0) {
            EXPECT_DOUBLE_EQ(anim.shownRowsAt(0.75), (c.shownRows + c.rows) / 2) << c.what;
        }
    }
}

TEST_F(TreeRowAnimation, RowsInsertedIntoAGrowingRunShowAtOnceInItsShownPart) {
    view->setEnableInsertAnim(true);
    source.insert(source.getRootIndex(), 2, 4);
    at(0);
    at(0.25); // half of 0.5 s: two of the four rows show
    const ItemIndex joined = ItemIndex(source.at({2}));
    source.insert(source.getRootIndex(), 3, 1);
    ASSERT_EQ(view->getRowAnims().size(), 1u);
    EXPECT_DOUBLE_EQ(view->getRowAnims()[0]->rows, 5);
    at(0.25);
    std::vector<int> heights;
    for (int r = 2; r <= 7; ++r) heights.push_back(shownHeight(source.at({r})));
    EXPECT_EQ(heights, (std::vector<int>{20, 20, 20, 0, 0, 20}));
    EXPECT_EQ(rowOf(source.at({2}))->getItemIndex().id, joined.id);
    at(0.5);
    EXPECT_TRUE(view->getRowAnims().empty());
    for (int r = 2; r <= 7; ++r) EXPECT_EQ(rowOf(source.at({r}))->getRect().h, 20) << r;
}

TEST_F(TreeRowAnimation, RemovingPartOfAGrowingRunKeepsWhatTheSurvivorsShow) {
    view->setEnableInsertAnim(true);
    source.insert(source.getRootIndex(), 2, 4);
    at(0);
    at(0.3125); // 2.5 of the four rows show
    source.remove(source.getRootIndex(), 3, 3);
    ASSERT_EQ(view->getRowAnims().size(), 1u);
    EXPECT_EQ(view->getRowAnims()[0]->firstIndex.get(), source.at({2}));
    EXPECT_EQ(view->getRowAnims()[0]->lastIndex.get(), source.at({4}));
    at(0.3125);
    std::vector<int> heights;
    for (int r = 2; r <= 5; ++r) heights.push_back(shownHeight(source.at({r})));
    EXPECT_EQ(heights, (std::vector<int>{20, 10, 0, 20}));
    at(0.5);
    EXPECT_TRUE(view->getRowAnims().empty());
}

} // namespace
} // namespace zr::test
