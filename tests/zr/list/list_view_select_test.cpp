/*
 * Drives a list view with clicks, keys, pointer moves, shortcuts and direct calls, and checks
 * selection, focus, scrolling, expansion, drop targets and the events sent out. The view tests
 * fill the source with build, then attach the view to it, and address items by path, so {0, 1} is
 * the second child of the first row. A derived fixture records the events aimed at the view, which
 * lets a test count them afterwards. Some tests delete the view or change the source in the middle
 * of a notification. The scroll speed test calls a static function and needs no view.
 */
#include "list_view_fixture.h"

// Selection by pointer and keys, focus movement, drop positions and hostile
// listeners of a list view.

namespace zr::test {
namespace {

using modifier::kAlt;
using modifier::kCtrl;
using modifier::kShift;
using modifier::kSuper;

// Adds an event log to the list view fixture. The handler is installed in SetUp, before a test
// builds or attaches its source, so events from attaching are logged too; a test that counts from
// a certain point clears the log first.
class ListViewSelectTest : public ListViewFixture {
protected:
    void SetUp() override {
        ListViewFixture::SetUp();
        view->addEventHandler(
            [this](ZRWidget*, const WidgetEvent& e) {
                // Events raised for rows or other widgets are left out, so counts cover what the
                // view itself reports. The handler returns false, so logging does not claim the
                // event. Events are copied and can be read after dispatch has ended.
                if (e.target == view) events.push_back(e);
                return false;
            },
            1);
    }
    // With clicks left at 0 events of any click count match; count(EventType::Click, 2) finds
    // double clicks only.
    int count(EventType type, int clicks = 0) const {
        int n = 0;
        for (const WidgetEvent& e : events) n += e.type == type && (clicks == 0 || e.count == clicks) ? 1 : 0;
        return n;
    }
    // Looks at the children of the source root only and returns them in ascending order. A
    // selected nested item does not appear here and has to be checked by its path.
    std::vector<int> selectedRows() {
        std::vector<int> rows;
        for (int r = 0; r < src.getNumChildren(src.getRootIndex()); ++r)
            if (selected({r})) rows.push_back(r);
        return rows;
    }
    std::vector<WidgetEvent> events;
};

// The modifiers apply to the second click, on row 3; the first click, on row 1, is always plain.
// The expected rows must not be empty, because the test reads the last of them.
struct ClickCase {
    const char* name;
    bool multi;
    ModifierKeys modifiers;
    std::vector<int> expected;
};

TEST_F(ListViewSelectTest, ClicksWithModifiers) {
    const ClickCase cases[] = {
        {"plain", true, 0, {3}},
        {"shift extends from the anchor", true, kShift, {1, 2, 3}},
        {"super toggles into the selection", true, kSuper, {1, 3}},
        {"ctrl selects nothing", true, kCtrl, {1}},
        {"alt is ignored with multi", true, kAlt, {3}},
        {"shift without multi is a plain click", false, kShift, {3}},
        {"super without multi is a plain click", false, kSuper, {3}},
    };
    build(6);
    attach();
    // The cases share one view, so every round sets the mode, clears the selection and then clicks
    // row 1 to plant the anchor. Shift on row 3 therefore gives 1, 2, 3, while super adds row 3
    // alone.
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        view->setMultiSelect(c.multi);
        view->setValue(-1);
        clickRow(subtree({1}));
        ASSERT_EQ(selectedRows(), std::vector<int>{1});
        clickRow(subtree({3}), c.modifiers);
        EXPECT_EQ(selectedRows(), c.expected);
        // The widget state must agree with the selection model. With ctrl the expected list ends
        // in 1, so row 3 must not carry the Selected state; in the other cases it ends in 3 and
        // the row must.
        EXPECT_EQ(subtree({3})->getRow()->hasState(WidgetState::Selected), c.expected.back() == 3);
    }
}

TEST_F(ListViewSelectTest, ChangedEventsCarryTheReasonId) {
    build(4);
    attach();
    clickRow(subtree({2}));
    ASSERT_GE(count(EventType::Changed), 1);
    // Ends up at the last Changed event in the log. The pointer refers into the vector, so nothing
    // may be logged while it is in use, as growth could move the elements.
    const WidgetEvent* changed = nullptr;
    for (const WidgetEvent& e : events)
        if (e.type == EventType::Changed) changed = &e;
    EXPECT_EQ(uint32_t(changed->value), 0x687BC6ABu);
    EXPECT_EQ(changed->getItemIndex(), src.at({2}));
    EXPECT_EQ(count(EventType::Click, 1), 1);
    // The id carried by the click's event is the one that maps to reason 2. The last two ids give
    // reason 0, and in the other direction reason 8 gives id 0.
    const std::pair<uint32_t, int> ids[] = {{0x0F48FD28u, 1}, {0x687BC6ABu, 2}, {0x0EAFC439u, 3}, {0x2B60C5CAu, 7},
                                            {0x90D039FDu, 0}, {0x12345678u, 0}};
    for (auto [id, reason] : ids) EXPECT_EQ(int(ZRListView::translateIdToSelectReason(id)), reason) << std::hex << id;
    EXPECT_EQ(ZRListView::translateSelectReasonToId(ItemSelectReason(8)), 0u);
}

// Follows one focus through plain, super and shift moves and then to both ends of the list; each
// step starts from the state the previous one left.
TEST_F(ListViewSelectTest, ArrowKeysMoveFocusAndSelection) {
    build(5);
    attach();
    EXPECT_TRUE(key(Key::Down)) << "without a focus the first item is taken";
    EXPECT_EQ(focus(), src.at({0}));
    EXPECT_TRUE(key(Key::Down));
    EXPECT_EQ(selectedRows(), std::vector<int>{1});
    EXPECT_TRUE(key(Key::Down, kSuper)) << "super moves the focus only";
    EXPECT_EQ(focus(), src.at({2}));
    EXPECT_EQ(selectedRows(), std::vector<int>{1});
    view->setMultiSelect(true);
    // The range starts at row 1, the last row chosen without a modifier, and not at row 2 where
    // super left the focus. The focus moves on to 3, which gives 1, 2, 3.
    EXPECT_TRUE(key(Key::Down, kShift));
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 2, 3}));
    key(Key::Down);
    EXPECT_EQ(focus(), src.at({4}));
    EXPECT_TRUE(key(Key::Down)) << "the last row keeps the key while arrows are consumed";
    EXPECT_EQ(focus(), src.at({4}));
    // With consuming off and cycling off, a key that cannot move the focus is reported as
    // unhandled. Cycling then wraps from row 4 to row 0 and back again.
    view->setConsumeArrowKeys(false);
    EXPECT_FALSE(key(Key::Down));
    view->setArrowKeysCycle(true);
    EXPECT_TRUE(key(Key::Down));
    EXPECT_EQ(focus(), src.at({0}));
    EXPECT_TRUE(key(Key::Up));
    EXPECT_EQ(focus(), src.at({4}));
}

