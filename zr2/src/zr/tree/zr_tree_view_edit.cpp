/*
 * Lets the user edit one cell of a tree row in place, with an editor widget laid over the cell as
 * a child of the scroll root. beginEdit brings the row into view, places the editor and fills the
 * shared edit record. Events from the editor do not act at once: handleEditorEvent stores a
 * pending action and asks for a layout, and runEditorAction later carries it out or, with nothing
 * pending, keeps the editor on its cell. Closing goes through endEdit, which clears the record
 * before it writes the value.
 */
#include "zr/animation/widget_scrolling.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_event.h"

namespace zr {

namespace {

// The id of the Escape shortcut of the widget system.
const ZRID kCloseId = makeZRID("close");
// Sync types of editors (the value kind they report): containers report
// none, text fields a string; anything else picks its value in one step.
constexpr ZRValue::Type kContainerSync = ZRValue::Null;
constexpr ZRValue::Type kTextSync = ZRValue::String;
constexpr FocusReason kProgramFocus = 2;

bool isInside(const ZRWidget* outer, const ZRWidget* w) {
    return outer != nullptr && w != nullptr && (w == outer || outer->isAncestorOf(w));
}

} // namespace

bool TreeEditorHandle::onWidgetInvokeEvent(ZRWidget*, const WidgetEvent& event) {
    return view.handleEditorEvent(event);
}

// ---- Opening --------------------------------------------------------------------------

ZRWidget* ZRTreeView::getCellWidget(ZRVirtualTreeRow* row, int column) const {
    if (row == nullptr) return nullptr;
    ZRVirtualTreeInnerRow& inner = row->getInnerRow();
    // The expander is a child of the inner row too, so it is passed over even when its column
    // index matches.
    for (ZRWidget* c = inner.getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (c != &row->getExpander() && inner.getChildColumnIdx(c) == column) return c;
    return nullptr;
}

qk::RectT<int> ZRTreeView::computeInlineEditorRect(ZRVirtualTreeRow* row, int, ZRWidget* cell) {
    // Without a cell widget the editor covers the whole inner row. The rectangle is in the
    // coordinates of scrollRoot, which is also the editor's parent, so it can go straight to
    // setOuterRect.
    const ZRWidget* shown = cell != nullptr ? cell : &row->getInnerRow();
    return shown->getRectInAncestor(scrollRoot, false);
}

bool ZRTreeView::beginEdit(const ItemIndex& index, int column) {
    if (!editingEnabled || getSource() == nullptr || !index.isValid() || column < 0) return false;
    // An edit still open is committed first, even if the new one then fails to start. Validating
    // and scrolling come before the row lookup because a row out of view may have no widget, and
    // without one the edit is refused.
    if (edit.isOpen()) endEdit(true, true);
    validateList();
    scrollToIndex(index, getFocusScrollPaddingPx());
    ZRVirtualTreeRow* row = getRowWidget(index);
    if (row == nullptr || !row->getItemIndex().isValid()) return false;
    ZRWidget* editor = buildEditorWidget(index, column);
    if (editor == nullptr) return false;
    // The record is filled only once an editor exists, so a refused cell leaves no half-open edit
    // behind.
    edit.index = index;
    edit.column = column;
    edit.ending = false;
    edit.pending = TreeEditAction::None;
    edit.editorHadFocus = false;
    edit.editor = editor;
    editor->addCSSClass(makeZRID("inline-editor"));
    scrollRoot->addChildRelative(editor, WidgetZRel::Before, nullptr);
    editor->setOuterRect(computeInlineEditorRect(row, column, getCellWidget(row, column)));
    setFocusedWidget(editor, kProgramFocus);
    return true;
}

// The cell a double click landed in; parents in a tree open instead.
bool ZRTreeView::editCellAt(ZRVirtualTreeRow* row, ZRWidget* target) {
    const ItemIndex index = row->getItemIndex();
    if (isTree && index.source->getHasChildren(index)) return false;
    ZRVirtualTreeInnerRow& inner = row->getInnerRow();
    // Climbs from the clicked widget to the direct child of the inner row that holds it. A target
    // outside the inner row ends at null and is refused.
    ZRWidget* cell = target;
    while (cell != nullptr && cell->getParent() != &inner) cell = cell->getParent();
    if (cell == nullptr || cell == &row->getExpander()) return false;
    const int column = inner.getChildColumnIdx(cell);
    return column >= 0 && beginEdit(index, column);
}

bool ZRTreeView::beginEditFirstEditableColumn(const ItemIndex& index) {
    ItemSource* source = getSource();
    if (source == nullptr) return false;
    const int columns = source->getNumColumns();
    for (int column = 0; column < columns; ++column) {
        ColumnParameters params;
        source->getColumnParams(column, params);
        // beginEdit itself does not test for hidden or read-only columns. A column that gets no
        // editor is passed over as well and the next one tried.
        if (params.getHidden() || params.getReadOnly()) continue;
        if (beginEdit(index, column)) return true;
    }
    return false;
}

// ---- Closing --------------------------------------------------------------------------

void ZRTreeView::endEdit(bool commit, bool refocus) {
    if (!edit.isOpen() || edit.ending) return;
    // Turns away a nested call, such as one set off by the commit or by taking the editor out of
    // the tree.
    edit.ending = true;
    WidgetSafePtr editor(edit.editor.get());
    // Index and column are copied and the record cleared before the commit, so code that the
    // commit runs finds no editor in the record. The safe pointer is read again after steps that
    // may destroy the widget.
    const ItemIndex index = edit.index.get();
    const int column = edit.column;
    edit.column = -1;
    edit.pending = TreeEditAction::None;
    edit.index.reset();
    edit.editorHadFocus = false;
    edit.editor = nullptr;
    if (commit && index.isValid() && getSource() != nullptr) commitEditorValue(index, column, editor.get());
    if (ZRWidget* w = editor.get()) {
        if (ZRWidget* parent = w->getParent()) parent->removeChild(w);
        if (editor.get() != nullptr) w->die();
    }
    edit.ending = false;
    if (refocus && getFocusedWidget() != this) setFocusedWidget(this, kProgramFocus);
    deleteScroller(this);
    if (index.isValid()) scrollToIndex(index, getFocusScrollPaddingPx());
    onEditEnded(index, column, commit);
}

void ZRTreeView::onEditEnded(const ItemIndex&, int, bool) {}

// ---- While editing ----------------------------------------------------------------------

bool ZRTreeView::handleEditorEvent(const WidgetEvent& event) {
    TreeEditAction action = TreeEditAction::None;
    if (event.type == EventType::Shortcut) {
        if (uint32_t(event.value) == uint32_t(kCloseId)) action = TreeEditAction::CancelAndEnd;
    } else if (event.type == EventType::KeyDown && event.key == Key::Enter) {
        action = TreeEditAction::CommitAndEnd;
    } else if (event.type == EventType::Changed && !event.inProgress && edit.editor.get() != nullptr) {
        const ZRValue::Type sync = edit.editor->getSyncType();
        // Typing into a field never ends the edit.
        if (sync == kContainerSync) action = TreeEditAction::CommitAndKeep;
        else if (sync != kTextSync) action = TreeEditAction::CommitAndEnd;
    }
    if (action == TreeEditAction::None || !edit.isOpen()) return false;
    // The action is stored, not run, so the editor is not destroyed while its own event is still
    // being handled. A later event before the layout replaces it: Enter followed by Escape
    // cancels.
    edit.pending = action;
    invalidateLayout(1);
    return true;
}

bool ZRTreeView::routeEditorEvent(const WidgetEvent& event) {
    ZRWidget* editor = edit.editor.get();
    if (editor == nullptr || !isInside(editor, event.target)) {
        // A press elsewhere commits; the press then goes on, so the row it
        // lands on is selected as usual.
        if (event.type == EventType::MouseDown) endEdit(true, true);
        return false;
    }
    return handleEditorEvent(event);
}

void ZRTreeView::runEditorAction() {
    const TreeEditAction action = edit.pending;
    if (action == TreeEditAction::None) {
        if (edit.isOpen()) repositionEditor();
        return;
    }
    edit.pending = TreeEditAction::None;
    if (action != TreeEditAction::CommitAndKeep) {
        // CommitAndEnd becomes endEdit(true, true), CancelAndEnd endEdit(false, true) and
        // CancelInPlace endEdit(false, false), which does not take the focus back.
        endEdit(action == TreeEditAction::CommitAndEnd, action != TreeEditAction::CancelInPlace);
        return;
    }
    if (edit.isOpen() && edit.editor.get() != nullptr && edit.index.isValid() && getSource() != nullptr)
        commitEditorValue(edit.index.get(), edit.column, edit.editor.get());
}

void ZRTreeView::repositionEditor() {
    ZRWidget* editor = edit.editor.get();
    ZRVirtualTreeRow* row = edit.index.isValid() ? getRowWidget(edit.index.get()) : nullptr;
    if (editor == nullptr || row == nullptr) {
        // With its item gone or its row without a widget, the edit is cancelled and the typed
        // value dropped.
        endEdit(false, true);
        return;
    }
    if (ZRWidget* cell = getCellWidget(row, edit.column))
        editor->setOuterRect(computeInlineEditorRect(row, edit.column, cell));
    if (editor->getSyncType() == kContainerSync) return;
    // Losing the focus commits, but only once the editor has held it, so an edit whose focus has
    // not arrived yet stays open. The focus is not pulled back, since it has already gone
    // elsewhere.
    if (isInside(editor, getFocusedWidget())) edit.editorHadFocus = true;
    else if (edit.editorHadFocus) endEdit(true, false);
}

} // namespace zr
