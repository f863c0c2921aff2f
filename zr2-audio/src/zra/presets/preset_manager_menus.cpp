/*
 * Builds the context menus of the preset list and the bank tree, carries out the picked commands
 * and runs the inline rename field. listMenu and bankMenu fill shared item sources and open them
 * through showMenu; a pick comes back through onEvent, which takes kFirstCommandId off the id and
 * calls menuPick. Because the sources are reused, releaseMenu has to run before their items are
 * deleted. A rename goes from beginInlineEdit to openInlineField, whose commit hands the typed
 * text to the onRename callback of the bank or list source.
 */
#include "zr/list/zr_list_row.h"
#include "zr/widget/widget_event.h"
#include "zra/presets/preset_library.h"
#include "zra/presets/preset_manager.h"
#include "zra/widgets/strip_menu.h"

#include <algorithm>

namespace zra {

namespace {

// The list row or tree row an event lies on, or the invalid index.
zr::ItemIndex rowUnder(zr::ZRListView& view, const zr::WidgetEvent& event) {
    // An index carried by the event itself wins; the row around the target is the fallback.
    if (event.getItemIndex().isValid()) return event.getItemIndex();
    const zr::ZRListRow* row = view.getItemRowAncestor(event.target);
    return row != nullptr ? view.getIndex(row) : zr::ItemIndex::kInvalidIndex;
}

zr::ItemIndex rowUnder(zr::ZRListViewVirtual& view, const zr::WidgetEvent& event) {
    if (event.getItemIndex().isValid()) return event.getItemIndex();
    return view.findItemIndex(event.target);
}

// The event's point in another widget's coordinates.
qk::Vec2T<int> pointIn(const zr::ZRWidget& widget, const zr::WidgetEvent& event) {
    if (event.target == nullptr) return {0, 0};
    return widget.convertFromRoot(event.target->convertToRoot(qk::Vec2T<int>{event.targetX, event.targetY}));
}

} // namespace

// n is a case number of menuPick, or kTagCommand plus a tag's index. The made item is returned so
// that the caller can add flags, as listMenu does for the tag checks.
zr::MenuItem* PresetManager::item(zr::MenuItemSource& source, const char* text, int n, bool enabled) {
    auto* made = new zr::MenuItem(qk::ImmutableString(text != nullptr ? text : ""),
                                  zr::ZRID(uint32_t(kFirstCommandId + n)), 0u);
    made->setIsDisabled(!enabled);
    source.addMenuItem(made, true);
    return made;
}

// Detaches the last menu and its open submenus from their sources. Without this a window still
// around would point at items the next menu is about to delete.
void PresetManager::releaseMenu() {
    for (zr::ZRMenuWindow* m = lastMenu_.get(); m != nullptr; m = m->getSubMenuWindow())
        m->setSource(nullptr, zr::ItemIndex::kInvalidIndex);
    lastMenu_ = nullptr;
}

// point is in widget's coordinates and is taken through the root into the manager's own. The
// source is passed by address, so it has to outlive this call; the callers pass member sources.
void PresetManager::showMenu(zr::ZRWidget* widget, qk::Vec2T<int> point, zr::MenuItemSource& source) {
    if (menuStyle == nullptr || widget == nullptr) return;
    const qk::Vec2T<int> at = convertFromRoot(widget->convertToRoot(point));
    auto* menu = new StripMenu(this, zr::makeZRID("pm-context-menu"), 0, menuStyle);
    lastMenu_ = menu;
    if (menuHost != nullptr) menu->setDefaultBounds(menuHost);
    zr::ShowMenuParams params;
    params.alignment = zr::PopupAlignment(at, zr::Align::Bottom);
    params.source = &source;
    params.focusList = true;
    menu->showInLayer(params);
}

void PresetManager::listMenu(const zr::WidgetEvent& event) {
    if (library == nullptr) return;
    zr::ItemIndex r = rowUnder(presetList, event);
    const PresetRow* row = listSource.rowOf(r);
    const qk::Vec2T<int> at = pointIn(presetList, event);
    const auto& banks = library->index.banks;
    // Tests isBank first, since b may be a negative scope that must not index banks.
    auto writableBank = [&](int b) { return isBank(b) && banks[size_t(b)].writable(); };
    releaseMenu();
    listMenuItems.deleteAllItems();
    bankMenuItems.deleteAllItems();
    // Over empty space pasting is the one command offered, and it is enabled if the shown bank is
    // writable or there is a user bank to fall back on.
    if (row == nullptr || size_t(r.row) >= rows.size()) {
        item(listMenuItems, "Paste here  (Ctrl+V)", 5,
             !clipboard.empty() && (writableBank(scope) || userBank() >= 0));
        showMenu(&presetList, at, listMenuItems);
        return;
    }
    // A click on a row that is already selected keeps the whole selection for the command. The
    // Unknown reason matters: onChanged loads a preview only for Key or Click, so opening the menu
    // loads nothing.
    if (!presetList.getSelection().isSelected(r))
        presetList.selectIndex(r, zr::ItemSelectReason::Unknown);
    const std::vector<int> selected = selectedPresets();
    // The first selected preset speaks for them all: its file, bank, favourite mark and tags
    // decide what is enabled, named or checked.
    const PresetRec* first = selected.empty() ? nullptr : &library->index.presets[size_t(selected.front())];
    const bool any = first != nullptr, one = selected.size() == 1;
    const bool editable = any && first->isFile() && writableBank(first->bank);
    // Judged by the bank of the row under the pointer, which may differ from the first selected
    // preset's when a search lists several banks.
    const bool pastable = writableBank(row->bank);
    item(listMenuItems, "Load", 0, one);
    item(listMenuItems, "Rename  (F2)", 1, one && editable);
    item(listMenuItems, any && library->isFavorite(selected.front()) ? "Remove from Favourites" : "Add to Favourites",
         2, any);
    // The submenu borrows bankMenuItems, which is free for this because bankMenu fills
    // listMenuItems for its own entries. Both are cleared before either menu is built.
    listMenuItems.addMenuItem(new zr::MenuItem(qk::ImmutableString("Tags"), &bankMenuItems), true);
    for (size_t t = 0; t < library->index.tags.size(); ++t) {
        const bool on = any && std::find(first->meta.tags.begin(), first->meta.tags.end(), uint16_t(t)) !=
                                   first->meta.tags.end();
        // The tag at index 3 gets the number kTagCommand + 3, and menuPick subtracts kTagCommand
        // to find it again.
        zr::MenuItem* tag = item(bankMenuItems, library->index.tags[t].c_str(), kTagCommand + int(t), any);
        tag->flags |= zr::ItemFlagBits::Checkable | (on ? zr::ItemFlagBits::Checked : 0u);
    }
    item(listMenuItems, "Copy  (Ctrl+C)", 3, any);
    item(listMenuItems, "Cut  (Ctrl+X)", 4, editable);
    item(listMenuItems, "Paste here  (Ctrl+V)", 5, !clipboard.empty() && pastable);
    item(listMenuItems, "Delete", 6, editable);
    if (listSource.searchMode) item(listMenuItems, "Show in its bank", 7, one);
    showMenu(&presetList, at, listMenuItems);
}

void PresetManager::bankMenu(const zr::WidgetEvent& event) {
    if (library == nullptr) return;
    const zr::ItemIndex r = rowUnder(bankTree, event);
    const bool onRow = r.isValid() && r.source == &bankSource;
    // Empty space counts as the all-presets scope, where creating and importing banks are still
    // enabled.
    const int b = !onRow ? kScopeAll : r.id == BankTreeSource::kFavouritesId ? kScopeFavourites : bankSource.bankOf(r);
    const qk::Vec2T<int> at = pointIn(bankTree, event);
    // The row becomes the scope, through the tree's Changed event.
    if (onRow) bankTree.selectIndex(r, zr::ZRListView::SelectReason::Click, zr::ZRListView::Select::Single);
    const bool writable = isBank(b) && library->index.banks[size_t(b)].writable();
    // The test for b >= 0 is needed because userBank can be negative too, and a negative scope
    // must not match it. The user bank can be neither renamed nor deleted here, but can be
    // duplicated, exported and pasted into.
    const bool isProtected = b >= 0 && b == userBank();
    releaseMenu();
    listMenuItems.deleteAllItems();
    bankMenuItems.deleteAllItems();
    item(listMenuItems, "New Bank", 8, true);
    item(listMenuItems, "Rename  (F2)", 9, writable && !isProtected);
    item(listMenuItems, "Duplicate", 10, isBank(b));
    item(listMenuItems, "Paste into Bank", 14, writable && !clipboard.empty());
    item(listMenuItems, "Export...", 13, isBank(b));
    item(listMenuItems, "Import...", 12, true);
    item(listMenuItems, "Delete Bank", 11, writable && !isProtected);
    showMenu(&bankTree, at, listMenuItems);
}

// Resets the controls and leaves the rest to the caller: revealLoaded calls refilter afterwards,
// and menuPick goes on to afterChange.
void PresetManager::clearFilters() {
    searchField.setText(qk::ImmutableString(""));
    for (zr::ZRButton* chip : tagChips) chip->setValue(0);
    favouritesFilter->setValue(0);
}

// Also called by onKey, which sends 1 and 9 for F2, so the numbers here have to stay in step with
// both the menus and the keys.
void PresetManager::menuPick(int n) {
    const std::vector<int> selected = selectedPresets();
    // Tag numbers have no fixed end, so they are taken out before the switch and checked against
    // the present tag count.
    if (n >= kTagCommand) {
        if (library != nullptr && size_t(n - kTagCommand) < library->index.tags.size()) toggleTag(n - kTagCommand);
        return;
    }
    switch (n) {
    case 0:
        if (selected.size() == 1 && onLoad) onLoad(selected.front());
        break;
    case 1: beginInlineEdit(presetList, presetList.getSelection().focusIndex.get()); break;
    case 2: toggleFavorite(); break;
    case 3: copySelection(false); break;
    case 4: copySelection(true); break;
    case 5:
    case 14: paste(); break;
    case 6: deleteSelected(); break;
    case 7:
        if (selected.size() == 1 && library != nullptr) {
            // afterChange is given an empty message here, so the status text is copied beforehand
            // and put back at the end.
            const std::string kept(statusLabel.getText().view());
            clearFilters();
            scope = library->index.presets[size_t(selected.front())].bank;
            scopePath = pathOfScope(library->index, scope);
            afterChange("", selected.front());
            status(kept);
        }
        break;
    case 8: newBank(); break;
    case 9:
        if (isBank(scope)) beginInlineEdit(bankTree, bankSource.indexOfBank(scope));
        break;
    case 10: duplicateBank(); break;
    case 11: deleteBank(); break;
    case 12: importBank(); break;
    case 13: exportBank(); break;
    default: break;
    }
}

void PresetManager::revealLoaded() {
    const int loaded = loadedPreset ? loadedPreset() : -1;
    // The callback's number is checked against the index before use; -1 stands for nothing loaded.
    if (loaded < 0 || library == nullptr || size_t(loaded) >= library->index.presets.size()) return;
    scope = library->index.presets[size_t(loaded)].bank;
    scopePath = pathOfScope(library->index, scope);
    clearFilters();
    const zr::ItemIndex bankRow = bankSource.indexOfBank(scope);
    // While this is set, onChanged ignores the tree's selection events, so selecting the bank row
    // does not call selectScope in the middle of the reveal.
    syncingTree_ = true;
    if (bankRow.isValid()) {
        bankTree.selectIndex(bankRow, zr::ZRListView::SelectReason::Unknown, zr::ZRListView::Select::Single);
        bankTree.expandToSelected(false, 0, false);
    }
    syncingTree_ = false;
    refilter(false);
    // The rows are brought up to date after the filter and before one of them is selected.
    presetList.validateList();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].preset != loaded) continue;
        selectRow(int(r), zr::ItemSelectReason::Unknown, false);
        scrollRowPending = int(r);
        break;
    }
    // Scrolling is left to poll, which acts on this flag and on scrollRowPending once the manager
    // is visible.
    scrollScopePending = true;
    updateDetails();
}

