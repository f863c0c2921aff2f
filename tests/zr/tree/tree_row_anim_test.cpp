#include "tree_fixture.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/tree/tree_row_anim.h"

#include <gtest/gtest.h>

#include <ostream>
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
    // The view applies queued source changes, and starts their animations,
    // in its next processing pass.
    void apply() { view->validateList(); }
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
        EXPECT_TRUE(view->getRowAnims().empty());
        apply();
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

// The ghost of a removed row hangs below the row before it and shrinks
// out; the host grows by what the ghost still shows.
TEST_F(TreeRowAnimation, ARemovedRowShrinksOutAsAGhostWithEachEffect) {
    for (const EffectCase& c : effectCases()) {
        SCOPED_TRACE(c.name);
        started = false;
        view->setRowAnimEffect(c.effect);
        view->setEnableRemoveAnim(true);
        const uint64_t hostId = idOf({1});
        const int hostChildren = rowOf(source.at({1}))->getChildCount();
        source.remove(source.getRootIndex(), 2, 2);
        apply();
        ASSERT_EQ(view->getRowAnims().size(), 1u);
        const TreeRowAnim* anim = view->getRowAnims()[0];
        ASSERT_EQ(anim->ghosts.size(), 1u);
        ZRVirtualTreeRow* ghost = anim->ghosts[0].row;
        at(0);
        for (const Sample& s : c.samples) {
            at(s.t);
            ZRVirtualTreeRow* host = rowOf(source.at({1}));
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
            EXPECT_EQ(ghost->getRect().y, 20) << s.t;
            EXPECT_EQ(host->getRect().h, 20 + shown) << s.t;
            EXPECT_EQ(rowOf(source.at({2}))->getRect().y, host->getRect().y + 20 + shown) << s.t;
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
             apply();
             ZRSystem::getOptions().treeViewExpandAnimDuration = saved;
             view->setRowAnimDuration(1.0);
         }},
        {"blocked animations",
         true,
         true,
         [&] {
             AnimationBlocker block(true);
             source.insert(source.getRootIndex(), 1, 1);
             apply();
         }},
    };
    for (const Case& c : cases) {
        view->setEnableInsertAnim(c.insertOn);
        view->setEnableRemoveAnim(c.removeOn);
        c.change();
        apply();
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
        apply();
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
        apply();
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

// Rows on screen: item, top in the viewport, height.
struct OnScreen {
    uint64_t id;
    int y, h;
    bool operator==(const OnScreen&) const = default;
};
std::ostream& operator<<(std::ostream& os, const OnScreen& r) {
    return os << r.id << "@" << r.y << "+" << r.h;
}

// A frame in which only row animations move re-fits their rows where they
// stand instead of building. A second view over the same source builds
// every frame: both must show the same rows at the same places.
TEST_F(TreeRowAnimationLong, AnimationFramesPlaceTheRowsAsABuildWould) {
    struct Case {
        const char* what;
        bool insert;
        int row, count;
    };
    const std::vector<Case> cases = {
        {"one row inserted in view", true, 55, 1},
        {"three rows inserted in view", true, 55, 3},
        {"a row inserted below the half shown top row", true, 51, 1},
        {"rows inserted at the bottom edge", true, 59, 2},
        {"one row removed in view", false, 55, 1},
        {"two rows removed at the top edge", false, 50, 2},
        {"rows removed across the bottom edge", false, 58, 5},
    };
    auto onScreen = [](ZRTreeView& v) {
        std::vector<OnScreen> out;
        for (ZRVirtualTreeRow* r : v.getTreeBuilder().getBuiltRows()) {
            const int y = topInViewport(v, *r);
            if (y + r->getRect().h > 0 && y < v.getViewportHeight())
                out.push_back({r->getItemIndex().id, y, r->getRect().h});
        }
        return out;
    };
    auto* full = new TreeView();
    full->setRowSpacing(0);
    full->setRect(0, 0, 300, 200);
    root->addChildRelative(full, WidgetZRel::Before, nullptr);
    full->setSource(&source, ItemIndex::kInvalidIndex, &cells);
    for (ZRTreeView* v : {static_cast<ZRTreeView*>(view), static_cast<ZRTreeView*>(full)}) {
        v->setRowAnimDuration(1.0);
        v->setRowAnimEasing(qk::Easing::Linear);
        v->setEnableInsertAnim(true);
        v->setEnableRemoveAnim(true);
    }
    frames();
    TreeBuilder& fast = view->getTreeBuilder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->setScrollPosition(1010); // row 50 half shown at the top
        full->setScrollPosition(1010);
        frames();
        started = false;
        if (c.insert) source.insert(source.getRootIndex(), c.row, c.count);
        else source.remove(source.getRootIndex(), c.row, c.row + c.count - 1);
        at(0);
        ASSERT_EQ(view->getRowAnims().size(), 1u);
        ASSERT_EQ(full->getRowAnims().size(), 1u);
        int refitted = 0;
        for (double t = 0.05; !view->getRowAnims().empty(); t += 0.05) {
            ASSERT_LT(t, 2.0);
            fast.rowsReusedLastBuild = -1;
            full->getTreeBuilder().layoutDirty = true;
            at(t);
            if (fast.rowsReusedLastBuild == -1) ++refitted;
            EXPECT_EQ(onScreen(*view), onScreen(*full)) << "at " << t;
        }
        EXPECT_GT(refitted, 0);
        if (c.insert) source.remove(source.getRootIndex(), c.row, c.row + c.count - 1);
        else source.insert(source.getRootIndex(), c.row, c.count);
        frames(1);
        view->settleRowAnims();
        full->settleRowAnims();
        frames();
    }
    root->removeChild(full);
    delete full;
}

