/*
 * Checks in-place cell editing in the tree view: what opens an editor, which events end it, and
 * whether its value reaches the source. A builder supplies the cells and may supply the editor; it
 * counts commits and passes them on, so the source's cell text shows what was really written. The
 * fixture binds a filled source to the view and wraps presses and keys so that a frame runs after
 * each. That frame matters, because an edit ended by an event of its editor closes at the next
 * frame and not inside the event. Tests then read the view's edit state, its list of ended edits
 * and the source text.
 */
#include "tree_fixture.h"
#include "zr/text/zr_edit_field.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zr::test {
namespace {

using namespace modifier;

// Editors that report the value kinds the view tells apart.
class BoxEditor : public ZRWidget {}; // a container: no value of its own
// Reports an integer value, and in the events table a finished change commits and closes it.
// BoxEditor keeps the inherited type, and the same change commits but leaves it open.
class PickEditor : public ZRWidget {
public:
    ZRValue::Type getSyncType() const override { return ZRValue::Int; }
};

// Two columns of cells; editors come from `makeEditor` or, when it gives
// none, from the source. Commits are counted and left to the source.
class EditCells : public FixedCellBuilder {
public:
    // A null result for columns past 1 leaves just two columns of cells. A cell offered for reuse
    // is handed back untouched, so a changed rowHeight reaches newly created cells only.
    ZRWidget* createItemWidget(ItemSource*, const ItemIndex&, int column, ZRWidget* reuse, ItemSourceViewer*,
                               int& span) override {
        span = 1;
        if (column > 1) return nullptr;
        return reuse != nullptr ? reuse : new FixedCell(rowHeight);
    }
    ZRWidget* createEditorWidget(ItemSource*, const ItemIndex&, int column, ItemSourceViewer*) override {
        // An unset makeEditor gives null as well, so tests that never assign it edit with the
        // source's own editor.
        return makeEditor ? makeEditor(column) : nullptr;
    }
    bool commitEditorValue(ItemSource*, const ItemIndex&, int, ZRWidget*) override {
        ++commits;
        // False leaves the writing to the source. The counter therefore goes up even though this
        // builder stores nothing, and the text still lands in the source's cell.
        return false;
    }
    std::function<ZRWidget*(int)> makeEditor;
    // Runs on across edits; a test that compares it sets it to 0 before each case.
    int commits = 0;
};

// Rows 0..5 leaves, row 6 a parent of two, then leaves up to row 79; the
// source edits column 1.
class TreeEdit : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        fill(6);
        TreeSource::Node* parent = source.add(&source.root, 6, "parent");
        source.add(parent, 60, "c0");
        source.add(parent, 61, "c1");
        // The added 100 gives these rows the numbers 107 to 179. Without it rows 60 and 61 would
        // repeat the numbers of the parent's two children.
        for (int r = 7; r < 80; ++r) source.add(&source.root, 100 + r, "more");
        // A known text in column 1 lets a test tell a dropped edit, which still reads "old", from
        // a committed one.
        for (int r = 0; r < 6; ++r) source.find(idOf({r}))->cell1.setString(qk::ImmutableString("old"));
        source.capabilities = ItemSource::Editing;
        source.columnFlags[0] = ColumnParameters::ReadOnly;
        view->setEditingEnabled(true);
        view->setSource(&source, ItemIndex::kInvalidIndex, &edits);
        frames();
        // Keys are sent to the root, so the view needs the focus for F2 to reach it.
        ZRWidget::setFocusedWidget(view, FocusReason(0));
    }
    void TearDown() override {
        ZRWidget::setFocusedWidget(nullptr, FocusReason(0));
        TreeViewFixture::TearDown();
    }
    ZRVirtualTreeRow* rowOf(int r) { return view->getRowWidget(source.at({r})); }
    ZRWidget* cellOf(int r, int column) { return view->getCellWidget(rowOf(r), column); }
    void pressOn(ZRWidget* w, int count = 1, ModifierKeys modifiers = 0) {
        // Aims at the middle of the widget, converted to root coordinates because the mouse calls
        // take positions in the root.
        const qk::Vec2T<int> p = w->convertToRoot(qk::Vec2T<int>{w->getRect().w / 2, w->getRect().h / 2});
        ZRWidget::invokeMouseDown(root, p, w, MouseButton::Left, count, modifiers, false);
        ZRWidget::invokeMouseUp(root, p, MouseButton::Left, modifiers, false);
        frames(1);
    }
    // Returns whether the press was handled; the result of the release is ignored. The frame run
    // before returning lets an edit ended by the key finish closing, so callers can check the
    // state at once.
    bool key(Key k, ModifierKeys modifiers = 0) {
        const bool handled = ZRWidget::invokeKey(root, k, false, modifiers, true, 0, 0, k);
        ZRWidget::invokeKey(root, k, false, modifiers, false, 0, 0, k);
        frames(1);
        return handled;
    }
    std::string cell1(int r) { return std::string(source.find(idOf({r}))->cell1.getAsString().view()); }
    static WidgetEvent shortcut(const char* name) {
        WidgetEvent e(EventType::Shortcut);
        e.value = int32_t(makeZRID(name));
        return e;
    }

    // The view gets this by address in SetUp. As a fixture member it lives until after TearDown.
    EditCells edits;
};