TEST_F(ListViewSelectTest, NavigationSkipsRowsThatCannotBeChosen) {
    build(5);
    // The flags are set before attach, so the view sees them when it first reads the source. One
    // Down from row 0 then has to pass both row 1 and row 2.
    src.find(src.at({1}).id)->flags = ItemFlags::Disabled;
    src.find(src.at({2}).id)->flags = ItemFlags::Separator;
    attach();
    view->setValue(0);
    key(Key::Down);
    EXPECT_EQ(focus(), src.at({3}));
    key(Key::Up);
    EXPECT_EQ(focus(), src.at({0}));
}

// Right first opens a closed item and keeps the focus there; a second Right steps to the first
// child. Left mirrors this, going to the parent first and closing it on the next press.
TEST_F(ListViewSelectTest, TreeKeysExpandCollapseAndWalk) {
    build(3, 2, 2);
    attach(true);
    view->setValue(0);
    EXPECT_TRUE(key(Key::Right));
    EXPECT_TRUE(subtree({0})->isExpanded());
    EXPECT_EQ(focus(), src.at({0}));
    key(Key::Right);
    EXPECT_EQ(focus(), src.at({0, 0}));
    key(Key::Down);
    EXPECT_EQ(focus(), src.at({0, 1}));
    key(Key::Right);
    EXPECT_EQ(focus(), src.at({1})) << "right on the last leaf goes to the parent's next sibling";
    key(Key::Left);
    EXPECT_EQ(focus(), src.at({0, 1})) << "left on a collapsed top-level item goes to the item above";
    // From a child Left goes to the parent and not to the row above: focus jumps from {0, 1} to
    // {0}, passing over {0, 0}.
    key(Key::Left);
    EXPECT_EQ(focus(), src.at({0}));
    key(Key::Left);
    EXPECT_FALSE(subtree({0})->isExpanded());
    key(Key::Enter);
    EXPECT_TRUE(subtree({0})->isExpanded());
}

