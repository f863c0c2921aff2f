#include "zra/presets/preset_manager.h"

#include "zr/widget/widget_event.h"
#include "zra/presets/preset_library.h"

#include <algorithm>
#include <cmath>

namespace zra {

PresetManager::PresetManager() {
    setIsFocusable(true);
    searchField.setCSSClassString(qk::ImmutableString("pm-field pm-search"));
    searchField.setClearButton(true);
    addChildRelative(&searchField, zr::WidgetZRel::Before, nullptr);
    nameField.setCSSClassString(qk::ImmutableString("pm-field"));
    nameField.onCommit = [this] { renameSelected(); };
    addChildRelative(&nameField, zr::WidgetZRel::Before, nullptr);
    bankTree.setIsTree(true);
    bankTree.setMultiSelect(false);
    bankTree.setSource(&bankSource);
    bankTree.setCSSClassString(qk::ImmutableString("pm-banks"));
    addChildRelative(&bankTree, zr::WidgetZRel::Before, nullptr);
    presetList.setMultiSelect(true);
    presetList.setSource(&listSource);
    // A double click on a preset loads it.
    presetList.setItemClickCallback([this](zr::ZRListView*, zr::ItemIndex item, bool twice) {
        if (twice) load(item);
    });
    presetList.setCSSClassString(qk::ImmutableString("pm-list"));
    addChildRelative(&presetList, zr::WidgetZRel::Before, nullptr);
    for (zr::ZRButton** b : {&deleteButton, &bankDeleteButton}) {
        *b = new zr::ZRButton;
        (*b)->setText(qk::ImmutableString("DELETE"));
        (*b)->setIsFocusable(false);
        (*b)->setCSSClassString(qk::ImmutableString("pm-btn"));
        addChildRelative(*b, zr::WidgetZRel::Before, nullptr);
    }
    deleteButton->setTooltipText(qk::ImmutableString("Delete the selected presets"));
    bankDeleteButton->setTooltipText(qk::ImmutableString("Delete the selected bank"));
    statusLabel.setCSSClassString(qk::ImmutableString("pm-status"));
    statusLabel.setSqueezable(true);
    addChildRelative(&statusLabel, zr::WidgetZRel::Before, nullptr);
}

PresetManager::~PresetManager() {
    bankTree.setSource(nullptr);
    presetList.setSource(nullptr);
}

bool PresetManager::isBank(int n) const {
    return library != nullptr && n >= 0 && size_t(n) < library->index.banks.size();
}

int PresetManager::userBank() const {
    if (library == nullptr) return -1;
    for (size_t n = 0; n < library->index.banks.size(); ++n)
        if (library->index.banks[n].path == library->config.userBank) return int(n);
    return -1;
}

void PresetManager::status(const std::string& message) { statusLabel.setText(qk::ImmutableString(message)); }

void PresetManager::reload() {
    if (library == nullptr) return;
    // The scope by name: the library may have rescanned and renumbered its
    // banks since the scope was set.
    const std::string path = scopePath;
    syncingTree_ = true;
    bankSource.setIndex(&library->index);
    bankTree.validateList();
    syncingTree_ = false;
    bankPaths.clear();
    for (const BankRec& b : library->index.banks) bankPaths.push_back(b.path);
    scope = scopeOfPath(library->index, path);
    scopePath = pathOfScope(library->index, scope);
    refilter(false);
}

void PresetManager::refilter(bool) {
    if (library == nullptr) return;
    PresetFilter filter;
    filter.search = std::string(searchField.getText().view());
    filter.tags = chipsOn;
    filter.scope = scope;
    filter.favouritesOnly = favouritesOn;
    filter.favoriteKey = library->config.favoriteKey;
    PresetRows out = buildPresetRows(library->index, filter);
    matches = std::move(out.matches);
    listSource.index = &library->index;
    listSource.searchMode = out.searchMode;
    listSource.favKey = library->config.favoriteKey;
    listSource.resetTo(rows, std::move(out.rows));
    status(out.summary);
}

void PresetManager::selectScope(int newScope) {
    if (library == nullptr) return;
    scope = newScope;
    scopePath = pathOfScope(library->index, scope);
    refilter(false);
}

void PresetManager::afterChange(const std::string& message, int preset) {
    reload();
    if (preset >= 0) {
        presetList.validateList();
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r].preset == preset)
                presetList.selectIndex(listSource.getIndexChild(int(r), listSource.getRootIndex()),
                                       zr::ZRListView::SelectReason::Unknown, zr::ZRListView::Select::Single);
    }
    if (scope >= 0 || scope == kScopeFavourites) {
        const zr::ItemIndex item = bankSource.indexOfBank(scope);
        syncingTree_ = true;
        if (item.isValid())
            bankTree.selectIndex(item, zr::ZRListView::SelectReason::Unknown, zr::ZRListView::Select::Single);
        syncingTree_ = false;
    }
    if (!message.empty()) status(message);
}

