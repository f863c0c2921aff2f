/*
 * Exercises ItemSelectionSource over a tree of ten top-level rows whose row 8 has six children. A
 * call on the selection, or an announced change to the tree, goes in; the effective ranges, the
 * focus and the notes recorded by a listening viewer come out and are compared with exact rows.
 * Many cases turn on the difference between a pending work selection, which a further extending
 * call replaces, and the committed selection beneath it. Tests that count notes clear the recorded
 * ones first, so that set-up calls don't mix with the step under test.
 */
#include "tree_source.h"
#include "zr/model/item_selection_source.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::TreeSource;
using Op = ItemSelectionSource::SelectOperation;
using Reason = ItemSelectionSource::SelectReason;
using Spans = std::vector<std::pair<int, int>>;

struct Note {
    Spans deselected, selected;
    Reason reason;
};

// Records each notification as plain row numbers, so a test can compare them after the tree has
// changed and the original indices no longer resolve.
class Listener : public ItemSelectionViewer {
public:
    ~Listener() = default;
    void onSelectionChanged(const ItemSelection& off, const ItemSelection& on, Reason reason) override {
        notes.push_back({spans(off), spans(on), reason});
    }
    void onFocusedIndexChanged(const ItemIndex& from, const ItemIndex& to, Reason) override {
        focusMoves.push_back({from.row, to.row});
    }
    void onSelectionSourceChanged() override { ++sourceChanges; }
    // Drops the parent of each range and keeps both ends inclusive. Rows 1 to 2 under some item
    // therefore read as {1, 2}, just like top-level rows 1 to 2.
    static Spans spans(const ItemSelection& s) {
        Spans out;
        for (const ItemIndexRange& r : s.ranges) out.push_back({r.first, r.last});
        return out;
    }
    std::vector<Note> notes;
    std::vector<std::pair<int, int>> focusMoves;
    int sourceChanges = 0;
};

class SelectionSourceTest : public ::testing::Test {
protected:
    // Values equal rows at the top level, and the children of row 8 hold 80 to 85, which makes 16
    // rows in all. They are added unannounced, so this has to happen before the selection source
    // and the listener are attached.
    void SetUp() override {
        for (int i = 0; i < 10; ++i) src.add(&src.root, i);
        for (int i = 0; i < 6; ++i) src.add(src.root.children[8].get(), 80 + i);
        sel = std::make_unique<ItemSelectionSource>(&src);
        listener.setSelectionSource(sel.get());
        root = src.getRootIndex();
    }
    // The listener is destroyed before sel, as members go in reverse order, so it is detached here
    // while both still exist.
    void TearDown() override { listener.setSelectionSource(nullptr); }
    // Reports top-level ranges only. Ranges under row 8 are skipped, so a test that selects there
    // must check them through isSelected() or getSelection().
    Spans selected() {
        ItemSelection s;
        sel->getSelection(s);
        Spans out;
        for (const ItemIndexRange& r : s.ranges)
            if (r.parent.get() == root) out.push_back({r.first, r.last});
        return out;
    }
    // Declared first so that it is destroyed last: sel and the indices held by the other members
    // refer to it.
    TreeSource src;
    std::unique_ptr<ItemSelectionSource> sel;
    Listener listener;
    ItemIndex root;
};

// The result of select() tells whether the selection changed, and a call that changes nothing must
// also send no note.
TEST_F(SelectionSourceTest, SelectingTheSoleSelectedItemAgainChangesNothing) {
    EXPECT_TRUE(sel->select(src.at({3}), Op::Set, Reason::Key, false));
    listener.notes.clear();
    EXPECT_FALSE(sel->select(src.at({3}), Op::Set, Reason::Key, false));
    EXPECT_TRUE(listener.notes.empty());
    EXPECT_EQ(sel->firstSelectedIndex.get(), src.at({3}));
}