// Editor kind x event -> whether the edit stays open and what it commits.
TEST_F(TreeEdit, EditorEventsTable) {
    enum Kind { Text, Pick, Box };
    // One event sent to one kind of editor, with the outcome expected a frame later.
    struct Case {
        Kind kind;
        EventType type;
        Key key;
        const char* shortcut;
        bool inProgress;
        bool open;
        int commits;
        bool committed; // of the end, when it ended
    };
    const EventType KD = EventType::KeyDown, SC = EventType::Shortcut, CH = EventType::Changed;
    const std::vector<Case> cases = {
        {Text, KD, Key::Enter, nullptr, false, false, 1, true},
        {Text, SC, Key::None, "close", false, false, 0, false},
        {Text, SC, Key::None, "copy", false, true, 0, false},
        {Text, CH, Key::None, nullptr, false, true, 0, false},
        {Pick, CH, Key::None, nullptr, false, false, 1, true},
        {Pick, CH, Key::None, nullptr, true, true, 0, false},
        {Pick, SC, Key::None, "close", false, false, 0, false},
        {Box, CH, Key::None, nullptr, false, true, 1, false},
        {Box, CH, Key::None, nullptr, true, true, 0, false},
        {Box, KD, Key::Enter, nullptr, false, false, 1, true},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        edits.commits = 0;
        view->ended.clear();
        // The lambda refers to the current case, so it is replaced in every round before beginEdit
        // can call it.
        edits.makeEditor = [&](int) -> ZRWidget* {
            if (c.kind == Text) return new ZREditField();
            if (c.kind == Pick) return new PickEditor();
            return new BoxEditor();
        };
        ASSERT_TRUE(view->beginEdit(source.at({1}), 1)) << "case " << k;
        frames(1);
        // Reads null once the widget is deleted, which lets the checks below see whether the
        // editor is gone without touching a dead pointer.
        WidgetSafePtr editor(view->getEditor());
        WidgetEvent e = c.shortcut != nullptr ? shortcut(c.shortcut) : WidgetEvent(c.type);
        e.key = c.key;
        e.inProgress = c.inProgress;
        editor->invokeEvent(e);
        // Nothing ends inside the editor's own event.
        EXPECT_NE(editor.get(), nullptr) << "case " << k;
        EXPECT_TRUE(view->isEditing()) << "case " << k;
        frames(1);
        EXPECT_EQ(view->isEditing(), c.open) << "case " << k;
        EXPECT_EQ(editor.get() != nullptr, c.open) << "case " << k;
        // Closes an edit the event left open, without committing, so every case finishes with
        // exactly one ended entry. For the box's finished change the count is 1 from the event and
        // stays 1 here.
        if (c.open) view->endEdit(false, true);
        EXPECT_EQ(edits.commits, c.commits) << "case " << k;
        ASSERT_EQ(view->ended.size(), 1u) << "case " << k;
        // Compared only when the event itself ended the edit; otherwise the entry comes from the
        // call above and says nothing about the event.
        if (!c.open) { EXPECT_EQ(view->ended[0].committed, c.committed) << "case " << k; }
        EXPECT_EQ(view->getFocusedWidget(), view) << "case " << k;
    }
}