// The row is selected through setValue first. Space is then left unhandled and sends no double
// click, while Enter on the same leaf sends exactly one click event with a count of 2.
TEST_F(ListViewSelectTest, ReturnOnASelectedLeafDoubleClicks) {
    build(3);
    attach();
    view->setValue(1);
    EXPECT_FALSE(key(Key::Space));
    EXPECT_EQ(count(EventType::Click, 2), 0);
    EXPECT_TRUE(key(Key::Enter));
    EXPECT_EQ(count(EventType::Click, 2), 1);
}

TEST_F(ListViewSelectTest, FocusedRowStaysInViewAfterKeys) {
    build(40);
    attach();
    view->setValue(0);
    const int h = viewHeight();
    ASSERT_GT(h, 0);
    // The row must fit completely: its top edge may not be above the view and its bottom edge may
    // not be below it.
    auto inView = [&] {
        const qk::RectT<int> r = rowInView(view->getFocusedSubtreeWidget());
        return r.y >= 0 && r.y + r.h <= h;
    };
    for (int i = 0; i < 25; ++i) {
        key(Key::Down);
        // Settling after every key lets the scrolling finish before the row is measured, so a
        // single bad step fails at its own index.
        settle();
        ASSERT_TRUE(inView()) << "after " << i + 1 << " downs: row at " << rowInView(view->getFocusedSubtreeWidget()).y << " scroll " << view->getScrollInfo().y.position;
    }
    // Shows that 25 rows do not fit into the view. If they did, the loop above would pass without
    // any scrolling.
    EXPECT_GT(view->getScrollInfo().y.position, 0);
    for (int i = 0; i < 25; ++i) {
        key(Key::Up);
        settle();
        ASSERT_TRUE(inView()) << "after " << i + 1 << " ups";
    }
    EXPECT_TRUE(key(Key::End));
    EXPECT_EQ(view->getScrollInfo().y.position, view->getScrollInfo().y.max);
    // A page is exactly the view height. With a maximum of 500 and a height of 300, End stops at
    // 500 and PageUp at 200.
    EXPECT_TRUE(key(Key::PageUp));
    EXPECT_EQ(view->getScrollInfo().y.position, view->getScrollInfo().y.max - h);
    EXPECT_TRUE(key(Key::Home));
    EXPECT_EQ(view->getScrollInfo().y.position, 0);
    EXPECT_FALSE(key(Key::Home)) << "already at the top";
}

TEST_F(ListViewSelectTest, RemovedFocusedRowPassesFocusToItsNeighbour) {
    build(5);
    attach();
    view->setValue(2);
    // The id is taken before the removal, because paths are positions and name another row once an
    // earlier one is gone. The bounds of remove are inclusive, so 2, 2 takes out one row.
    const uint64_t above = src.at({1}).id;
    src.remove(src.getRootIndex(), 2, 2);
    settle();
    ASSERT_TRUE(focus().isValid());
    EXPECT_EQ(focus().id, above);
    ASSERT_NE(view->getFocusedSubtreeWidget(), nullptr);
    // The widget's index must match the focus as well; an id check alone would miss a widget still
    // holding its old position.
    EXPECT_EQ(view->getFocusedSubtreeWidget()->index, focus());
    view->setValue(0);
    const uint64_t below = src.at({1}).id;
    src.remove(src.getRootIndex(), 0, 0); // nothing above: the row below
    settle();
    ASSERT_TRUE(focus().isValid());
    EXPECT_EQ(focus().id, below);
    EXPECT_EQ(view->getFocusedSubtreeWidget()->index, focus());
}

TEST_F(ListViewSelectTest, ChangedListenerDeletingTheViewIsSafe) {
    build(4);
    attach();
    // Deletes the view while the click that caused the event is still being processed, and claims
    // the event. The pointer is cleared so that the check at the end can tell that the handler
    // ran.
    view->addEventHandler(
        [this](ZRWidget*, const WidgetEvent& e) {
            if (e.type == EventType::Changed && e.target == view) {
                delete view;
                view = nullptr;
                return true;
            }
            return false;
        },
        2);
    clickRow(subtree({1}));
    EXPECT_EQ(view, nullptr);
}