TEST_F(SelectionSourceTest, ExtendingARangeRevisesOnlyTheWorkSelection) {
    sel->select(ItemIndexRange(root, 0, 0), Op::Set, Reason::Click, false);
    // Adding row 2 without extending leaves row 0 selected and makes row 2 the anchor. The
    // extending focus move to row 6 on the next line must not shift that anchor.
    sel->setFocusIndex(src.at({2}), Op::Add, Reason::Click, false);
    sel->setFocusIndex(src.at({6}), Op::None, Reason::Click, true);
    EXPECT_EQ(sel->anchorIndex.get(), src.at({2}));
    sel->select(ItemIndexRange(root, 2, 6), Op::Add, Reason::Click, true);
    EXPECT_EQ(selected(), (Spans{{0, 0}, {2, 6}}));
    // An extending select replaces the pending range instead of adding to it: 2 to 6 becomes 2 to
    // 4, so rows 5 and 6 drop out while row 0 stays.
    sel->select(ItemIndexRange(root, 2, 4), Op::Add, Reason::Click, true);
    EXPECT_EQ(selected(), (Spans{{0, 0}, {2, 4}})) << "rows after the new end are no longer selected";
    EXPECT_TRUE(sel->isSelected(src.at({3})));
    EXPECT_FALSE(sel->isSelected(src.at({5})));
    // There is no stable selection to hand out while a work selection is pending. Committing makes
    // one available and drops the anchor, but leaves the selected rows as they were.
    EXPECT_EQ(sel->getStableSelection(), nullptr);
    sel->commitWorkSelection();
    EXPECT_NE(sel->getStableSelection(), nullptr);
    EXPECT_FALSE(sel->anchorIndex.isValid());
    EXPECT_EQ(selected(), (Spans{{0, 0}, {2, 4}}));
}

// Rows 2 to 5 are committed and 4 to 7 are pending, so the overlap is 4 to 5. Add gives 2 to 7,
// Subtract leaves 2 to 3, Set keeps only 4 to 7, and Toggle drops the overlap, leaving 2 to 3 and
// 6 to 7.
TEST_F(SelectionSourceTest, EffectiveSelectionByOperation) {
    struct Case {
        Op op;
        Spans expected;
        bool empty;
    };
    const Case cases[] = {
        {Op::Add, {{2, 7}}, false},
        {Op::Subtract, {{2, 3}}, false},
        {Op::Set, {{4, 7}}, false},
        {Op::Toggle, {{2, 3}, {6, 7}}, false},
    };
    for (const Case& c : cases) {
        // A fresh selection for each case keeps one operation's pending range from leaking into
        // the next.
        ItemSelectionSource s(&src);
        s.select(ItemIndexRange(root, 2, 5), Op::Set, Reason::Unknown, false);
        s.commitWorkSelection();
        s.select(ItemIndexRange(root, 4, 7), c.op, Reason::Unknown, true);
        ItemSelection out;
        s.getSelection(out);
        EXPECT_EQ(Listener::spans(out), c.expected) << int(c.op);
        EXPECT_EQ(s.empty(), c.empty) << int(c.op);
        // Row by row, isSelected() must agree with the ranges from getSelection(), including the
        // rows just outside each span.
        for (int row = 0; row < 10; ++row) {
            const bool in = std::any_of(c.expected.begin(), c.expected.end(),
                                        [row](auto span) { return row >= span.first && row <= span.second; });
            EXPECT_EQ(s.isSelected(src.at({row})), in) << int(c.op) << " row " << row;
        }
    }
    ItemSelectionSource s(&src);
    s.select(ItemIndexRange(root, 2, 5), Op::Set, Reason::Unknown, false);
    s.commitWorkSelection();
    // Subtracting 1 to 6 covers all of the committed 2 to 5, so empty() has to weigh the two sets
    // against each other; looking for the presence of ranges would give the wrong answer.
    s.select(ItemIndexRange(root, 1, 6), Op::Subtract, Reason::Unknown, true);
    EXPECT_TRUE(s.empty());
    // Being an extension, this replaces the pending subtraction, so the toggle works on the
    // committed 2 to 5 again. The last toggle, of 2 to 4, leaves row 5 selected.
    s.select(ItemIndexRange(root, 2, 5), Op::Toggle, Reason::Unknown, true);
    EXPECT_TRUE(s.empty()) << "toggling the committed rows leaves none";
    s.select(ItemIndexRange(root, 2, 4), Op::Toggle, Reason::Unknown, true);
    EXPECT_FALSE(s.empty());
}