// How an edit is asked for x the view's settings -> whether it opens, on
// which column.
TEST_F(TreeEdit, StartingTable) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::function<bool()> start;
        bool result;
        int column;
    };
    const std::vector<Case> cases = {
        {"F2 with editing off", [&] { view->setEditingEnabled(false); }, [&] { return key(Key::F2); }, false, -1},
        {"F2 skips the read-only column", [] {}, [&] { return key(Key::F2); }, true, 1},
        {"F2 with every column read-only", [&] { source.columnFlags[1] = ColumnParameters::ReadOnly; },
         [&] { return key(Key::F2); }, false, -1},
        {"F2 skips a hidden column", [&] {
             // The assignment replaces the read-only flag set for each case, so being hidden is
             // the only reason left to skip column 0.
             source.columnFlags[0] = ColumnParameters::Hidden;
         },
         [&] { return key(Key::F2); }, true, 1},
        {"a source without editing", [&] { source.capabilities = 0; },
         [&] { return view->beginEdit(source.at({2}), 1); }, false, -1},
        {"a disabled item", [&] { source.find(idOf({2}))->flags = ItemFlags::Disabled; },
         [&] { return view->beginEdit(source.at({2}), 1); }, false, -1},
        {"no column", [] {}, [&] { return view->beginEdit(source.at({2}), -1); }, false, -1},
        {"an invalid index", [] {}, [&] { return view->beginEdit(ItemIndex::kInvalidIndex, 1); }, false, -1},
    };
    for (const Case& c : cases) {
        // Each case starts from the same settings, since a setup may have switched off editing, a
        // column or the item in the round before.
        source.capabilities = ItemSource::Editing;
        source.columnFlags[0] = ColumnParameters::ReadOnly;
        source.columnFlags[1] = 0;
        source.find(idOf({2}))->flags = 0;
        view->setEditingEnabled(true);
        // F2 names no row, so the selection decides that row 2 is the one edited.
        view->selectIndex(source.at({2}), ItemSelectReason::Key);
        frames(1);
        c.setup();
        EXPECT_EQ(c.start(), c.result) << c.what;
        EXPECT_EQ(view->getEditColumn(), c.column) << c.what;
        EXPECT_EQ(view->getEditor() != nullptr, c.result) << c.what;
        if (c.result) { EXPECT_EQ(view->getEditIndex(), source.at({2})) << c.what; }
        view->endEdit(false, true);
        frames(1);
    }
}

TEST_F(TreeEdit, TheEditorLiesOverItsCellAndFollowsIt) {
    ASSERT_TRUE(view->beginEdit(source.at({3}), 1));
    ZRWidget* editor = view->getEditor();
    EXPECT_EQ(editor->getParent(), view->getScrollRoot());
    EXPECT_TRUE(editor->getCSSNode().hasClass(makeZRID("inline-editor")));
    EXPECT_EQ(ZRWidget::getFocusedWidget(), editor);
    frames(1);
    // Looks the cell up on each call, because purging the row cache may leave a different widget
    // in its place.
    auto cellRect = [&] { return cellOf(3, 1)->getRectInAncestor(view->getScrollRoot(), false); };
    EXPECT_EQ(editor->getOuterRect(), cellRect());
    // Making the rows above taller moves the cell; the editor comes along.
    edits.rowHeight = 30;
    // Cells take their height when created, so the cached rows must go before 30 has an effect.
    view->purgeRowCache();
    frames(2);
    ASSERT_TRUE(view->isEditing());
    EXPECT_EQ(editor->getOuterRect(), cellRect());
    // Row 3 has three rows above it: 3 * 30 puts its top at 90, less whatever is scrolled off.
    EXPECT_EQ(editor->getOuterRect().y, 3 * 30 - int(view->getScrollPosition()));
}

TEST_F(TreeEdit, TypedTextIsWrittenBackOnlyWhenCommitted) {
    ASSERT_TRUE(view->beginEdit(source.at({1}), 1));
    view->getEditor()->setText(qk::ImmutableString("typed"));
    key(Key::Enter);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(cell1(1), "typed");

    ASSERT_TRUE(view->beginEdit(source.at({2}), 1));
    view->getEditor()->setText(qk::ImmutableString("dropped"));
    WidgetEvent close = shortcut("close");
    view->getEditor()->invokeEvent(close);
    frames(1);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(cell1(2), "old");
    // The list was not cleared in between, so entry 0 is the edit ended by Enter and entry 1 the
    // one ended by the close shortcut.
    ASSERT_EQ(view->ended.size(), 2u);
    EXPECT_TRUE(view->ended[0].committed);
    EXPECT_FALSE(view->ended[1].committed);
    EXPECT_EQ(view->ended[1].column, 1);
}

TEST_F(TreeEdit, DoubleClickEditsTheCellItLandsOn) {
    struct Case {
        const char* what;
        int row, column;
        ModifierKeys modifiers;
        bool onDoubleClick;
        int editedColumn;
    };
    const std::vector<Case> cases = {
        {"the second cell", 4, 1, 0, true, 1},
        {"a read-only cell", 4, 0, 0, true, -1},
        {"with shift", 4, 1, kShift, true, -1},
        {"with double-click editing off", 4, 1, 0, false, -1},
        {"a parent opens instead", 6, 1, 0, true, -1},
    };
    for (const Case& c : cases) {
        view->setEditOnDoubleClick(c.onDoubleClick);
        ZRWidget* cell = cellOf(c.row, c.column);
        ASSERT_NE(cell, nullptr) << c.what;
        pressOn(cell, 1, c.modifiers);
        // A double click arrives as a single press followed by one with a count of 2, so the row
        // has already been pressed once when editing is decided.
        pressOn(cell, 2, c.modifiers);
        EXPECT_EQ(view->getEditColumn(), c.editedColumn) << c.what;
        if (c.editedColumn >= 0) { EXPECT_EQ(view->getEditIndex(), source.at({c.row})) << c.what; }
        view->endEdit(false, true);
        frames(1);
    }
    // Only the last case touches row 6, so finding it open shows that its double click expanded it
    // instead of editing.
    EXPECT_TRUE(view->isIndexExpanded(source.at({6})));
}

