/*
 * Checks the tree view's settings from both ends: the values that setters and resource text leave
 * in the view, and what binding, sorting, expanding and losing a source do to its rows. Tests of
 * plain values use a bare view or one that load() builds from text, and read the getters straight
 * away. Tests of rows use the fixture's shared view and source in a fixed order: fill the source,
 * bind it, run frames(), then look. Changes made later to the source or the expansion are likewise
 * followed by frames() before rows and counts are read.
 */
#include "support/property_table.h"
#include "tree_fixture.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/tree/tree_widget_registrations.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace zr::test {
namespace {

// Adds widget registration and a text loader to the shared tree fixture, so a test can pick
// between the fixture's bound view and a view described by resource text.
class TreeViewSettings : public TreeViewFixture {
protected:
    // The base set-up runs first, then the registrations, so they are in place before a test body
    // calls load(), which names its widget by a string.
    void SetUp() override {
        TreeViewFixture::SetUp();
        registerDefaultWidgets();
        registerMenuWidgets();
        registerTreeWidgets();
    }
    // Parses the text into a fresh 300 by 200 holder under the root and returns the holder's first
    // child as a tree view. A second call adds another holder and leaves the earlier one in the
    // tree. The parse result is checked with EXPECT_TRUE because the ASSERT macros return without
    // a value and so can't be used in a function that returns a pointer. After a failed parse the
    // code therefore still goes on to the cast, and callers should check the pointer.
    ZRTreeView* load(const std::string& text, bool byReflection = false) {
        auto* holder = new ZRWidget();
        holder->setRect(0, 0, 300, 200);
        root->addChildRelative(holder, WidgetZRel::Before, nullptr);
        WidgetsReader reader;
        EXPECT_TRUE(byReflection ? autowidgetLoadStringData(holder, text) : reader.loadStringData(holder, text));
        return typedCast<ZRTreeView>(holder->getFirstChild());
    }
};

// The view here has no parent, source or frame behind it, so these are the values its constructor
// leaves. Other tests lean on them: the resource keys are tried with values that differ from
// these, and the rejected keywords are expected to leave these in place.
TEST_F(TreeViewSettings, ANewViewHasTheDocumentedDefaults) {
    ZRTreeView v;
    EXPECT_TRUE(v.getIsTree());
    EXPECT_EQ(v.getSelectMode(), ItemSelectMode::Multi);
    EXPECT_EQ(v.getClickMode(), TreeClickMode::ContentDown);
    EXPECT_TRUE(v.getEnableStickyScroll());
    EXPECT_EQ(v.getStickyScrollMaxRows(), 7);
    EXPECT_EQ(v.getLevelIndent(), 20);
    EXPECT_EQ(v.getCacheExtentMin(), 0);
    EXPECT_EQ(v.getCacheExtentMax(), 0);
    EXPECT_EQ(v.getExpandAnimMaxHeight(), 2.0f);
    // 0.3 has no exact binary form, so this equality needs the setting to be kept as a double; a
    // float would compare unequal. The 2.0f above is exact in either type.
    EXPECT_EQ(v.getExpandAnimPendingWindow(), 0.3);
    EXPECT_EQ(v.getExpandRevealMode(), ExpandRevealMode::Drawer);
    EXPECT_EQ(v.getExpanderIndent(), ExpanderIndent::All);
    EXPECT_EQ(v.getFocusScrollPadding(), 0);
    EXPECT_TRUE(v.getConsumeArrowKeys());
    EXPECT_TRUE(v.getSelectOnPageNavigation());
    EXPECT_EQ(v.getValue(), -1);
    EXPECT_EQ(v.getRootIndex(), ItemIndex::kInvalidIndex);
    EXPECT_EQ(v.getStructureGeneration(), 1);
    EXPECT_EQ(v.cssTypeName(), "ZRTreeView");
}

// Compares the view's own property table, next to that of its list box base, with a literal copy.
// A change to a key, label, description or kind has to be made here as well. The keys are the same
// words that the resource text uses in the tests below.
TEST_F(TreeViewSettings, PropertyTableFollowsTheListBoxSet) {
    constexpr PropertyKind B = PropertyKind::Bool, I = PropertyKind::Int, F = PropertyKind::Float,
                           E = PropertyKind::Enum;
    // A row holds key, label, description and kind. Long descriptions are split into adjacent
    // literals that the compiler joins, so the space at the end of a piece is part of the expected
    // text.
    expectPropertyTable(
        ZRTreeView::staticTypeProperties(), ZRListBoxBase::staticTypeProperties(),
        {
            {"layout-from-bottom", "Layout from bottom", "", B},
            {"stick-to-bottom", "Stick to bottom", "", B},
            {"stick-to-top", "Stick to top", "", B},
            {"cache-extent", "Cache Extent",
             "The size of the area before and after the visible area, in which items are laid out", I},
            {"min-cache-extent", "Min Cache Extent",
             "Fill band: new rows are laid out up to this distance beyond the visible area", I},
            {"max-cache-extent", "Max Cache Extent",
             "Trim band: laid out rows are kept until this distance beyond the visible area", I},
            {"sticky-scroll", "Sticky Scroll", "", B},
            {"sticky-scroll-max-rows", "Max Sticky Rows", "", I},
            {"select-mode", "Select Mode", "", E},
            {"consume-arrows", "Consume Arrow Keys", "", B},
            {"key-cycle", "Key Cycle", "", B},
            {"gamepad-cycle", "Gamepad Cycle", "", B},
            {"select-on-hover", "Select On Hover", "", B},
            {"select-on-pagenav", "Select On PageNav", "", B},
            {"click-mode", "Click Mode", "", E},
            {"ignore-hide-flag", "Ignore Hide Flag", "", B},
            {"auto-expand", "Auto Expand items", "", B},
            {"tree", "Is Tree", "When false, acts as a flat list without tree functionality.", B},
            {"single-click-expand", "Single Click Expand",
             "Expand/collapse subtrees with single click instead of double click.", B},
            {"drag-content-only", "Drag From Content Only",
             "Start a drag only from a row's icon or text, not from empty row space.", B},
            {"tree-lines", "Tree Lines", "Draw connector lines between parent and child rows.", B},
            {"editing", "Editing Enabled", "Allow inline value editing when the item source supports it.", B},
            {"expand-anim", "Expand Animation", "Animate expand/collapse of subtrees.", B},
            {"expand-anim-duration", "Expand Animation Duration",
             "Duration for expand/collapse animation in seconds. 0 uses global default.", F},
            {"expand-anim-easing", "Expand Animation Easing",
             "Easing function for expand/collapse animation. Default uses global default.", E},
            {"expand-anim-max-height", "Expand Animation Max Height",
             "Max animated subtree height in viewport heights; taller subtrees toggle instantly. <= 0 "
             "removes the cap.",
             F},
            {"expand-anim-pending-window", "Expand Anim Pending Window",
             "Seconds to wait for async children after expanding a loading node; arrivals within the window "
             "animate "
             "open. <= 0 disables.",
             F},
            {"show-expander-when-unknown", "Show Expander When Unknown",
             "Show the expand arrow when children are not loaded yet, not only when present.", B},
            {"expand-reveal-mode", "Expand Reveal Mode",
             "Reveal order while animating: top-first wipes down, drawer slides out from under the parent.",
             E},
            {"expander-indent", "Expander Indent",
             "Which rows reserve the expander column: all (classic), branch (leaves reclaim it), or none (no "
             "column, "
             "arrows hidden).",
             E},
            {"insert-anim", "Insert Anim",
             "Animate rows inserted into the source (grow in). Only in-viewport inserts animate", B},
            {"remove-anim", "Remove Anim",
             "Animate rows removed from the source (ghost shrinks out on a neighbor row)", B},
            {"row-anim-duration", "Row Anim Duration",
             "Insert/remove animation duration in seconds. 0 falls back to the expand anim duration", F},
            {"row-anim-easing", "Row Anim Easing", "", E},
            {"row-anim-effect", "Row Anim Effect", "", E},
            {"focus-scroll-padding", "Focus Scroll Padding",
             "Extra margin kept around a row when it is scrolled into view (e.g. keyboard row navigation), "
             "in logical "
             "pixels. 0 = flush with the edge.",
             I},
        },
        "ZRTreeView");
}

// Setters that bound or couple their values.
TEST_F(TreeViewSettings, SettersBoundTheirValues) {
    // Setter and getter are separate functions, so one table can cover calls that set one value
    // and change another. The getter returns int, which is why the row that checks two values
    // packs them into one number.
    struct Case {
        const char* what;
        std::function<void(ZRTreeView&)> set;
        std::function<int(ZRTreeView&)> get;
        int want;
    };
    // The two coupled rows depend on the order of their calls. With min at 30, asking for a max of
    // 10 gives 30, so min wins; with max at 10, raising min to 25 pulls max up to 25. The packed
    // row reads 12 * 100 + 12 = 1212, which shows that both extents were set.
    const std::vector<Case> cases = {
        {"sticky rows 0", [](ZRTreeView& v) { v.setStickyScrollMaxRows(0); }, [](ZRTreeView& v) { return v.getStickyScrollMaxRows(); }, 1},
        {"sticky rows 3", [](ZRTreeView& v) { v.setStickyScrollMaxRows(3); }, [](ZRTreeView& v) { return v.getStickyScrollMaxRows(); }, 3},
        {"focus padding -5", [](ZRTreeView& v) { v.setFocusScrollPadding(-5); }, [](ZRTreeView& v) { return v.getFocusScrollPadding(); }, 0},
        {"level indent -3", [](ZRTreeView& v) { v.setLevelIndent(-3); }, [](ZRTreeView& v) { return v.getLevelIndent(); }, 0},
        {"max extent below min", [](ZRTreeView& v) { v.setCacheExtentMin(30); v.setCacheExtentMax(10); }, [](ZRTreeView& v) { return v.getCacheExtentMax(); }, 30},
        {"min above max raises max", [](ZRTreeView& v) { v.setCacheExtentMax(10); v.setCacheExtentMin(25); }, [](ZRTreeView& v) { return v.getCacheExtentMax(); }, 25},
        {"extent sets both", [](ZRTreeView& v) { v.setCacheExtent(12); }, [](ZRTreeView& v) { return v.getCacheExtentMin() * 100 + v.getCacheExtentMax(); }, 1212},
        {"extent in pixels", [](ZRTreeView& v) { v.setCacheExtent(12); }, [](ZRTreeView& v) { return v.getCacheExtentMaxPx(); }, 12},
    };
    for (const Case& c : cases) {
        // A new view for each case matters because the extents limit each other: a min left over
        // from an earlier row would change what a later max settles to.
        ZRTreeView v;
        c.set(v);
        EXPECT_EQ(c.get(v), c.want) << c.what;
    }
}

// Resource keys → settings, through the keywords and through reflection.
TEST_F(TreeViewSettings, ResourceKeysReachTheSettings) {
    // The check is a predicate and not a value, since the settings have different types and some
    // keys must be judged by two getters at once.
    struct Case {
        const char* key;
        std::function<bool(ZRTreeView&)> holds;
    };
    // Where the defaults test states a starting value, the value here differs from it, so a key
    // that was silently ignored would fail. The rows for 0 sticky rows expects 1, the same lower
    // bound as the setter's, so text can't get round it. The row for max-cache-extent also checks
    // that min stays at 0, unlike cache-extent, which moves both.
    const std::vector<Case> cases = {
        {"tree false", [](ZRTreeView& v) { return !v.getIsTree(); }},
        {"stick-to-bottom true", [](ZRTreeView& v) { return v.getStickToBottom(); }},
        {"stick-to-top true", [](ZRTreeView& v) { return v.getStickToTop(); }},
        {"layout-from-bottom true", [](ZRTreeView& v) { return v.getLayoutFromBottom(); }},
        {"cache-extent 40", [](ZRTreeView& v) { return v.getCacheExtentMin() == 40 && v.getCacheExtentMax() == 40; }},
        {"max-cache-extent 90", [](ZRTreeView& v) { return v.getCacheExtentMax() == 90 && v.getCacheExtentMin() == 0; }},
        {"sticky-scroll false", [](ZRTreeView& v) { return !v.getEnableStickyScroll(); }},
        {"sticky-scroll-max-rows 0", [](ZRTreeView& v) { return v.getStickyScrollMaxRows() == 1; }},
        {"sticky-scroll-max-rows 4", [](ZRTreeView& v) { return v.getStickyScrollMaxRows() == 4; }},
        {"select-mode single", [](ZRTreeView& v) { return v.getSelectMode() == ItemSelectMode::Single; }},
        {"consume-arrows false", [](ZRTreeView& v) { return !v.getConsumeArrowKeys(); }},
        {"key-cycle true", [](ZRTreeView& v) { return v.getArrowKeysCycle(); }},
        {"select-on-hover true", [](ZRTreeView& v) { return v.getSelectOnHover(); }},
        {"select-on-pagenav false", [](ZRTreeView& v) { return !v.getSelectOnPageNavigation(); }},
        {"click-mode down", [](ZRTreeView& v) { return v.getClickMode() == TreeClickMode::Down; }},
        {"insert-anim true", [](ZRTreeView& v) { return v.getEnableInsertAnim(); }},
        {"remove-anim true", [](ZRTreeView& v) { return v.getEnableRemoveAnim(); }},
        {"row-anim-duration 0.4", [](ZRTreeView& v) { return v.getRowAnimDuration() == 0.4; }},
        {"row-anim-easing Linear", [](ZRTreeView& v) { return v.getRowAnimEasing() == qk::Easing::Linear; }},
        {"row-anim-effect zoom-fade", [](ZRTreeView& v) { return v.getRowAnimEffect() == RowAnimEffect::ZoomFade; }},
        {"row-anim-effect slide-fade", [](ZRTreeView& v) { return v.getRowAnimEffect() == RowAnimEffect::SlideFade; }},
        {"ignore-hide-flag true", [](ZRTreeView& v) { return v.getIgnoreIsHiddenFlag(); }},
        {"auto-expand true", [](ZRTreeView& v) { return v.getAutoExpand(); }},
        {"single-click-expand true", [](ZRTreeView& v) { return v.getSingleClickExpand(); }},
        {"tree-lines true", [](ZRTreeView& v) { return v.getDrawTreeLines(); }},
        {"expand-anim true", [](ZRTreeView& v) { return v.getEnableExpandAnim(); }},
        {"expand-anim-duration 0.5", [](ZRTreeView& v) { return v.getExpandAnimDuration() == 0.5; }},
        {"expand-anim-easing Linear", [](ZRTreeView& v) { return v.getExpandAnimEasing() == qk::Easing::Linear; }},
        {"expand-anim-max-height 3", [](ZRTreeView& v) { return v.getExpandAnimMaxHeight() == 3.0f; }},
        {"expand-reveal-mode top-first", [](ZRTreeView& v) { return v.getExpandRevealMode() == ExpandRevealMode::TopFirst; }},
        {"expander-indent branch", [](ZRTreeView& v) { return v.getExpanderIndent() == ExpanderIndent::Branch; }},
    };
    // Runs the table twice, first through the keyword reader and then through reflection, so a key
    // has to work on both paths with the same result.
    for (bool reflection : {false, true})
        for (const Case& c : cases) {
            // The text is the type name on one line and the key on the next, indented by a tab
            // that makes it a property of the view. Each pass gets its own view, so no setting
            // carries over.
            ZRTreeView* v = load(std::string("ZRTreeView\n\t") + c.key + "\n", reflection);
            // ASSERT ends the whole test here, because the next line dereferences the pointer.
            ASSERT_NE(v, nullptr) << c.key;
            EXPECT_TRUE(c.holds(*v)) << c.key << (reflection ? " by reflection" : " by keyword");
        }
}

// The keywords of the click mode, reveal mode and expander indent match
// exactly; anything else keeps the current value.
TEST_F(TreeViewSettings, ModeKeywordsMatchExactly) {
    // Two of the words are known ones in the wrong case and the third is unknown. The load itself
    // must still succeed, as load() expects, and the three settings must stay at their defaults.
    ZRTreeView* v = load("ZRTreeView\n\tclick-mode Content-Down\n\texpander-indent NONE\n\texpand-reveal-mode sideways\n");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getClickMode(), TreeClickMode::ContentDown);
    EXPECT_EQ(v->getExpanderIndent(), ExpanderIndent::All);
    EXPECT_EQ(v->getExpandRevealMode(), ExpandRevealMode::Drawer);
    // The valid word proves that the key does reach the setting. Without it, the checks above
    // would also pass if click-mode were never read.
    v = load("ZRTreeView\n\tclick-mode click\n");
    EXPECT_EQ(v->getClickMode(), TreeClickMode::Click);
}

