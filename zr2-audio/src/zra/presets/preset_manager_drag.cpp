/*
 * Carries presets and whole banks by mouse between the preset list and the bank tree, and turns a
 * drop into a library edit. onDrag is the way in: a drag start makes startDrag pack the selected
 * rows into a PresetDragData, and later drag events go through dropPlace for a row and position,
 * then Dnd::onDragOver for a verdict. Hovering feeds that verdict to the cursor and the drop mark;
 * a drop asks for it afresh and goes on to dropped when it is accepted. The scope crosses an edit
 * as a bank path and is looked up again afterwards, not kept as an index.
 */
#include "zr/dragdrop/drag_drop.h"
#include "zr/list/zr_list_row.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"
#include "zra/presets/preset_library.h"
#include "zra/presets/preset_manager.h"

#include <algorithm>

namespace zra {

namespace {

// Shared by the hover verdict and the drop itself, so the effect shown and the edit made agree.
// Whatever is not a copy counts as a move.
bool copying(zr::ModifierKeys modifiers) { return zr::DragDrop::modifierKeysToDropEffect(modifiers) == zr::DropCopy; }

} // namespace

// -1 for the all-presets row and anything else that is no bank, -2 for the
// favourites row.
int PresetManager::bankOfRow(const zr::ItemIndex& index) const {
    // Ids mean something only within their own source, so an index from the preset list is turned
    // away before its id is read as a bank's.
    if (!index.isValid() || index.source != &bankSource) return kScopeAll;
    return bankSource.scopeOfId(index.id);
}

// Tree rows with ids below kFirstBankId stand for no bank and stay put. A list row must lie within
// rows and hold a preset: a row whose preset is negative has nothing to carry.
bool PresetManager::Dnd::getDragAllowed(const zr::ItemIndex& index) const {
    if (forBanks) return index.isValid() && index.source == &owner->bankSource && index.id >= BankTreeSource::kFirstBankId;
    const PresetRow* row = owner->listSource.rowOf(index);
    return row != nullptr && size_t(index.row) < owner->rows.size() && row->preset >= 0;
}

// Answers from the state at the time of the call and changes nothing, so onDrag can ask on each
// move. Everything that falls through is refused, which leaves writable banks and, for presets
// from the list, the favourites row.
PresetManager::Dnd::Verdict PresetManager::Dnd::onDragOver(const PresetDragData& data, const zr::ItemIndex& target,
                                                           PresetDropPosition position,
                                                           zr::ModifierKeys modifiers) const {
    const Verdict refused;
    const bool fromList = data.source == &owner->presetList, fromTree = data.source == &owner->bankTree;
    int b = -1;
    if (forBanks) {
        b = owner->bankOfRow(target);
        if (position != PresetDropPosition::Onto) return refused;
        // Has to come before the isBank test below, which the favourites scope, being a negative
        // number, would not pass. The presets stay in their banks and are merely marked, hence a
        // link and neither copy nor move.
        if (b == kScopeFavourites && fromList) return {true, 4};  // zr::DropLink
    } else {
        const PresetRow* row = owner->listSource.rowOf(target);
        if (row == nullptr || size_t(target.row) >= owner->rows.size()) return refused;
        b = row->bank;
    }
    if (!owner->isBank(b) || !owner->library->index.banks[size_t(b)].writable()) return refused;
    if (fromList) return {true, copying(modifiers) ? uint32_t(zr::DropCopy) : uint32_t(zr::DropMove)};
    // A dragged bank is judged by its first item and is copied whatever the modifiers say. Bank 3
    // dropped on bank 5 is accepted as a copy; bank 3 dropped on itself is refused.
    if (fromTree && forBanks && !data.items.empty()) {
        const int c = owner->bankOfRow(data.items.front());
        if (owner->isBank(c) && c != b) return {true, zr::DropCopy};
    }
    return refused;
}

void PresetManager::Dnd::drop(const PresetDragData& data, const zr::ItemIndex& target, PresetDropPosition position,
                              zr::ModifierKeys modifiers) const {
    owner->dropped(data, target, position, modifiers, forBanks);
}

// With anywhere set, copyPlaced finds the places; otherwise insertAt puts the presets at the given
// slot. Both return the presets as placed, and the first of them goes to afterChange, or -1 when
// none was placed.
void PresetManager::dropPresets(const std::vector<int>& presets, int bank, int slot, bool anywhere, bool move) {
    // Taken before the edit, because the bank's index may be another one once the library has
    // changed.
    const std::string path = pathOfScope(library->index, bank);
    std::string err;
    const std::vector<int> placed = anywhere ? library->copyPlaced(presets, nullptr, bank, slot, move, false, err)
                                             : library->insertAt(presets, bank, slot, move, err);
    scope = scopeOfPath(library->index, path);
    scopePath = pathOfScope(library->index, scope);
    // Counts what was placed, not what was dragged: with five dragged and three placed it starts
    // with "3 copied to", and the library's error text follows.
    std::string message = std::to_string(placed.size()) + (move ? " moved to " : " copied to ") + path;
    if (!err.empty()) message += " - " + err;
    afterChange(message, placed.empty() ? -1 : placed.front());
}

void PresetManager::dropped(const PresetDragData& data, const zr::ItemIndex& target, PresetDropPosition position,
                            zr::ModifierKeys modifiers, bool onBankTree) {
    if (library == nullptr) return;
    if (data.source == &bankTree) {
        const int c = data.items.empty() ? -1 : bankOfRow(data.items.front());
        const int t = bankOfRow(target);
        if (!isBank(c) || !isBank(t)) return;
        // A copy of the string, not a reference into the index, since it is read again after
        // copyAllInto has changed the library.
        const std::string path = library->index.banks[size_t(t)].path;
        std::string err;
        library->copyAllInto(c, t, err, false);
        scope = scopeOfPath(library->index, path);
        scopePath = pathOfScope(library->index, scope);
        std::string message = "copied the bank's presets into " + path;
        if (!err.empty()) message += " - " + err;
        afterChange(message, -1);
        return;
    }
    // startDrag sorted the items by row, so the presets are placed in the order the list showed
    // them. Rows that no longer resolve to a preset are passed over.
    std::vector<int> presets;
    for (const zr::ItemIndex& item : data.items)
        if (const PresetRow* row = listSource.rowOf(item); row != nullptr && size_t(item.row) < rows.size() &&
                                                            row->preset >= 0)
            presets.push_back(row->preset);
    int t = -1, s = -1;
    const bool after = position == PresetDropPosition::After;
    if (!onBankTree) {
        const PresetRow* row = listSource.rowOf(target);
        if (row == nullptr || size_t(target.row) >= rows.size()) return;
        t = row->bank;
        // A row in slot 7 gives 7 for a drop before it and 8 for a drop after it. A row without a
        // slot keeps its negative value, which later means no fixed place.
        s = row->slot >= 0 && after ? row->slot + 1 : row->slot;
        // Row numbers match a bank's own order only while the list shows that bank and no search.
        // Then a drop after row 3 gives place 4; in search mode s stays as the row's slot left it.
        const bool slotted = isBank(t) && library->index.banks[size_t(t)].slotted();
        // An unslotted bank listed as itself: the place within its order.
        if (!slotted && !listSource.searchMode && t == scope) s = target.row + (after ? 1 : 0);
    } else {
        const int b = bankOfRow(target);
        if (b == kScopeAll) return;
        // Nothing is copied or moved here: each preset gets its favourite field set, the edit is
        // saved once for all of them, and the list is filtered again because the favourites filter
        // may now let other rows through.
        if (b == kScopeFavourites) {
            for (int n : presets) library->index.setField(n, library->config.favoriteKey, "1");
            const std::string failure = saveMetaEdit();
            refilterKeepSelection();
            updateDetails();
            status(std::to_string(presets.size()) + " marked favourite" + failure);
            return;
        }
        t = b;
    }
    if (t < 0 || presets.empty()) return;
    const bool move = !copying(modifiers);
    // A bank row names no place inside the bank, so drops on the tree let the library choose, as
    // do drops on the list that yielded no slot.
    dropPresets(presets, t, s, onBankTree || s < 0, move);
}

void PresetManager::startDrag(zr::ZRWidget& view, zr::ItemSelectionSource& selection) {
    const Dnd& dnd = &view == &bankTree ? bankDnd : listDnd;
    std::vector<zr::ItemIndex> selected;
    selection.getSelectedIndices(selected);
    // Puts the selection into row order, which dropped relies on when it places the presets.
    std::sort(selected.begin(), selected.end(),
              [](const zr::ItemIndex& a, const zr::ItemIndex& b) { return a.row < b.row; });
    auto* data = new PresetDragData;
    data->source = &view;
    for (const zr::ItemIndex& item : selected)
        if (dnd.getDragAllowed(item)) data->items.push_back(item);
    // The data is deleted here when no selected row may be dragged; otherwise it is handed to
    // startDragDrop and not touched again in this method.
    if (data->items.empty()) {
        delete data;
        return;
    }
    zr::DragDrop::startDragDrop(&view, data, nullptr, {0, 0});
}

namespace {

// Where on a row a drag event's pointer is: the bank tree takes the middle
// half of a row as onto it, the list only knows the halves above and below.
PresetDropPosition dropPosition(const zr::ZRListRow& row, const zr::WidgetEvent& event, bool tree) {
    // The event's target may be a child of the row, so both rectangles are taken in the same outer
    // coordinates. With the target at 210, the row at 200 and targetY 5, the pointer is 15 below
    // the row's top.
    const qk::RectT<int> rr = row.getRectInAncestor(nullptr, false);
    const qk::RectT<int> tr = event.target->getRectInAncestor(nullptr, false);
    const int y = event.targetY + tr.y - rr.y, h = std::max(1, row.getRect().h);
    // For a row 24 high the tree reads 0 to 5 as before, 6 to 18 as onto and the rest as after,
    // while the list splits at 12. The height is at least 1.
    if (tree) return y < h / 4 ? PresetDropPosition::Before : y > 3 * h / 4 ? PresetDropPosition::After
                                                                            : PresetDropPosition::Onto;
    return y < h / 2 ? PresetDropPosition::Before : PresetDropPosition::After;
}

} // namespace

// The row under a drag event in the tree or the list.
std::pair<zr::ItemIndex, PresetDropPosition> PresetManager::dropPlace(const zr::WidgetEvent& event, bool tree) {
    // Returned when the pointer is over no row. In the tree such an index resolves to the
    // all-presets scope, which onDragOver refuses.
    const zr::ItemIndex none = zr::ItemIndex::kInvalidIndex;
    if (tree) {
        const zr::ZRListRow* row = bankTree.getItemRowAncestor(event.target);
        if (row == nullptr) return {none, PresetDropPosition::Onto};
        return {bankTree.getIndex(row), dropPosition(*row, event, true)};
    }
    const zr::ItemIndex index = presetList.findItemIndex(event.target);
    const zr::ZRListRow* row = index.isValid() ? presetList.getRowWidget(index) : nullptr;
    if (row == nullptr) return {none, PresetDropPosition::Onto};
    return {index, dropPosition(*row, event, false)};
}

void PresetManager::markDropTarget(bool tree, const zr::DragDropInsertIndex& target) {
    if (tree) bankTree.setDragDropTarget(target);
    else presetList.setDragDropTarget(target);
}

// True means the event is used up; false lets onEvent try its other handlers.
bool PresetManager::onDrag(const zr::WidgetEvent& event) {
    if (event.type == zr::EventType::Custom && uint32_t(event.value) == zr::ZRListView::kDragStartEventId) {
        if (event.target == &presetList) startDrag(presetList, presetList.getSelection());
        else if (event.target == &bankTree) startDrag(bankTree, bankTree.getSelection());
        else return false;
        return true;
    }
    if (!zr::isDragEventType(event.type)) return false;
    const bool tree = inside(event.target, &bankTree);
    if (!tree && !inside(event.target, &presetList)) return false;
    zr::DragDrop* drag = zr::DragDrop::fromEvent(event);
    // A drag carrying any other kind of object gives null here and is left alone.
    const auto* data = drag != nullptr ? zr::typedCast<PresetDragData>(drag->getDragObject()) : nullptr;
    if (data == nullptr || library == nullptr) return false;
    // Handled before a row is looked up, since leaving needs no target, only the mark taken away.
    if (event.type == zr::EventType::DragLeave) {
        markDropTarget(tree, {});
        return true;
    }
    const auto [target, position] = dropPlace(event, tree);
    // Read anew at each event, so a modifier pressed or released during the drag counts from the
    // next event on.
    const zr::ModifierKeys modifiers = zr::ZRSystem::getIO().lastModifiers;
    const Dnd& dnd = tree ? bankDnd : listDnd;
    const Dnd::Verdict verdict = dnd.onDragOver(*data, target, position, modifiers);
    // The mark goes whether or not the drop is accepted, and the event is used up either way.
    if (event.type == zr::EventType::DragDrop) {
        markDropTarget(tree, {});
        if (verdict.accepted) dnd.drop(*data, target, position, modifiers);
        return true;
    }
    drag->setAcceptedDropEffect(verdict.accepted ? verdict.effect : uint32_t(zr::DropNone));
    if (!verdict.accepted) {
        markDropTarget(tree, {});
    } else if (position == PresetDropPosition::Onto) {
        markDropTarget(tree, {target, zr::DragDropInsertIndex::Into});
    } else {
        // The list marks gaps as lying before a row, so a drop after row 4 is shown as before row
        // 5.
        const zr::ItemIndex next = position == PresetDropPosition::After ? target.source->getIndexNext(target) : target;
        markDropTarget(tree, {next.isValid() ? next : target, zr::DragDropInsertIndex::Before});
    }
    return true;
}

} // namespace zra