// With Op::None the given range is ignored: row 8 is never selected. What the call does is commit
// the pending set, which alters no row's state, hence the false result and the absence of notes.
TEST_F(SelectionSourceTest, SelectWithoutOperationCommitsQuietly) {
    sel->select(ItemIndexRange(root, 1, 2), Op::Set, Reason::Unknown, false);
    // The range 1 to 2 is still pending here, so this extending call replaces it even though the
    // operation is Add. That is why only row 5 is left at the end.
    sel->select(ItemIndexRange(root, 5, 5), Op::Add, Reason::Unknown, true);
    listener.notes.clear();
    EXPECT_FALSE(sel->select(ItemIndexRange(root, 8, 8), Op::None, Reason::Unknown, true));
    EXPECT_FALSE(sel->select(ItemIndexRange(root, 8, 8), Op::None, Reason::Unknown, false));
    EXPECT_TRUE(listener.notes.empty());
    EXPECT_NE(sel->getStableSelection(), nullptr);
    EXPECT_EQ(selected(), (Spans{{5, 5}})) << "the extension replaced the pending set";
}

TEST_F(SelectionSourceTest, ClearingSendsTheOldRowsOnceAndKeepsTheFocus) {
    // Clearing an empty selection must stay silent.
    sel->clearSelection(true);
    EXPECT_TRUE(listener.notes.empty());
    sel->setFocusIndex(src.at({4}), Op::Set, Reason::Click, false);
    listener.notes.clear();
    // Row 4 is reported as deselected in a single note, and the focus stays on it because
    // selection and focus are cleared separately.
    sel->clearSelection(true);
    ASSERT_EQ(listener.notes.size(), 1u);
    EXPECT_EQ(listener.notes[0].deselected, (Spans{{4, 4}}));
    EXPECT_EQ(listener.notes[0].reason, Reason::Unknown);
    EXPECT_EQ(sel->focusIndex.get(), src.at({4}));
    sel->clearFocusIndex(true);
    // An invalid index has row -1, so losing the focus is recorded as a move from 4 to -1.
    EXPECT_EQ(listener.focusMoves.back(), (std::pair<int, int>{4, -1}));
}

TEST_F(SelectionSourceTest, SelectionAndFocusNotificationsComeInThatOrder) {
    std::vector<std::string> order;
    // A second viewer on the same selection, next to the fixture's listener. It reads focusIndex
    // inside the callback to show that the property already holds the new index when viewers are
    // told.
    struct Orderer : ItemSelectionViewer {
        std::vector<std::string>* order;
        ItemSelectionSource* s;
        void onSelectionChanged(const ItemSelection&, const ItemSelection&, Reason) override {
            order->push_back("selection");
        }
        void onFocusedIndexChanged(const ItemIndex&, const ItemIndex& to, Reason) override {
            order->push_back(s->focusIndex.get() == to ? "focus (already moved)" : "focus");
        }
        void onSelectionSourceChanged() override {}
    } o;
    o.order = &order;
    o.s = sel.get();
    o.setSelectionSource(sel.get());
    sel->setFocusIndex(src.at({1}), Op::Set, Reason::Key, false);
    EXPECT_EQ(order, (std::vector<std::string>{"selection", "focus (already moved)"}));
    o.setSelectionSource(nullptr);
}