TEST_F(ListViewSelectTest, ChangedListenerDeletingTheViewOnAKeyIsSafe) {
    build(4);
    attach();
    // Row 0 is chosen before the deleting handler is added; a Changed event from this call would
    // otherwise delete the view before the key is pressed.
    view->setValue(0);
    view->addEventHandler(
        [this](ZRWidget*, const WidgetEvent& e) {
            // Unlike the click test, this returns false, so the dispatch is told to carry on
            // although the view is already gone.
            if (e.type == EventType::Changed) {
                delete view;
                view = nullptr;
            }
            return false;
        },
        2);
    key(Key::Down);
    EXPECT_EQ(view, nullptr);
}

// A second viewer that changes the source again from inside the source's own
// announcement.
class Meddler : public ItemSourceViewer {
public:
    // Keeps a reference to the source it changes, so it must not outlive that source. Storing the
    // reference does not register the viewer; setSource does that separately.
    explicit Meddler(TreeSource& s) : s(s) {}
    void onBeforeSourceDelete() override {}
    void onBeforeSourceChange() override {}
    void onAfterSourceChanged() override {}
    void onBeforeSourceReset() override {}
    void onAfterSourceReset() override {}
    void onAfterItemDataChanged(const ItemIndex&, const RowDataChange&) override {}
    void onBeforeItemsInsert(const ItemIndex&, const RowInsertion&) override {}
    void onAfterItemsInserted(const ItemIndex& parent, const RowInsertion&) override {
        // The counter drops before the nested change starts, so the notification raised by that
        // change sees the smaller value and the recursion ends.
        if (armed-- > 0) s.remove(parent, 0, 0);
    }
    void onBeforeItemsRemove(const ItemIndex&, const RowRemoval&) override {}
    void onAfterItemsRemoved(const ItemIndex& parent, const RowRemoval&) override {
        // Adds two rows where the insert handler takes away one, so a remove and insert pair
        // leaves the parent one row longer.
        if (armed-- > 0) s.insert(parent, 0, 2);
    }
    void onBeforeItemsSort(std::span<const SafeItemIndex>) override {}
    void onAfterItemsSorted(std::span<const SafeItemIndex>) override {}
    TreeSource& s;
    // Number of nested changes still to be made. At 0 or below the viewer just listens.
    int armed = 0;
};

TEST_F(ListViewSelectTest, SourceChangingInsideItsOwnNotification) {
    build(4, 2, 2);
    attach(true);
    // The first round changes the children of this item, so it is opened to give those children
    // rows that must be kept in step.
    subtree({0})->setExpanded(true, false);
    Meddler meddler(src);
    meddler.setSource(&src);
    // Traced with 2: removing one of two children leaves one, the handler inserts two and makes
    // three, the next handler removes one and leaves two, and the following notification finds the
    // counter at 0.
    meddler.armed = 2;
    src.remove(src.at({0}), 1, 1);
    view->validateList();
    EXPECT_EQ(compareAll(), "");
    // Traced with 3: the insert makes five top-level rows, then the handlers remove one, insert
    // two and remove one, which ends at five.
    meddler.armed = 3;
    src.insert(src.getRootIndex(), 2, 1);
    view->validateList();
    EXPECT_EQ(compareAll(), "");
    // The viewer is a local while the source belongs to the fixture, so it has to be unregistered
    // before it goes out of scope.
    meddler.setSource(nullptr);
}

TEST_F(ListViewSelectTest, SelectAllByShortcut) {
    build(4, 1, 2);
    attach(true);
    WidgetEvent all(EventType::Shortcut);
    all.target = view;
    all.value = int32_t(ZRListView::kSelectAllShortcutId);
    EXPECT_TRUE(view->invokeEvent(all)) << "without multiselect the first item is taken";
    EXPECT_EQ(selectedRows(), std::vector<int>{0});
    EXPECT_FALSE(view->invokeEvent(all)) << "and nothing more once something is selected";
    // Multiselect lets the same shortcut work again although row 0 is already selected. The item
    // is opened beforehand so that its children count as visible.
    view->setMultiSelect(true);
    subtree({0})->setExpanded(true, false);
    EXPECT_TRUE(view->invokeEvent(all));
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(selected({0, 1})) << "visible children are part of everything";
    WidgetEvent other(EventType::Shortcut);
    other.target = view;
    other.value = 1234;
    EXPECT_FALSE(view->invokeEvent(other));
}