TEST_F(TreeEdit, APressOnAnotherRowCommitsThenSelectsIt) {
    ASSERT_TRUE(view->beginEdit(source.at({1}), 1));
    frames(1);
    view->getEditor()->setText(qk::ImmutableString("kept"));
    // Column 0 is read-only, so this press can only select the row and cannot start another edit.
    pressOn(cellOf(4, 0));
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(cell1(1), "kept");
    EXPECT_EQ(view->getSelectedIndex(), source.at({4}));
    EXPECT_EQ(ZRWidget::getFocusedWidget(), view);
}

TEST_F(TreeEdit, LosingTheFocusCommitsAndLeavesTheFocusWhereItWent) {
    auto* other = new ZRWidget();
    other->setIsFocusable(true);
    root->addChildRelative(other, WidgetZRel::Before, nullptr);
    ASSERT_TRUE(view->beginEdit(source.at({1}), 1));
    frames(1);
    view->getEditor()->setText(qk::ImmutableString("left"));
    ZRWidget::setFocusedWidget(other, FocusReason(0));
    frames(1);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(cell1(1), "left");
    // Unlike a commit by Enter or by a press on another row, this one must not pull the focus back
    // to the view.
    EXPECT_EQ(ZRWidget::getFocusedWidget(), other);
    root->removeChild(other);
    delete other;
}

// Ways the edited row or the editor goes away -> the edit is cancelled,
// ended once, and takes the focus back only where it should.
TEST_F(TreeEdit, WhenTheRowOrTheEditorGoesTheEditIsCancelled) {
    struct Case {
        const char* what;
        std::function<void()> act;
        bool viewRefocused;
    };
    // The removal goes last: it changes the rows.
    const std::vector<Case> cases = {
        {"the list is invalidated", [&] { view->invalidateList(); }, false},
        {"the editor is deleted", [&] { delete view->getEditor(); }, true},
        {"the row scrolls out of the built rows", [&] { view->setScrollPosition(60 * 20); }, true},
        {"the item is removed", [&] { source.remove(source.getRootIndex(), 1, 1); }, false},
    };
    for (const Case& c : cases) {
        // The scrolling case leaves row 1 outside the built rows; going back to the top builds it
        // again for the next edit.
        view->setScrollPosition(0);
        frames(2);
        edits.commits = 0;
        view->ended.clear();
        ASSERT_TRUE(view->beginEdit(source.at({1}), 1)) << c.what;
        frames(1);
        view->getEditor()->setText(qk::ImmutableString("lost"));
        // With the focus on no widget, finding it on the view afterwards proves that the view took
        // it. No frame runs before the action, so the action still meets an open edit.
        ZRWidget::setFocusedWidget(nullptr, FocusReason(0));
        c.act();
        frames(2);
        EXPECT_FALSE(view->isEditing()) << c.what;
        EXPECT_EQ(edits.commits, 0) << c.what;
        ASSERT_EQ(view->ended.size(), 1u) << c.what;
        EXPECT_FALSE(view->ended[0].committed) << c.what;
        EXPECT_EQ(ZRWidget::getFocusedWidget() == view, c.viewRefocused) << c.what;
    }
}

TEST_F(TreeEdit, ASecondEditCommitsTheFirst) {
    ASSERT_TRUE(view->beginEdit(source.at({1}), 1));
    view->getEditor()->setText(qk::ImmutableString("first"));
    ASSERT_TRUE(view->beginEdit(source.at({2}), 1));
    // No frame has run since the second beginEdit, so the first edit is committed within that
    // call.
    EXPECT_EQ(cell1(1), "first");
    EXPECT_EQ(view->getEditIndex(), source.at({2}));
    ASSERT_EQ(view->ended.size(), 1u);
    EXPECT_TRUE(view->ended[0].committed);
    // The view going away ends the open edit without writing it.
    view->getEditor()->setText(qk::ImmutableString("second"));
    root->removeChild(view);
    delete view;
    view = nullptr;
    EXPECT_EQ(cell1(2), "old");
    // The fixture's view member points at a live widget under the root again before teardown runs.
    view = new TreeView();
    root->addChildRelative(view, WidgetZRel::Before, nullptr);
}

} // namespace
} // namespace zr::test