// "items" fills the view's own string items, "item" children only; they
// are not bound as the view's source.
TEST_F(TreeViewSettings, ItemsBlockFillsTheItemsSource) {
    // The tabs give the nesting: three children under items, each with a text below it. The one
    // named other is skipped and leaves no gap, so the count is 2 and index 1 holds "two".
    ZRTreeView* v = load("ZRTreeView\n\titems\n\t\titem\n\t\t\ttext one\n\t\tother\n\t\t\ttext no\n\t\titem\n\t\t\ttext two\n");
    ASSERT_NE(v, nullptr);
    StringItemSource& items = v->getItemsSource();
    ASSERT_EQ(items.getNumChildren(items.getRootIndex()), 2);
    EXPECT_EQ(items.getString(1).view(), "two");
    EXPECT_EQ(v->getSource(), nullptr);
}

// Binding: the same source again changes nothing; a new root override
// rebuilds; a removed override falls back to the source's root.
TEST_F(TreeViewSettings, BindingAndTheRootOverride) {
    // Five top-level items with three children each. The sizes are used twice below: 3 children
    // under the override, and later 5 - 2 = 3 items under the source's root.
    fill(5, 3);
    bind();
    frames();
    ZRVirtualTreeRow* first = view->getRowWidget(source.at({0}));
    ASSERT_NE(first, nullptr);
    bind();
    frames();
    // Compares pointers, so a row that was rebuilt with the same content would not be enough.
    EXPECT_EQ(view->getRowWidget(source.at({0})), first) << "rebinding the same source keeps the rows";
    // Makes item 2 the root, so its children become the top level: three rows, the first of them
    // {2, 0}, and no row for item 2 itself.
    view->setSource(&source, source.at({2}), &cells);
    frames();
    EXPECT_EQ(view->getRootIndex(), source.at({2}));
    EXPECT_EQ(view->getNumExpandedRows(), 3);
    EXPECT_EQ(placed().front().id, idOf({2, 0}));
    // Removes rows 1 to 2, both ends included, and with them the item that serves as root. The
    // view must notice this by itself, since nothing binds it again.
    source.remove(source.getRootIndex(), 1, 2);
    frames();
    EXPECT_EQ(view->getRootIndex(), source.getRootIndex());
    // The count is 3 before and after the removal, so it can't tell the two roots apart; the root
    // index check above does that.
    EXPECT_EQ(view->getNumExpandedRows(), 3);
}

