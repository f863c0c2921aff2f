/*
 * Checks that the widget tree source mirrors a live tree of widgets as rows and announces edits of
 * that tree to its viewers. The fixture builds a tree under an outer widget, points the source at
 * the inner root and attaches a viewer that logs notifications as text. Tests then edit the
 * widgets directly and never tell the source: the rows, the log and the safe indexes have to
 * follow by themselves. Exclusion, which closes a widget while its own row stays, and the widgets
 * made for the rows are covered as well.
 */
#include "widget_fixture.h"
#include "zr/controls/zr_label.h"
#include "zr/devtools/debug_info/pages/widgetsource/item_source_widget_tree.h"
#include "zr/list/zr_list_view.h"
#include "zr/model/item_source_viewer.h"
#include "zr/model/safe_index.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zr::test {
namespace {

// Writes each notification as "insert a@1", "remove root@0", "reset" and
// the closing "end"; reads the source back at each closing call so that
// rows announced there are checked against what the source answers.
class TreeEditViewer : public ItemSourceViewer {
public:
    // The viewer registers with the source here and takes itself off in the destructor, so the
    // source has to outlive the viewer.
    explicit TreeEditViewer(ItemSourceWidgetTree& source) : source(source) { setSource(&source); }
    ~TreeEditViewer() override { setSource(nullptr); }

    void onBeforeSourceDelete() override {}
    void onBeforeSourceChange() override {}
    void onAfterSourceChanged() override {}
    void onBeforeSourceReset() override {}
    // A reset is logged at its closing call alone, so one reset is one entry in the log.
    void onAfterSourceReset() override { log.push_back("reset"); }
    void onAfterItemDataChanged(const ItemIndex&, const RowDataChange&) override { log.push_back("data"); }
    void onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) override {
        log.push_back("insert " + nameOf(parent) + "@" + std::to_string(insertion.entries[0].row));
        // The counts form a stack, as an insertion can open while another is still open. The
        // opening call pushes the count of its own parent, and the matching closing call compares
        // with the top and pops it.
        childCountBefore.push_back(source.getNumChildren(parent));
    }
    void onAfterItemsInserted(const ItemIndex& parent, const RowInsertion&) override {
        log.push_back("end");
        // Traced for a child c1 added while c is being added to the root: the stack holds 2 for
        // the root, then 0 for c. The inner close expects 1 for c, the outer one 3 for the root.
        EXPECT_EQ(source.getNumChildren(parent), childCountBefore.back() + 1) << "the row is there once closed";
        childCountBefore.pop_back();
    }
    void onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) override {
        // The parent is named before the row goes, while the index can still be turned into a
        // widget.
        log.push_back("remove " + nameOf(parent) + "@" + std::to_string(removal.ranges[0].first));
        childCountBefore.push_back(source.getNumChildren(parent));
    }
    void onAfterItemsRemoved(const ItemIndex& parent, const RowRemoval&) override {
        log.push_back("end");
        EXPECT_EQ(source.getNumChildren(parent), childCountBefore.back() - 1);
        childCountBefore.pop_back();
    }
    void onBeforeItemsSort(std::span<const SafeItemIndex>) override {}
    void onAfterItemsSorted(std::span<const SafeItemIndex>) override {}

    // The call needs its class name: an unqualified nameOf would find this member, which takes an
    // index.
    std::string nameOf(const ItemIndex& index) const { return LogWidget::nameOf(source.widgetOf(index)); }

    ItemSourceWidgetTree& source;
    std::vector<std::string> log;
    std::vector<int> childCountBefore;
};

// root { a { a1 }, b } under an outer widget, mirrored from root.
class WidgetTreeSourceTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        outer = std::make_unique<LogWidget>("outer");
        root = add(outer.get(), "root");
        a = add(root, "a");
        a1 = add(a, "a1");
        b = add(root, "b");
        source = std::make_unique<ItemSourceWidgetTree>();
        // The root is set before the viewer exists, so the reset it causes is not in the log and a
        // test starts with an empty one.
        source->setRootWidget(root);
        viewer = std::make_unique<TreeEditViewer>(*source);
    }
    // The order matters. The viewer's destructor still calls on its source, and the source goes
    // before the widgets it mirrors, so no removal is announced while the tree comes down.
    void TearDown() override {
        viewer.reset();
        source.reset();
        outer.reset();
        WidgetFixture::TearDown();
    }