// Removed rows hang as ghosts below the kept row before them; the row
// after takes them above itself when there is no row before in the same
// container or that row shows children. Rows of 20 pixels fill the view
// from the top; row 4 shows two children from the third case on, and each
// case puts back the rows it removed.
TEST_F(TreeRowAnimationLong, RemovedRowsHangOnTheRowBeforeOrElseTheRowAfter) {
    struct Case {
        const char* what;
        std::vector<int> parent; // path of the removed rows' parent
        int first, last;
        std::vector<int> host; // path of the host before the removal, empty: no ghosts
        bool below;
    };
    const std::vector<Case> cases = {
        {"a row in the middle hangs below the row before", {}, 5, 5, {4}, true},
        {"the first row hangs above the row after", {}, 0, 0, {1}, false},
        {"a row below an open row hangs above the row after", {}, 5, 5, {6}, false},
        {"a first child hangs above its next sibling", {4}, 0, 0, {4, 1}, false},
        {"a last child hangs below its previous sibling", {4}, 1, 1, {4, 0}, true},
        {"every built child of a parent goes without ghosts", {4}, 0, 1, {}, false},
        {"a row whose top is at the viewport's bottom goes plainly", {}, 8, 8, {}, false},
    };
    view->setEnableInsertAnim(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c == &cases[2]) {
            for (int k = 0; k < 2; ++k) source.add(source.nodeOf(source.at({4})), 5000 + k, "child");
            view->setIndexExpanded(source.at({4}), true);
            frames();
        }
        // Putting the first row back while at the top kept the rows on
        // screen where they were, the new row above them.
        if (&c == &cases.back()) {
            EXPECT_EQ(view->getScrollPosition(), 20);
            view->setScrollPosition(0);
            frames();
        }
        const uint64_t hostId = c.host.empty() ? 0 : indexAt(c.host).id;
        source.remove(indexAt(c.parent), c.first, c.last);
        apply();
        if (c.host.empty()) {
            EXPECT_TRUE(view->getRowAnims().empty());
        } else {
            ASSERT_EQ(view->getRowAnims().size(), 1u);
            const TreeRowAnim* anim = view->getRowAnims()[0];
            ASSERT_NE(anim->host.get(), nullptr);
            EXPECT_EQ(anim->host.get()->getItemIndex().id, hostId);
            EXPECT_EQ(anim->ghostsBelow, c.below);
            ASSERT_EQ(anim->ghosts.size(), size_t(c.last - c.first + 1));
            frames(1);
            // Below, the ghosts start under the host's own row; above, at its top.
            EXPECT_EQ(anim->ghosts[0].row->getRect().y, c.below ? 20 : 0);
        }
        view->settleRowAnims();
        source.insert(indexAt(c.parent), c.first, c.last - c.first + 1);
        frames();
    }
}