// Sorting rebuilds the rows and keeps what was expanded.
TEST_F(TreeViewSettings, SortKeepsExpansion) {
    fill(5, 2);
    bind();
    frames();
    // The id is taken before the sort because an index names a position, which sorting may change.
    // The item is looked up again by this id afterwards.
    const uint64_t id = idOf({1});
    view->setIndexExpanded(source.at({1}), true);
    // Read after the expansion, so a step caused by expanding can't be mistaken for the one the
    // sort must cause. The later check asks for a greater number and not for exactly one more.
    const int generation = view->getStructureGeneration();
    source.sortChildren(ItemIndex::kInvalidIndex, true);
    frames();
    EXPECT_GT(view->getStructureGeneration(), generation);
    EXPECT_TRUE(view->isIndexExpanded(source.indexOf(source.find(id))));
    // Five top-level rows plus the two children of the item that is still expanded.
    EXPECT_EQ(view->getNumExpandedRows(), 7);
    // The id is read from the source after the sort, so this checks that the view follows the
    // source's current order, whatever that is.
    EXPECT_EQ(placed().front().id, idOf({0}));
}

// Expand all reaches items without rows; collapse all undoes it; a flat
// list ignores both.
TEST_F(TreeViewSettings, ExpandAllAndCollapseAll) {
    fill(200, 3);
    bind();
    frames();
    view->expandAllRecursive();
    frames();
    // 200 parents and 200 * 3 children. Only about ten rows of 20 pixels fit the viewport, so item
    // 199 has no row when it is expanded.
    EXPECT_EQ(view->getNumExpandedRows(), 800);
    EXPECT_TRUE(view->isIndexExpanded(source.at({199})));
    view->collapseAllRecursive();
    frames();
    EXPECT_EQ(view->getNumExpandedRows(), 200);
    // The switch to a flat list comes while the tree is collapsed, so a count that stays at 200
    // shows that expanding did nothing.
    view->setIsTree(false);
    view->expandAllRecursive();
    frames();
    EXPECT_EQ(view->getNumExpandedRows(), 200);
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// A source deleted while bound leaves the view empty and holding nothing
// of it; the view keeps working with a new source.
TEST_F(TreeViewSettings, ASourceDeletedFirstLeavesTheViewEmpty) {
    // Held on the heap so that the test can destroy it while the view is still bound; the
    // fixture's own source lives on for the second half.
    auto doomed = std::make_unique<TreeSource>();
    for (int i = 0; i < 30; ++i) doomed->add(&doomed->root, i);
    view->setSource(doomed.get(), ItemIndex::kInvalidIndex, &cells);
    frames();
    // Leaves expansion state that refers to the source, with no frame run before the source goes
    // away. The view has to drop this as well as its rows.
    view->setIndexExpanded(doomed->at({0}), true);
    // Confirms that there is something to lose: 30 rows of 20 pixels are 600 pixels of content, of
    // which the 200 pixel viewport shows 10 rows.
    ASSERT_EQ(view->getTreeBuilder().getBuiltRows().size(), 10u);
    doomed.reset();
    frames();
    EXPECT_EQ(view->getSource(), nullptr);
    EXPECT_TRUE(view->getTreeBuilder().getBuiltRows().empty());
    // A scroll range left at the old 600 - 200 = 400 would let the view scroll over content that
    // no longer exists.
    EXPECT_EQ(view->getScrollInfo().y.max, 0);
    // Three rows fit the viewport whole, so the built count equals the source's size and a row
    // left from the old source would show up as an extra one.
    fill(3);
    bind();
    frames();
    EXPECT_EQ(view->getTreeBuilder().getBuiltRows().size(), 3u);
}

} // namespace
} // namespace zr::test