void PresetManager::beginInlineEdit(zr::ZRListView& view, const zr::ItemIndex& index) {
    const int target = bankSource.bankOf(index);
    if (!index.isValid() || !isBank(target)) return;
    // Row widgets are looked up next, so the list has to be valid first. If there is still none,
    // openInlineField gets null and opens nothing.
    view.validateList();
    openInlineField(view.getRowWidget(index), true, target, library->index.banks[size_t(target)].name);
}

void PresetManager::beginInlineEdit(zr::ZRListViewVirtual& view, const zr::ItemIndex& index) {
    const PresetRow* row = listSource.rowOf(index);
    if (library == nullptr || row == nullptr || row->preset < 0) return;
    // A row out of view has no widget: scroll it in and place the rows.
    view.validateList();
    if (view.getRowWidget(index) == nullptr) {
        view.scrollToIndex(index);
        view.getContainer().processLayout();
    }
    openInlineField(view.getRowWidget(index), false, row->preset, library->index.presets[size_t(row->preset)].name);
}

void PresetManager::openInlineField(const zr::ZRListRow* row, bool banks, int target, const std::string& name) {
    if (row == nullptr) return;
    const qk::RectT<int> local{0, 0, row->getRect().w, row->getRect().h};
    // The field belongs to the manager, not to the row, so the row's rectangle is converted into
    // the manager's coordinates to cover it.
    inlineField.setRect(convertFromRoot(row->convertToRoot(local)));
    inlineForBanks_ = banks;
    inlineTarget_ = target;
    inlineField.onCommit = [this] {
        // Text, kind and target are copied out before endInlineEdits, which resets the target to
        // -1. The callback runs last, when the field is already closed.
        const std::string typed = inlineField.text();
        const bool forBanks = inlineForBanks_;
        const int what = inlineTarget_;
        endInlineEdits();
        if (forBanks && bankSource.onRename) bankSource.onRename(what, typed);
        if (!forBanks && listSource.onRename) listSource.onRename(what, typed);
    };
    inlineField.setText(qk::ImmutableString(name));
    inlineField.setVisibility(zr::Visibility::Visible);
    zr::ZRWidget::setFocusedWidget(&inlineField, 2);
    // With the whole name selected, typing replaces it.
    inlineField.engine().selectionSelectAll();
}

void PresetManager::endInlineEdits() {
    if (inlineField.getVisibility() != zr::Visibility::Visible) return;
    // Read before the field is hidden. Focus returns to the tree or the list only if the field
    // still had it, so a click elsewhere keeps the focus it set.
    const bool hadFocus = zr::ZRWidget::getFocusedWidget() == &inlineField;
    inlineField.setVisibility(zr::Visibility::Invisible);
    inlineTarget_ = -1;
    if (hadFocus) zr::ZRWidget::setFocusedWidget(inlineForBanks_ ? static_cast<zr::ZRWidget*>(&bankTree) : &presetList, 2);
}

} // namespace zra