// Short runs take less time, down to half the duration for a run of up to
// half the viewport: 1 s scaled by the run's rows x 20 / 200 pixels.
TEST_F(TreeRowAnimation, ARunsDurationFollowsItsSize) {
    struct Case {
        const char* what;
        bool insert;
        int count;
        std::vector<std::pair<double, double>> shown; // seconds, shown rows
    };
    const std::vector<Case> cases = {
        {"one inserted row grows for 0.5 s", true, 1, {{0.25, 0.5}, {0.45, 0.9}}},
        {"seven inserted rows grow for 0.7 s", true, 7, {{0.1, 1.0}, {0.35, 3.5}, {0.6, 6.0}}},
        {"one removed row shrinks for 0.5 s", false, 1, {{0.25, 0.5}, {0.45, 0.1}}},
        {"six removed rows shrink for 0.6 s", false, 6, {{0.1, 5.0}, {0.3, 3.0}, {0.5, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        started = false;
        view->setEnableInsertAnim(c.insert);
        view->setEnableRemoveAnim(!c.insert);
        if (c.insert) source.insert(source.getRootIndex(), 1, c.count);
        else source.remove(source.getRootIndex(), 1, c.count);
        apply();
        ASSERT_EQ(view->getRowAnims().size(), 1u);
        const TreeRowAnim* anim = view->getRowAnims()[0];
        at(0);
        for (const auto& [t, shown] : c.shown) {
            at(t);
            ASSERT_EQ(view->getRowAnims().size(), 1u) << t;
            EXPECT_NEAR(anim->shownRows, shown, 1e-9) << t;
        }
        view->settleRowAnims();
        view->setEnableInsertAnim(false);
        view->setEnableRemoveAnim(false);
        if (c.insert) source.remove(source.getRootIndex(), 1, c.count);
        else source.insert(source.getRootIndex(), 1, c.count);
        frames();
    }
}

// With row 50 half shown at the top, row 60 at the bottom and rows built
// 100 pixels beyond both edges, an insert animates only next to a row on
// screen: the row before the insertion point, or the row after it when the
// one before is not built.
TEST_F(TreeRowAnimationLong, InsertsAnimateNextToARowOnScreen) {
    struct Case {
        const char* what;
        int row;
        bool animates;
    };
    const std::vector<Case> cases = {
        {"below the half shown top row", 51, true},
        {"below the row at the bottom edge", 61, true},
        {"below a built row under the viewport", 63, false},
        {"below a built row above the viewport", 48, false},
        {"far above the viewport", 10, false},
    };
    view->setEnableRemoveAnim(false);
    view->setCacheExtentMin(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scrollTo(1010);
        source.insert(source.getRootIndex(), c.row, 1);
        apply();
        EXPECT_EQ(view->getRowAnims().size(), c.animates ? 1u : 0u);
        view->settleRowAnims();
        source.remove(source.getRootIndex(), c.row, c.row);
        frames();
    }
}

TEST_F(TreeRowAnimationLong, RowsChangedFarBelowTheViewAppearAndGoAtOnce) {
    source.insert(source.getRootIndex(), 150, 2);
    apply();
    EXPECT_TRUE(view->getRowAnims().empty());
    source.remove(source.getRootIndex(), 160, 165);
    apply();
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
    apply();
    EXPECT_EQ(view->getRowAnims().size(), 16u);
    const ItemIndex unanimated = source.at({40});
    source.remove(source.getRootIndex(), 45, 45);
    apply();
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
    apply();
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
    struct Case {
        const char* what;
        int firstRemoved, hostRemoved;
        bool carriedFirst; // the carried ghost lies above the removed host
    };
    const std::vector<Case> cases = {
        {"ghosts above the removed host stay above it", 0, 0, true},
        {"ghosts below the removed host stay below it", 2, 1, false},
    };
    view->setEnableRemoveAnim(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        started = false;
        source.remove(source.getRootIndex(), c.firstRemoved, c.firstRemoved);
        apply();
        at(0);
        at(0.1); // the ghost shows 0.8 of its row
        ASSERT_EQ(view->getRowAnims().size(), 1u);
        ZRVirtualTreeRow* carried = view->getRowAnims()[0]->ghosts[0].row;
        ASSERT_EQ(carried->clipHeight, 16);
        ZRVirtualTreeRow* removed = rowOf(source.at({c.hostRemoved}));
        ASSERT_EQ(view->getRowAnims()[0]->host.get(), removed);
        // Removing the host starts a fresh animation that takes both.
        source.remove(source.getRootIndex(), c.hostRemoved, c.hostRemoved);
        apply();
        ASSERT_EQ(view->getRowAnims().size(), 1u);
        const TreeRowAnim* anim = view->getRowAnims()[0];
        ASSERT_EQ(anim->ghosts.size(), 2u);
        const size_t k = c.carriedFirst ? 0 : 1;
        EXPECT_EQ(anim->ghosts[k].row, carried);
        EXPECT_EQ(anim->ghosts[1 - k].row, removed);
        EXPECT_EQ(anim->ghosts[k].height, 16);
        EXPECT_DOUBLE_EQ(anim->ghosts[k].weight, 0.8);
        EXPECT_DOUBLE_EQ(anim->rows, 1.8);
        ZRVirtualTreeRow* host = anim->host.get();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->getItemIndex().id, idOf({0}));
        EXPECT_EQ(carried->getParent(), host);
        EXPECT_EQ(removed->getParent(), host);
        started = false;
        at(0);
        // Above the host the ghosts start at its top, below it under its own row.
        const int top = c.carriedFirst ? 0 : 20;
        EXPECT_EQ(anim->ghosts[0].row->getRect().y, top);
        EXPECT_EQ(anim->ghosts[1].row->getRect().y, top + anim->ghosts[0].row->getRect().h);
        EXPECT_EQ(host->getRect().h, 20 + 16 + 20);
        at(0.2);
        if (&c != &cases.back()) {
            view->settleRowAnims();
            frames();
        }
    }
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
    apply();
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
    apply();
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


// Rows counted above the viewport change while an animation runs: ghosts
// shrink, a run grows. The thumb follows them frame by frame (after a
// scroll, from the frame after it) and ends where the settled view keeps
// it, without a jump when the animation ends. Row 50 shows five children
// in the first case.
struct ThumbCase {
    const char* what;
    bool openParent;
    int64_t at;
    std::vector<int> parent; // path of the changed rows' parent
    bool remove;
    int first, count;
    int scrollFrame; // frame before which the view scrolls by `scrollBy`, -1: none
    int scrollBy;
};

void PrintTo(const ThumbCase& c, std::ostream* os) { *os << c.what; }

class TreeRowAnimationThumb : public TreeRowAnimationLong, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P(TreeRowAnimationThumb, FollowsTheRowsAboveTheViewportAndEndsWithoutAJump) {
    const ThumbCase& c = GetParam();
    if (c.openParent) {
        for (int k = 0; k < 5; ++k) source.add(source.nodeOf(source.at({50})), 9000 + k, "child");
        view->setIndexExpanded(source.at({50}), true);
        frames();
    }
    scrollTo(c.at);
    frames();
    ASSERT_EQ(view->getScrollPosition(), c.at);
    if (c.remove)
        source.remove(indexAt(c.parent), c.first, c.first + c.count - 1);
    else
        source.insert(indexAt(c.parent), c.first, c.count);
    apply();
    ASSERT_EQ(view->getRowAnims().size(), 1u);
    std::vector<int64_t> followed;
    for (int frame = 0; frame < 8; ++frame) {
        if (frame == c.scrollFrame) view->setScrollPosition(view->getScrollPosition() + c.scrollBy);
        at(0.1 * frame);
        if (frame == c.scrollFrame + 1) {
            ASSERT_FALSE(view->getRowAnims().empty()) << "the animation must still run after the scroll";
        }
        if (frame > c.scrollFrame) followed.push_back(view->getScrollPosition());
    }
    view->settleRowAnims();
    frames();
    const int64_t settled = view->getScrollPosition();
    for (size_t k = 0; k < followed.size(); ++k)
        EXPECT_EQ(followed[k], settled) << "frame " << k + size_t(c.scrollFrame + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TreeRowAnimationThumb,
    ::testing::Values(
        ThumbCase{"ghosts_above_the_header_of_the_first_row_in_view", true, 1030, {50}, true, 0, 1, -1, 0},
        ThumbCase{"ghosts_below_a_row_on_screen_after_a_scroll", false, 1130, {}, true, 59, 2, 2, 50},
        ThumbCase{"a_growing_run_scrolled_to_the_top", false, 1010, {}, false, 51, 3, 3, 25}),
    [](const ::testing::TestParamInfo<ThumbCase>& info) { return std::string(info.param.what); });

} // namespace
} // namespace zr::test
