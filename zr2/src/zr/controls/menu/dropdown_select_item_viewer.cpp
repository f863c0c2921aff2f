#include "zr/controls/menu/dropdown_select_item_viewer.h"

#include "zr/controls/menu/zr_menu_window_drop_down.h"
#include "zr/model/proxy_source_filter_sort.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/widget/inflate_info.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_context_state.h"

#include <algorithm>

namespace zr {

namespace {

constexpr int kMenuMinHeightDip = 10;

bool dyingOrInDyingTree(const ZRWidget* w) {
    return w == nullptr || w->isDying();
}

} // namespace

DropdownSelectItemViewer::DropdownSelectItemViewer() {
    ItemSourceViewer::setSource(&items, nullptr, false);
}

DropdownSelectItemViewer::~DropdownSelectItemViewer() {
    if (ZRMenuWindow* window = menuWindow.get()) {
        window->removeListener(this);
        if (ZRWidget* parent = window->getParent()) parent->removeChild(window);
        menuWindow = nullptr;
        delete window;
    }
    ItemSourceViewer::setSource(nullptr, nullptr, false);
    filterProxy.reset();
    if (items.getNumChildren(items.getRootIndex()) > 0) {
        items.invokeBeforeSourceReset();
        items.deleteAllItems();
        items.invokeAfterSourceReset();
    }
}

ZRMenuWindow* DropdownSelectItemViewer::onCreateMenuWindow(ZRWidget* owner, ZRID id, PopupWindowOptions options) {
    auto* list = new ZRMenuWindowDropDown(owner, id, options);
    list->setPlatformWindowType(PlatformWindowType::Combo);
    return list;
}

void DropdownSelectItemViewer::inflateItems(const InflateInfo& info) {
    ZRNode* list = info.node != nullptr ? info.node->getNodeInternal("items") : nullptr;
    if (list == nullptr) return;
    for (ZRNode* child = list->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (child->getName() == "item") WidgetsReader::readStringItem(info, child, &items, nullptr);
}

// ---- The selected row ----------------------------------------------------------------

int DropdownSelectItemViewer::clampRow(int row) {
    ItemSource* source = getSource();
    if (row < 0 || source == nullptr || row >= source->getNumChildren(source->getRootIndex())) return -1;
    return row;
}

bool DropdownSelectItemViewer::selectIndex(int row, bool force) {
    const int clamped = clampRow(row);
    if (!force && clamped == selectedRow) return false;
    selectedRow = clamped;
    onSelectedIndexChanged(true);
    return true;
}

bool DropdownSelectItemViewer::selectIndex(const ItemIndex& index, bool force) {
    ItemIndex input = index;
    if (filterProxy && index.source == filterProxy.get()) input = filterProxy->mapToInputIndex(index);
    const int row = input.isValid() && getSource() != nullptr ? input.row : -1;
    if (!force && row == selectedRow) return false;
    selectedRow = row;
    onSelectedIndexChanged(true);
    return true;
}

bool DropdownSelectItemViewer::selectById(ZRID id, bool force) {
    ItemSource* source = getSource();
    if (source == nullptr) return false;
    const ItemIndex index = source->findIndexByID(id);
    if (!index.isValid() || index.row < 0 || (!force && index.row == selectedRow)) return false;
    selectedRow = index.row;
    onSelectedIndexChanged(true);
    return true;
}

bool DropdownSelectItemViewer::selectByTag(const ZRValue& tag, bool force) {
    ItemSource* source = getSource();
    if (source == nullptr) return false;
    const ItemIndex index = source->findIndexByTag(tag);
    if (!index.isValid() || index.row < 0 || (!force && index.row == selectedRow)) return false;
    selectedRow = index.row;
    onSelectedIndexChanged(true);
    return true;
}

int DropdownSelectItemViewer::getSelectedRow() {
    return clampRow(selectedRow);
}

ItemIndex DropdownSelectItemViewer::getSelectedIndex() {
    const int row = getSelectedRow();
    if (row < 0) return ItemIndex::kInvalidIndex;
    return getSource()->getIndexChild(row, getSource()->getRootIndex());
}

ZRID DropdownSelectItemViewer::getSelectedID() {
    const ItemIndex index = getSelectedIndex();
    return index.isValid() ? index.source->getID(index) : 0;
}

ZRValue DropdownSelectItemViewer::getSelectedTag() {
    const ItemIndex index = getSelectedIndex();
    return index.isValid() ? index.source->getTag(index) : ZRValue();
}

int DropdownSelectItemViewer::getNumRows() {
    ItemSource* source = filterActive && filterProxy ? filterProxy.get() : getSource();
    return source != nullptr ? source->getNumChildren(source->getRootIndex()) : 0;
}

// ---- Source changes ----------------------------------------------------------------

bool DropdownSelectItemViewer::isAtRoot(const ItemIndex& parent) const {
    return !parent.isValid() || parent.isRoot();
}

void DropdownSelectItemViewer::onBeforeSourceDelete() {
    ItemSourceViewer::setSource(nullptr, nullptr, false);
}

void DropdownSelectItemViewer::onBeforeSourceChange() {
    if (filterProxy) filterProxy->setInputSource(nullptr);
}

void DropdownSelectItemViewer::onAfterSourceChanged() {
    if (filterActive && filterProxy) filterProxy->setInputSource(getSource());
    onSelectedIndexChanged(false);
}

void DropdownSelectItemViewer::onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) {
    if (!isAtRoot(parent) || getMenuIfOpen() != nullptr) return;
    if (change.containsRow(selectedRow)) onSelectedIndexChanged(false);
}

void DropdownSelectItemViewer::onAfterItemsInserted(const ItemIndex& parent, const RowInsertion& insertion) {
    if (!isAtRoot(parent)) return;
    if (!insertion.entries.empty() && insertion.entries[0].row <= selectedRow)
        selectedRow += insertion.calculateOffsetAfterInsert(selectedRow);
    onSelectedIndexChanged(false);
}

void DropdownSelectItemViewer::onAfterItemsRemoved(const ItemIndex& parent, const RowRemoval& removal) {
    if (!isAtRoot(parent)) return;
    if (!removal.ranges.empty() && removal.ranges[0].first <= selectedRow) {
        int before = 0;
        for (const RowRange& range : removal.ranges) {
            if (range.first > selectedRow) break;
            before += std::min(range.last, selectedRow - 1) - range.first + 1;
        }
        selectedRow -= before;
        ItemSource* source = getSource();
        const int count = source != nullptr ? source->getNumChildren(source->getRootIndex()) : 0;
        selectedRow = count == 0 ? 0 : std::clamp(selectedRow, 0, count - 1);
    }
    onSelectedIndexChanged(false);
}

// ---- The menu ----------------------------------------------------------------------

ZRMenuWindow* DropdownSelectItemViewer::getMenuIfOpen() const {
    ZRMenuWindow* window = menuWindow.get();
    return window != nullptr && !window->isDying() ? window : nullptr;
}

bool DropdownSelectItemViewer::isInputEventFromMenu(const WidgetEvent& event) const {
    ZRMenuWindow* window = getMenuIfOpen();
    if (window == nullptr || event.target == nullptr) return false;
    return event.target == window || window->isAncestorOf(event.target) || (menuId != 0 && event.target->getID() == menuId);
}

ZRMenuWindow* DropdownSelectItemViewer::createWindow(ZRWidget* owner, const LayoutParams* lp,
                                                     bool closeOnTargetEvents) {
    ItemSource* source = getSource();
    if (source == nullptr || source->empty()) return nullptr;
    if (ZRMenuWindow* open = menuWindow.get(); open != nullptr && !dyingOrInDyingTree(open)) return open;
    PopupWindowOptions options = closeOnTargetEvents ? 0 : popup_option::kKeepOpenForTarget;
    if (forwardInputToTarget) options |= popup_option::kForwardInputToTarget;
    ZRMenuWindow* window = nullptr;
    {
        FocusChangeBlocker blocker;
        window = onCreateMenuWindow(owner, menuId, options);
    }
    if (window == nullptr) return nullptr;
    window->addCSSClass(makeZRID("combobox-menu"));
    window->setArrowKeysCycle(false);
    window->setSelectOnHover(false);
    menuWindow = window;
    LayoutParams params;
    if (lp != nullptr) params = *lp;
    else params.minHeight = kMenuMinHeightDip;
    window->setLayoutParams(params);
    window->addListener(this);
    return window;
}

ItemSource* DropdownSelectItemViewer::shownSource() {
    if (filterActive && filterProxy) {
        filterProxy->setInputSource(getSource());
        return filterProxy.get();
    }
    return getSource();
}

void DropdownSelectItemViewer::showWindow(ZRMenuWindow* window, ZRWidget* alignTarget, bool focusList, int row) {
    ShowMenuParams params;
    params.alignment = PopupAlignment(Align::Bottom);
    params.alignment.maxWidth = menuMaxWidth;
    params.alignment.target = alignTarget;
    params.source = shownSource();
    params.maxVisibleRows = maxVisibleRows;
    params.selectIndex = row;
    params.focusList = focusList;
    if (menuFitContent >= 0) window->setFitContentWidth(menuFitContent != 0);
    window->show(params);
}

ZRMenuWindow* DropdownSelectItemViewer::openWindow(ZRWidget* owner, ZRWidget* alignTarget, bool focusList,
                                                   const LayoutParams* lp, bool closeOnTargetEvents) {
    ZRMenuWindow* window = createWindow(owner, lp, closeOnTargetEvents);
    if (window == nullptr || window->isDying()) return nullptr;
    WidgetSafePtrT<ZRMenuWindow> alive(window);
    onBeforeWindowShown(window);
    if (!alive) return nullptr;
    showWindow(window, alignTarget, focusList, getSelectedRow());
    return alive.get();
}

void DropdownSelectItemViewer::closeWindow() {
    if (ZRMenuWindow* window = getMenuIfOpen()) window->close();
}

bool DropdownSelectItemViewer::onWidgetDying(ZRWidget* widget) {
    if (auto* window = typedCast<ZRMenuWindow>(widget); window != nullptr && window == menuWindow.get())
        onWindowDying(window);
    return false;
}

// ---- Filtering ---------------------------------------------------------------------

void DropdownSelectItemViewer::setFilterActive(bool on) {
    if (on == filterActive) return;
    filterActive = on;
    ZRMenuWindow* open = getMenuIfOpen();
    if (on) {
        if (!filterProxy) filterProxy = std::make_unique<ProxySourceFilterSort>();
        // Linked at once, so the row count reads the filtered rows before any opening.
        filterProxy->setInputSource(getSource());
        if (open != nullptr) open->setSource(filterProxy.get(), ItemIndex::kInvalidIndex);
        return;
    }
    if (open != nullptr) open->setSource(getSource(), ItemIndex::kInvalidIndex);
    if (filterProxy) filterProxy->setInputSource(nullptr);
}

void DropdownSelectItemViewer::setFilterString(const qk::ImmutableString& text) {
    if (filterProxy) filterProxy->setFilterString(text);
}

qk::ImmutableString DropdownSelectItemViewer::getFilterString() const {
    return filterProxy ? filterProxy->getFilterString() : qk::ImmutableString();
}

bool DropdownSelectItemViewer::getMenuFitContentWidth() const {
    return menuFitContent < 0 ? ZRSystem::getOptions().menuFitContentWidth : menuFitContent != 0;
}

} // namespace zr