TEST_F(ListViewSelectTest, ClicksReachTheCallbackAndTheView) {
    build(3);
    attach();
    std::vector<std::pair<ItemIndex, bool>> calls;
    view->setItemClickCallback([&calls](ZRListView*, ItemIndex index, bool twice) { calls.emplace_back(index, twice); });
    clickRow(subtree({1}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, src.at({1}));
    EXPECT_FALSE(calls[0].second);
    // Passes the click count in directly. A count of 2 both calls the callback with true and sends
    // the view one double click event; 3 still returns true but adds no call.
    EXPECT_TRUE(view->invokeRowClick(src.at({2}), 2));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].second);
    EXPECT_EQ(count(EventType::Click, 2), 1);
    EXPECT_TRUE(view->invokeRowClick(src.at({2}), 3)) << "higher counts find the row but click nothing";
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_FALSE(view->invokeRowClick(ItemIndex::kInvalidIndex, 1));
}

TEST_F(ListViewSelectTest, HoverSelectsWithSelectOnHover) {
    build(4);
    // Row 2 is disabled so that hovering over it later shows what happens when the hovered row
    // cannot be selected.
    src.find(src.at({2}).id)->flags = ItemFlags::Disabled;
    attach();
    view->setHoveredRow(subtree({1})->getRow(), false);
    EXPECT_TRUE(subtree({1})->getRow()->hasState(WidgetState::Hovered));
    EXPECT_TRUE(selectedRows().empty()) << "hovering alone selects nothing";
    view->setSelectOnHover(true);
    // The new hover takes the Hovered state away from row 1 and selects row 3. The event then
    // carries the id that maps to reason 3, not the one a click gives.
    view->setHoveredRow(subtree({3})->getRow(), false);
    EXPECT_FALSE(subtree({1})->getRow()->hasState(WidgetState::Hovered));
    EXPECT_EQ(selectedRows(), std::vector<int>{3});
    const WidgetEvent& last = events.back();
    EXPECT_EQ(last.type, EventType::Changed);
    EXPECT_EQ(uint32_t(last.value), 0x0EAFC439u);
    view->setHoveredRow(subtree({2})->getRow(), false);
    EXPECT_TRUE(selectedRows().empty()) << "a row that cannot be chosen clears the selection";
    view->setHoveredRow(nullptr, false);
    EXPECT_FALSE(focus().isValid());
}

TEST_F(ListViewSelectTest, TurningSelectionOffClearsIt) {
    build(3);
    attach();
    view->setValue(1);
    ASSERT_EQ(selectedRows(), std::vector<int>{1});
    // Clearing the log here makes the count below cover just the one Changed event sent when
    // selection is switched off.
    events.clear();
    view->setSelectable(false);
    EXPECT_TRUE(selectedRows().empty());
    EXPECT_EQ(view->getSelectedID(), 0u);
    EXPECT_EQ(count(EventType::Changed), 1);
    clickRow(subtree({2}));
    EXPECT_TRUE(selectedRows().empty());
    // Switching selection off blocks direct calls as well as clicks.
    EXPECT_FALSE(view->selectIndex(src.at({2}), ItemSelectReason(0), ZRListView::Select::Single));
}

// With item 1 as root, its children can be selected and those of item 0 cannot. Paths still start
// at the source root, so the accepted child is {1, 1}.
TEST_F(ListViewSelectTest, IndexesOutsideTheRootAreRefused) {
    build(3, 3, 2);
    attach(true);
    view->setRootIndexOverride(src.at({1}), false);
    settle();
    EXPECT_FALSE(view->selectIndex(src.at({0, 0}), ItemSelectReason(0), ZRListView::Select::Single));
    EXPECT_TRUE(view->selectIndex(src.at({1, 1}), ItemSelectReason(0), ZRListView::Select::Single));
    EXPECT_EQ(focus(), src.at({1, 1}));
}