public:
    // Public: the tables' edits reach them through a reference.
    static LogWidget* add(ZRWidget* parent, const char* name, ZRWidget* before = nullptr) {
        auto* w = new LogWidget(name);
        parent->addChildRelative(w, WidgetZRel::Before, before);
        return w;
    }

    std::unique_ptr<LogWidget> outer;
    LogWidget *root = nullptr, *a = nullptr, *a1 = nullptr, *b = nullptr;
    std::unique_ptr<ItemSourceWidgetTree> source;
    std::unique_ptr<TreeEditViewer> viewer;
};

TEST_F(WidgetTreeSourceTest, TreeEditsBecomeRowChanges) {
    struct Case {
        const char* what;
        std::function<void(WidgetTreeSourceTest&)> edit;
        std::vector<std::string> expected;
    };
    // Removing a gives one removal for a and none for a1 below it. A plain delete and die() are
    // announced like removeChild. Edits outside the mirrored root, or below an excluded widget at
    // whatever depth, leave the log empty.
    const Case cases[] = {
        {"append to the root", [](auto& t) { add(t.root, "c"); }, {"insert root@2", "end"}},
        {"insert before a sibling", [](auto& t) { add(t.root, "c", t.b); }, {"insert root@1", "end"}},
        {"append below a row", [](auto& t) { add(t.a, "c"); }, {"insert a@1", "end"}},
        {"remove a row with children", [](auto& t) { t.root->removeChild(t.a); delete t.a; },
         {"remove root@0", "end"}},
        {"delete a leaf", [](auto& t) { delete t.a1; }, {"remove a@0", "end"}},
        {"die", [](auto& t) { t.b->die(); }, {"remove root@1", "end"}},
        {"add outside the root", [](auto& t) { add(t.outer.get(), "c"); }, {}},
        {"add to a detached widget", [](auto&) { LogWidget loose("loose"); add(&loose, "c"); }, {}},
        {"add below an excluded widget",
         [](auto& t) {
             // The widget is excluded before the edits; a1 is one level below it and its new child
             // two, and neither addition may be announced.
             t.source->excludeWidget(t.a);
             add(t.a1, "c");
             add(t.a, "d");
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Edits destroy parts of the tree, so each case gets a fresh one. The first call takes
        // down the tree that gtest set up, and gtest takes down the last one.
        TearDown();
        SetUp();
        c.edit(*this);
        EXPECT_EQ(viewer->log, c.expected);
        // An empty stack shows that each opening call had its closing call.
        EXPECT_TRUE(viewer->childCountBefore.empty());
    }
}

TEST_F(WidgetTreeSourceTest, RowsWalkTheLiveTree) {
    const ItemIndex top = source->getRootIndex();
    EXPECT_EQ(source->getNumChildren(top), 2);
    const ItemIndex first = source->getIndexFirstChild(top);
    EXPECT_EQ(source->widgetOf(first), a);
    EXPECT_EQ(source->widgetOf(source->getIndexNext(first)), b);
    EXPECT_EQ(source->getIndexNext(first).row, 1);
    EXPECT_EQ(source->getIndexLastChild(top), source->getIndexNext(first));
    EXPECT_EQ(source->widgetOf(source->getIndexFirstChild(first)), a1);
    // Indexes compare equal however they were reached: by walking down, by asking for the parent,
    // by position or by makeIndex from the widget.
    EXPECT_EQ(source->getIndexParent(source->getIndexFirstChild(first)), first);
    EXPECT_EQ(source->getIndexParent(first), top);
    EXPECT_FALSE(source->getIndexParent(top).isValid());
    EXPECT_EQ(source->makeIndex(a1), source->getIndexFirstChild(first));
    EXPECT_EQ(source->makeIndex(b), source->getIndexChild(1, top));
    EXPECT_EQ(source->makeIndex(root), top);
    EXPECT_FALSE(source->makeIndex(outer.get()).isValid()) << "outside the root";
    EXPECT_FALSE(source->makeIndex(nullptr).isValid());

    // The source has to let go of this local widget before the end of the body, hence the last
    // call, which sets the root to null.
    LogWidget empty("empty");
    source->setRootWidget(&empty);
    EXPECT_EQ(viewer->log, std::vector<std::string>{"reset"});
    EXPECT_EQ(source->getNumChildren(source->getRootIndex()), 0);
    EXPECT_FALSE(source->getIndexFirstChild(source->getRootIndex()).isValid());
    source->setRootWidget(nullptr);
}

TEST_F(WidgetTreeSourceTest, NestedAdditionsAreAnnouncedInsideTheOuterOne) {
    // Runs before the source's own slot: the new widget gets a child of its
    // own while its own addition is still open.
    LambdaSlot<ZRWidget*, ZRWidget*, InvokeInfo> grow;
    grow.setCallback([](ZRWidget*, ZRWidget* child, InvokeInfo) {
        // The name check ends the recursion: adding c1 fires the same signal again, and without
        // the check c1 would get a child of its own, and so on.
        if (LogWidget::nameOf(child) == "c") add(child, "c1");
    });
    // Taking the source off its root and setting it again after grow is connected puts its slot
    // behind grow's. Both changes log resets, which are cleared before the edit under test.
    source->setRootWidget(nullptr);
    grow.connect(state->childAdded);
    source->setRootWidget(root);
    viewer->log.clear();
    add(root, "c");
    EXPECT_EQ(viewer->log, (std::vector<std::string>{"insert root@2", "insert c@0", "end", "end"}));
    EXPECT_EQ(source->getNumChildren(source->makeIndex(root->getLastChild())), 1);
}

TEST_F(WidgetTreeSourceTest, LosingTheRootEmptiesTheSource) {
    // The root can go by removal and delete, by delete alone or by die(). In the last case the
    // widget object may still exist, yet the source must drop it just the same.
    const std::function<void(WidgetTreeSourceTest&)> losses[] = {
        [](auto& t) { t.outer->removeChild(t.root); delete t.root; },
        [](auto& t) { delete t.root; },
        [](auto& t) { t.root->die(); },
    };
    for (const auto& lose : losses) {
        TearDown();
        SetUp();
        SafeItemIndex row = source->makeIndex(a1);
        ASSERT_TRUE(row.isValid());
        lose(*this);
        EXPECT_EQ(viewer->log.front(), "reset");
        EXPECT_EQ(source->getRootWidget(), nullptr);
        EXPECT_FALSE(source->isConnected());
        EXPECT_FALSE(row.isValid()) << "no row outlives its widget";
        add(outer.get(), "later");
        // The single entry is the reset: the loss is not also announced as a removal, and the
        // addition to outer is no longer heard.
        EXPECT_EQ(viewer->log.size(), 1u);
    }
}

// A safe index is kept up to date by the source. Deleting a ends the index of a1 below it and
// moves the one of b from row 1 to row 0.
TEST_F(WidgetTreeSourceTest, SafeRowsFollowDeletionsBelowTheRoot) {
    SafeItemIndex leaf = source->makeIndex(a1);
    SafeItemIndex sibling = source->makeIndex(b);
    delete a;
    EXPECT_FALSE(leaf.isValid());
    EXPECT_EQ(sibling.get().row, 0) << "b moved up";
    EXPECT_EQ(source->widgetOf(sibling.get()), b);
}

TEST_F(WidgetTreeSourceTest, ClosedWidgetsKeepTheirRowButNotTheirChildren) {
    source->excludeWidget(a);
    const ItemIndex row = source->makeIndex(a);
    ASSERT_TRUE(row.isValid());
    EXPECT_TRUE(source->isExcluded(a));
    EXPECT_EQ(source->getNumChildren(row), 0);
    EXPECT_FALSE(source->getHasChildren(row));
    EXPECT_FALSE(source->getIndexFirstChild(row).isValid());
    EXPECT_FALSE(source->getIndexLastChild(row).isValid());
    EXPECT_FALSE(source->makeIndex(a1).isValid());
    // The second argument decides whether the widget's own exclusion is left out. For a, which is
    // itself excluded, true gives false and false gives true; for a1 the exclusion of its parent
    // counts either way.
    EXPECT_TRUE(source->isAncestorExcluded(a1, true));
    EXPECT_FALSE(source->isAncestorExcluded(a, true)) << "a closed widget is still shown";
    EXPECT_TRUE(source->isAncestorExcluded(a, false));
    EXPECT_FALSE(source->isAncestorExcluded(b, false));

    // A view of a widget tree source is closed without being listed.
    auto* view = new ZRListView();
    b->addChildRelative(view, WidgetZRel::Before, nullptr);
    ItemSourceWidgetTree other;
    view->setSource(&other);
    EXPECT_TRUE(source->isExcluded(view));
    EXPECT_FALSE(source->isAncestorExcluded(view, true));
    // Adding the view to b was itself announced, so the log is cleared before the addition under
    // test.
    viewer->log.clear();
    add(view, "inside");
    EXPECT_TRUE(viewer->log.empty()) << "nothing under a tree view is announced";
    // The view stays in the tree until TearDown, but its source is a local, so it is detached here
    // first.
    view->setSource(nullptr);
}

// The size counts entries, not widgets now excluded. Two entries are made for a and b; deleting a
// empties its entry, which root then takes, so the size stays 2. Removing b empties an entry as
// well without shrinking the list; clearing does shrink it.
TEST_F(WidgetTreeSourceTest, ExclusionListReusesEmptiedEntries) {
    source->excludeWidget(a);
    source->excludeWidget(b);
    source->excludeWidget(a);
    EXPECT_EQ(source->getExcludeListSize(), 2u) << "no double entries";
    delete a;
    source->excludeWidget(root);
    EXPECT_EQ(source->getExcludeListSize(), 2u) << "the deleted widget's entry is taken";
    EXPECT_TRUE(source->isExcluded(root));
    source->removeExcludeWidget(b);
    EXPECT_FALSE(source->isExcluded(b));
    EXPECT_EQ(source->getExcludeListSize(), 2u);
    source->clearExcludeWidgets();
    EXPECT_EQ(source->getExcludeListSize(), 0u);
}

TEST_F(WidgetTreeSourceTest, RowsShowTheClassAndWhetherAnIdIsSet) {
    struct Case {
        ZRID id;
        const char* value;
        const char* idText;
        Visibility idVisibility;
    };
    // The row made for the case without an id is used again for the one with an id, so its second
    // label must go from Gone to Visible. An id of 0 means that none is set.
    const Case cases[] = {{0, "LogWidget", "", Visibility::Gone},
                          {makeZRID("play"), "LogWidget#(unavailable)", "#(unavailable)", Visibility::Visible}};
    ZRWidget* row = nullptr;
    for (const Case& c : cases) {
        a->setID(c.id);
        const ItemIndex index = source->makeIndex(a);
        EXPECT_EQ(source->getValue(index, 0).getAsString().view(), c.value);
        EXPECT_TRUE(source->getValue(index, 1).isNull());
        int span = 1;
        ZRWidget* made = source->createItemWidget(index, 0, row, nullptr, span);
        // The first pass has no row to offer and gets a new one; from then on the same widget has
        // to come back.
        if (row != nullptr) {
            EXPECT_EQ(made, row) << "a row is reused";
        }
        row = made;
        auto* name = typedCast<ZRLabel>(row->getFirstChild());
        ASSERT_NE(name, nullptr);
        auto* id = typedCast<ZRLabel>(name->getNextSibling());
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(name->getText().view(), "LogWidget");
        EXPECT_EQ(id->getText().view(), c.idText);
        EXPECT_EQ(id->getVisibility(), c.idVisibility);
    }
    // The row was never given a parent, so the test frees it.
    delete row;
    int span = 1;
    EXPECT_EQ(source->createItemWidget(ItemIndex::kInvalidIndex, 0, nullptr, nullptr, span), nullptr);
    ColumnParameters params;
    source->getColumnParams(0, params);
    EXPECT_EQ(params.name.view(), "Widget");
    EXPECT_TRUE(params.getExpand());
}

} // namespace
} // namespace zr::test