void PresetManager::layout() {
    const float s = uiScale > 0 ? uiScale : 1.0f;
    auto u = [s](double units) { return int(std::lround(units * s)); };
    const qk::RectT<int> r = getRect();
    const int pad = u(14), row = u(24), gap = u(8);
    const int treeW = std::max(0, (r.w - 2 * pad - gap) / 3);
    const int bodyY = pad + row + gap;
    const int bodyH = std::max(0, r.h - bodyY - row - gap - pad);
    const int searchW = std::max(0, (r.w - 2 * pad - gap) * 2 / 3);
    searchField.setRect(pad, pad, searchW, row);
    nameField.setRect(pad + searchW + gap, pad, std::max(0, r.w - 2 * pad - searchW - gap), row);
    bankTree.setRect(pad, bodyY, treeW, bodyH);
    presetList.setRect(pad + treeW + gap, bodyY, std::max(0, r.w - 2 * pad - treeW - gap), bodyH);
    const int buttonW = u(72), statusY = bodyY + bodyH + gap;
    bankDeleteButton->setRect(pad, statusY, buttonW, row);
    deleteButton->setRect(std::max(0, r.w - pad - buttonW), statusY, buttonW, row);
    statusLabel.setRect(pad + buttonW + gap, statusY, std::max(0, r.w - 2 * pad - 2 * buttonW - 2 * gap), row);
}

void PresetManager::onResized(qk::Vec2T<int> oldSize) {
    zr::ZRWidget::onResized(oldSize);
    layout();
}

bool PresetManager::onKey(const zr::WidgetEvent& event) {
    if (event.key == zr::Key::Esc && !searchField.getText().view().empty()) {
        searchField.setText(qk::ImmutableString(""));
        refilter(false);
        return true;
    }
    const bool inSearch = zr::ZRWidget::getFocusedWidget() == &searchField;
    if (inSearch && (event.key == zr::Key::Up || event.key == zr::Key::Down)) {
        stepList(event.key == zr::Key::Up ? -1 : 1);
        return true;
    }
    return false;
}

void PresetManager::poll() {}

void PresetManager::animate(bool opening) {
    setVisibility(opening ? zr::Visibility::Visible : zr::Visibility::Invisible);
}

void PresetManager::focusSearch() { zr::ZRWidget::setFocusedWidget(&searchField, 2); }

bool PresetManager::onEvent(const zr::WidgetEvent& event) {
    if (event.type == zr::EventType::KeyDown && onKey(event)) return true;
    if (event.type == zr::EventType::Click && event.target == deleteButton) {
        confirm(deleteButton, &PresetManager::deleteSelected);
        return true;
    }
    if (event.type == zr::EventType::Click && event.target == bankDeleteButton) {
        confirm(bankDeleteButton, &PresetManager::deleteBank);
        return true;
    }
    if (event.type == zr::EventType::Changed && event.target == &searchField) {
        refilter(false);
        return true;
    }
    if (event.type == zr::EventType::Changed && event.target == &bankTree) {
        if (syncingTree_) return true;
        const zr::ItemIndex item = bankSource.findIndexByID(bankTree.getSelectedID());
        if (!item.isValid()) return true;  // a reset emptied the selection
        const int bank = bankSource.bankOf(item);
        selectScope(bank >= 0 ? bank : item.id == BankTreeSource::kFavouritesId ? kScopeFavourites : kScopeAll);
        return true;
    }
    return false;
}

} // namespace zra