TEST_F(SelectionSourceTest, InsertionsSplitAndShiftRanges) {
    sel->select(ItemIndexRange(root, 2, 6), Op::Set, Reason::Unknown, false);
    listener.notes.clear();
    // Three rows go in before row 4, inside the selected 2 to 6. Rows 2 and 3 stay, 4 to 6 move to
    // 7 to 9, and the new rows are not selected.
    src.insert(root, 4, 3);
    EXPECT_EQ(selected(), (Spans{{2, 3}, {7, 9}}));
    ASSERT_EQ(listener.notes.size(), 1u);
    // The same items remain selected, so both sets are empty; the note is still sent because their
    // rows have moved.
    EXPECT_TRUE(listener.notes[0].selected.empty() && listener.notes[0].deselected.empty());
    EXPECT_EQ(listener.notes[0].reason, Reason::ItemsInserted);
    // Both positions count rows as they were before the insertion. Row 2 moves by one to 3, while
    // row 3 and the rows from 7 to 9 move by two, to 5 and to 9 to 11.
    src.insert(root, RowInsertion{{0, 1}, {3, 1}});
    EXPECT_EQ(selected(), (Spans{{3, 3}, {5, 5}, {9, 11}}));
}

TEST_F(SelectionSourceTest, RemovalsReportRemovedRowsIncludingThoseUnderRemovedItems) {
    sel->select(ItemIndexRange(root, 2, 6), Op::Set, Reason::Unknown, false);
    sel->select(ItemIndexRange(src.at({8}), 1, 2), Op::Add, Reason::Unknown, false);
    sel->commitWorkSelection();
    listener.notes.clear();
    // Of the selected 2 to 6, rows 3 and 4 go and the remaining three close up to 2 to 4. The old
    // row 8 becomes row 6, and the selection among its children must follow it.
    src.remove(root, 3, 4);
    ASSERT_EQ(listener.notes.size(), 1u);
    EXPECT_EQ(listener.notes[0].deselected, (Spans{{3, 4}}));
    EXPECT_EQ(listener.notes[0].reason, Reason::ItemsRemoved);
    EXPECT_EQ(selected(), (Spans{{2, 4}}));
    EXPECT_TRUE(sel->isSelected(src.at({6, 2})));
    listener.notes.clear();
    // The removed item was not selected itself, so the note names only its selected children, with
    // rows counted under that item.
    src.remove(root, 6, 6);
    ASSERT_EQ(listener.notes.size(), 1u);
    EXPECT_EQ(listener.notes[0].deselected, (Spans{{1, 2}})) << "rows under the removed item";
    ItemSelection all;
    sel->getSelection(all);
    EXPECT_EQ(all.ranges.size(), 1u);
}

TEST_F(SelectionSourceTest, FocusMovesOffRemovedRows) {
    struct Case {
        int focus, first, last, expectedRow, expectedValue;
    };
    // In order: a removed focus goes to the row before the removed run, here 2; with no rows left
    // there is no focus; a removal above the focus keeps the same item, so value 3 is now at row
    // 0; a run at the end falls back to row 7.
    const Case cases[] = {{3, 3, 5, 2, 2}, {3, 0, 9, -1, -1}, {3, 0, 2, 0, 3}, {8, 8, 9, 7, 7}};
    for (const Case& c : cases) {
        TreeSource s;
        for (int i = 0; i < 10; ++i) s.add(&s.root, i);
        ItemSelectionSource ss(&s);
        ss.setFocusIndex(s.at({c.focus}), Op::Set, Reason::Unknown, false);
        s.remove(s.getRootIndex(), c.first, c.last);
        EXPECT_EQ(ss.focusIndex.get().row, c.expectedRow) << c.focus << " " << c.first;
        if (c.expectedValue >= 0) {
            EXPECT_EQ(s.nodeOf(ss.focusIndex.get())->value, c.expectedValue);
        }
    }
    // A focus deeper under a removed row moves too.
    sel->setFocusIndex(src.at({8, 3}), Op::None, Reason::Unknown, false);
    src.remove(root, 8, 8);
    EXPECT_EQ(sel->focusIndex.get(), src.at({7}));
}

