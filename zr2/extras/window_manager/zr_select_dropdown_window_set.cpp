/*
 * Keeps the rows above the first separator in step with the window manager's list of sets, while
 * the command rows below it stay fixed. The manager's signals drive the display: an update
 * rebuilds the rows, a load moves the selection, and the manager's end clears the pointer. User
 * input goes the other way through onEvent, which turns a changed selection into a load and a
 * click on a command row into saving or editing. Selection changes made by the code itself run
 * under SuppressEvents, so that they do not come back as user choices.
 */
#include "window_manager/zr_select_dropdown_window_set.h"

#include "common_windows/window_workspaces.h"
#include "window_manager/zr_window_manager.h"

#include "zr/controls/menu/suppress_events.h"
#include "zr/model/string_item.h"

namespace zr {

namespace {

bool isSeparator(StringItemSource& items, const ItemIndex& index) {
    return (items.getFlags(index) & ItemFlagBits::Separator) != 0;
}

} // namespace

ZRWindowSetSelectDropdown::ZRWindowSetSelectDropdown() {
    updatedSlot.setCallback(this, &ZRWindowSetSelectDropdown::onWindowSetsUpdated);
    loadedSlot.setCallback(this, &ZRWindowSetSelectDropdown::onWindowSetsLoaded);
    deletedSlot.setCallback(this, &ZRWindowSetSelectDropdown::onWindowSetsDeleted);
    StringItemSource& items = getItems();
    // The blank row with id 0 holds the place of the sets until the first rebuild. The separator
    // after it must stay: both the search and the rebuild use it as the end of the set rows.
    items.addStringItem(new StringItem(qk::ImmutableString(), 0));
    items.addStringItem(new StringItem(qk::ImmutableString("-"), 0, ItemFlagBits::Separator));
    items.addStringItem(new StringItem(qk::ImmutableString("Save Window Layout..."), kSaveLayoutId));
    items.addStringItem(new StringItem(qk::ImmutableString("Edit Layouts..."), kEditLayoutId));
    setTextAlign(TextAlign::Left);
    selectIndex(-1, false);
    setSendEndChangeEvent(false);
}

ZRWindowSetSelectDropdown::~ZRWindowSetSelectDropdown() { setWindowManager(nullptr); }

// Slots leave the old manager before they join the new one, so signals from only one manager
// arrive. The rows are not rebuilt here; that takes an update signal or a call to
// updateWindowLayoutDropdown.
void ZRWindowSetSelectDropdown::setWindowManager(WindowManager* manager) {
    if (manager == windowManager) return;
    updatedSlot.disconnect();
    loadedSlot.disconnect();
    deletedSlot.disconnect();
    windowManager = manager;
    if (manager == nullptr) return;
    updatedSlot.connect(manager->windowSetsUpdated);
    loadedSlot.connect(manager->windowSetsLoaded);
    deletedSlot.connect(manager->windowSetsDeleted);
}

int ZRWindowSetSelectDropdown::findWindowSetRow(ZRID id) {
    if (id == 0) return -1;
    StringItemSource& items = getItems();
    const ItemIndex root = items.getRootIndex();
    // Stopping at the separator keeps the command rows out of the search, so their ids give -1 as
    // well.
    for (ItemIndex i = items.getIndexFirstChild(root); i.isValid() && !isSeparator(items, i); i = items.getIndexNext(i)) {
        if (items.getID(i) == id) return i.row;
    }
    return -1;
}

void ZRWindowSetSelectDropdown::onWindowSetsLoaded() {
    SuppressEvents quiet(*this);
    // Unforced: the row of a set applied again is already the selected one
    // and stays so.
    selectIndex(windowManager != nullptr ? findWindowSetRow(windowManager->getLastWindowSetId()) : 0, false);
}

void ZRWindowSetSelectDropdown::updateWindowLayoutDropdown() {
    SuppressEvents quiet(*this);
    StringItemSource& items = getItems();
    const ItemIndex root = items.getRootIndex();
    // The first child is fetched anew on each round because the deletion has just removed the row
    // that the old index named.
    for (ItemIndex first = items.getIndexFirstChild(root); first.isValid() && !isSeparator(items, first);
         first = items.getIndexFirstChild(root))
        items.deleteItem(first, false);
    auto insertFirst = [&](const qk::ImmutableString& name, ZRID id) {
        items.addItemBefore(items.getIndexFirstChild(root), new StringItem(name, id), false);
    };
    if (windowManager == nullptr) {
        insertFirst({}, 0);
        selectIndex(0, false);
        return;
    }
    // Each row goes in at the top, so the sets are taken from last to first: inserting C, B, A
    // shows A, B, C, the manager's own order.
    for (int i = windowManager->getWindowSetCount(); i-- > 0;) {
        const WindowSet* set = windowManager->getWindowSetAt(i);
        insertFirst(set->getName(), set->getId());
    }
    // Forced, unlike in onWindowSetsLoaded: after a rebuild the same row number can stand for
    // another set or a new name.
    selectIndex(findWindowSetRow(windowManager->getLastWindowSetId()), true);
}

void ZRWindowSetSelectDropdown::loadWindowSet(ZRID id) {
    if (windowManager != nullptr) windowManager->loadWindowSet(id);
}

void ZRWindowSetSelectDropdown::saveWindowSet() {
    if (windowManager != nullptr) WindowWorkspaces::saveCurrentWindowSet(windowManager, this);
}

void ZRWindowSetSelectDropdown::editWindowSet() {
    if (windowManager == nullptr) return;
    // The editor is centred on the topmost ancestor, not on this control. With a root of 1000x800
    // at 0,0 and a window of 400x300 it lands at 300,250.
    ZRWidget* root = this;
    while (root->getParent() != nullptr) root = root->getParent();
    auto* window = new WindowWorkspaces(windowManager);
    const qk::RectT<int> r = root->getRect();
    const qk::RectT<int> own = window->getRect();
    window->setRect(r.x + (r.w - own.w) / 2, r.y + (r.h - own.h) / 2, own.w, own.h);
    root->addChildRelative(window, WidgetZRel::Before, nullptr);
}

bool ZRWindowSetSelectDropdown::onEvent(const WidgetEvent& event) {
    // Sets are picked through Changed and the two commands through Click, told apart by the row id
    // in event.value. A click on another row, or an event from another target, goes on to the
    // combo box.
    if (event.target == this && event.type == EventType::Changed) {
        loadWindowSet(ZRID(event.value));
        return true;
    }
    if (event.target == this && event.type == EventType::Click && ZRID(event.value) == kEditLayoutId) {
        editWindowSet();
        return true;
    }
    if (event.target == this && event.type == EventType::Click && ZRID(event.value) == kSaveLayoutId) {
        saveWindowSet();
        return true;
    }
    return ZRComboBox::onEvent(event);
}

} // namespace zr