// The Focused state needs two things at once: the row holds the list's focus and the view holds
// the key focus. Losing either one removes it.
TEST_F(ListViewSelectTest, FocusedStateFollowsTheFocusWhileTheViewHasKeyFocus) {
    build(3);
    attach();
    view->setValue(1);
    EXPECT_FALSE(subtree({1})->getRow()->hasState(WidgetState::Focused)) << "the view has no key focus yet";
    ASSERT_TRUE(ZRWidget::setFocusedWidget(view, 0));
    EXPECT_TRUE(subtree({1})->getRow()->hasState(WidgetState::Focused));
    key(Key::Down);
    EXPECT_FALSE(subtree({1})->getRow()->hasState(WidgetState::Focused));
    EXPECT_TRUE(subtree({2})->getRow()->hasState(WidgetState::Focused));
    ZRWidget::setFocusedWidget(nullptr, 0);
    EXPECT_FALSE(subtree({2})->getRow()->hasState(WidgetState::Focused));
}

TEST_F(ListViewSelectTest, DoublePressTogglesExpansionOfATree) {
    build(2, 1, 2);
    attach(true);
    ZRListRow* row = subtree({0})->getRow();
    // Two pixels inside the right edge and at half height, converted to root coordinates because
    // the presses enter through the root widget.
    const qk::Vec2T<int> p = row->convertToRoot(qk::Vec2T<int>{row->getRect().w - 2, row->getRect().h / 2});
    ZRWidget::invokeMouseDown(root, p, MouseButton::Left, 1, 0, false);
    ZRWidget::invokeMouseUp(root, p, MouseButton::Left, 0, false);
    EXPECT_FALSE(subtree({0})->isExpanded()) << "a single click only selects";
    // A double click arrives as a second press with a count of 2, after the first press and
    // release have already selected the row.
    ZRWidget::invokeMouseDown(root, p, MouseButton::Left, 2, 0, false);
    ZRWidget::invokeMouseUp(root, p, MouseButton::Left, 0, false);
    EXPECT_TRUE(subtree({0})->isExpanded());
    EXPECT_EQ(count(EventType::Click, 2), 1);
    // The item is open at this point, so a single click closes it; the click toggles and does not
    // just open.
    view->setSingleClickExpand(true);
    clickRow(subtree({0}));
    EXPECT_FALSE(subtree({0})->isExpanded()) << "with click-expand one click is enough";
}

// Moves the pointer through the root instead of calling setHoveredRow, so finding the row under
// the point is covered too. At most one row may stay marked after each move.
TEST_F(ListViewSelectTest, PointerHoverMarksOneRow) {
    build(3);
    attach();
    ZRListRow* row = subtree({1})->getRow();
    const qk::Vec2T<int> p = row->convertToRoot(qk::Vec2T<int>{row->getRect().w - 2, row->getRect().h / 2});
    ZRWidget::invokeMouseMove(root, p, 0, false);
    EXPECT_TRUE(row->hasState(WidgetState::Hovered));
    EXPECT_EQ(view->getHoveredIndex(), src.at({1}));
    ZRListRow* next = subtree({2})->getRow();
    const qk::Vec2T<int> q = next->convertToRoot(qk::Vec2T<int>{next->getRect().w - 2, next->getRect().h / 2});
    ZRWidget::invokeMouseMove(root, q, 0, false);
    EXPECT_FALSE(row->hasState(WidgetState::Hovered));
    EXPECT_TRUE(next->hasState(WidgetState::Hovered));
    ZRWidget::invokeMouseMove(root, {390, 290}, 0, false);
    EXPECT_FALSE(next->hasState(WidgetState::Hovered)) << "leaving the list clears the hover";
    EXPECT_FALSE(view->getHoveredIndex().isValid());
}

// y counts pixels from the top of the row. Paths may have one or two steps, as the test resolves
// no other length.
struct DropCase {
    const char* name;
    std::vector<int> row;
    int y;
    std::vector<int> expectIndex; // empty: the root
    int position;
};