TEST_F(SelectionSourceTest, SortsKeepTheSameItemsSelected) {
    sel->select(ItemIndexRange(root, 0, 2), Op::Set, Reason::Unknown, false);
    listener.notes.clear();
    // Descending order reverses the ten rows, so the items at 0, 1 and 2 land on 9, 8 and 7. The
    // first selected index becomes the topmost of them, row 7, which is a different item than
    // before.
    src.sortChildren(ItemIndex::kInvalidIndex, true);
    EXPECT_EQ(selected(), (Spans{{7, 9}}));
    ASSERT_EQ(listener.notes.size(), 1u);
    EXPECT_EQ(listener.notes[0].reason, Reason::ItemsSorted);
    EXPECT_EQ(sel->firstSelectedIndex.get().row, 7);
}

TEST_F(SelectionSourceTest, SelectAllResetAndDeletion) {
    EXPECT_TRUE(sel->selectAll(Reason::Key));
    ItemSelection all;
    sel->getSelection(all);
    std::vector<ItemIndex> items;
    all.getIndices(items);
    // Ten top-level rows plus the six under row 8.
    EXPECT_EQ(items.size(), 16u) << "collapsed or not, every row";
    EXPECT_FALSE(sel->selectAll(Reason::Key));
    sel->setFocusIndex(src.at({1}), Op::None, Reason::Unknown, false);
    // A reset replaces every row, so neither selection nor focus has an item to follow and both
    // are dropped.
    src.reset(4);
    EXPECT_TRUE(sel->empty());
    EXPECT_FALSE(sel->focusIndex.isValid());

    auto doomed = std::make_unique<TreeSource>();
    doomed->add(&doomed->root, 1);
    ItemSelectionSource other(doomed.get());
    Listener l2;
    l2.setSelectionSource(&other);
    other.select(doomed->at({0}), Op::Set, Reason::Unknown, false);
    l2.notes.clear();
    // Attaching may already have counted, so only the difference is checked.
    const int before = l2.sourceChanges;
    // The source announces its deletion from its destructor. The selection must let go of it and
    // tell its viewers that the source changed, without a deselection note whose indices would
    // point into the dying source.
    doomed.reset();
    EXPECT_EQ(other.getSource(), nullptr);
    EXPECT_TRUE(l2.notes.empty()) << "no selection notes while the source goes";
    EXPECT_EQ(l2.sourceChanges, before + 1);
    l2.setSelectionSource(nullptr);

    Listener l3;
    {
        // Here the selection goes first, and its end must clear the pointer that the viewer holds.
        ItemSelectionSource shortLived(&src);
        l3.setSelectionSource(&shortLived);
    }
    EXPECT_EQ(l3.getSelectionSource(), nullptr);
}

// NoInteract refuses the reasons that stem from a user, Key, Click and Hover, but lets Unknown
// through for changes made by code. None refuses even that.
TEST(SelectionModes, NoInteractRefusesUserReasons) {
    TreeSource src;
    ItemSelectionSource sel(&src);
    struct Case {
        ItemSelectMode mode;
        Reason reason;
        bool allowed;
    };
    const Case cases[] = {{ItemSelectMode::NoInteract, Reason::Key, false},
                          {ItemSelectMode::NoInteract, Reason::Click, false},
                          {ItemSelectMode::NoInteract, Reason::Hover, false},
                          {ItemSelectMode::NoInteract, Reason::Unknown, true},
                          {ItemSelectMode::None, Reason::Unknown, false},
                          {ItemSelectMode::Multi, Reason::Click, true}};
    for (const Case& c : cases) EXPECT_EQ(canSelectItems(&src, &sel, c.mode, c.reason), c.allowed);
    TreeSource other;
    // A selection made over one source cannot be used with another, even in a mode that allows
    // selecting.
    EXPECT_FALSE(canSelectItems(&other, &sel, ItemSelectMode::Multi));
}

} // namespace
} // namespace zr