// For a row 20 pixels high a quarter is 5: offsets 2 and 4 fall in the top quarter, 10 in the
// middle, 16 and 18 in the bottom one. Item 0 is open, so its second child has a row to hover.
TEST_F(ListViewSelectTest, DropPositionsOverRows) {
    build(3, 1, 2);
    attach(true);
    subtree({0})->setExpanded(true, false);
    settle();
    const DropCase cases[] = {
        {"top quarter goes before", {1}, 2, {1}, DragDropInsertIndex::Before},
        {"middle goes into", {1}, 10, {1}, DragDropInsertIndex::Into},
        {"bottom quarter goes before the next", {1}, 18, {2}, DragDropInsertIndex::Before},
        // An unset row spacing counts as none, not as the spacing the rows get.
        {"4 of 20 is still the top quarter", {1}, 4, {1}, DragDropInsertIndex::Before},
        {"16 of 20 is already the bottom quarter", {1}, 16, {2}, DragDropInsertIndex::Before},
        {"bottom of the last row goes into its parent", {0, 1}, 18, {0}, DragDropInsertIndex::Into},
        {"an item with children takes it before its first child", {0}, 10, {0, 0}, DragDropInsertIndex::Before},
        {"bottom of the last top row: into the root", {2}, 18, {}, DragDropInsertIndex::Into},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZRSubtreeLayout* s = view->getSubtreeWidget(c.row.size() == 1 ? src.at({c.row[0]}) : src.at({c.row[0], c.row[1]}), true);
        ASSERT_NE(s, nullptr);
        WidgetEvent e(EventType::DragOver);
        e.target = s->getRow();
        e.targetX = 5;
        e.targetY = c.y;
        const DragDropInsertIndex got = view->getDragDropInsertIndex(e);
        // Starting from the root covers the empty path, which stands for a drop at the end of the
        // top level.
        ItemIndex want = src.getRootIndex();
        if (c.expectIndex.size() == 1) want = src.at({c.expectIndex[0]});
        if (c.expectIndex.size() == 2) want = src.at({c.expectIndex[0], c.expectIndex[1]});
        EXPECT_EQ(got.index, want);
        EXPECT_EQ(got.position, c.position);
    }
}

TEST_F(ListViewSelectTest, DropIndicationShowsAndHides) {
    build(3);
    attach();
    // Into is shown by a state on the row and has no marker. Before uses a marker line instead, so
    // changing the target has to clear the row's state.
    view->setDragDropTarget({src.at({1}), DragDropInsertIndex::Into});
    EXPECT_TRUE(subtree({1})->getRow()->hasState(WidgetState::DropTarget));
    EXPECT_EQ(view->getDropMarker(), nullptr);
    view->setDragDropTarget({src.at({2}), DragDropInsertIndex::Before});
    EXPECT_FALSE(subtree({1})->getRow()->hasState(WidgetState::DropTarget));
    ASSERT_NE(view->getDropMarker(), nullptr);
    const qk::RectT<int> line = view->getDropMarker()->getRect();
    const qk::RectT<int> row = subtree({2})->getRow()->getRectInAncestor(view->getScrollRoot(), false);
    // The line is centred on the row's top edge. With a height of 5 the integer half is 2, so a
    // row at 40 puts the line at 38. The row is measured within the scroll root to match the
    // marker's own rectangle.
    EXPECT_EQ(line.y, row.y - line.h / 2);
    EXPECT_EQ(line.h, 5);
    view->setDragDropTarget({});
    EXPECT_EQ(view->getDropMarker(), nullptr);
    EXPECT_FALSE(view->getDragDropTarget().index.isValid());
}

// Inside the zone the expected speed is the squared distance over twice the zone: 30 pixels out
// gives 900 / 60 = 15. Beyond it, a third of the extra distance is added, so 40 pixels out gives
// 15 + 10 / 3 = 18. The cap is 45 in both directions.
TEST(ListViewScrollSpeed, GrowsWithDistanceAndCaps) {
    struct Case {
        int pos, expected;
    };
    // Zone 30 between 100 and 300.
    const Case cases[] = {{200, 0}, {100, 0}, {90, -100 / 60}, {70, -15}, {310, 100 / 60}, {330, 15},
                          {340, 15 + 10 / 3}, {1000, 45}, {-1000, -45}};
    // Positions before the range give negative speeds. Integer division truncates towards zero, so
    // 10 pixels out gives -1 on one side and 1 on the other.
    for (const Case& c : cases)
        EXPECT_EQ(ZRListView::getSelectionScrollSpeed(c.pos, 100, 300, 30), c.expected) << "at " << c.pos;
}

} // namespace
} // namespace zr::test
