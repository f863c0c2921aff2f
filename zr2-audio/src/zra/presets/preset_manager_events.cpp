#include "zr/file/zr_id.h"
#include "zr/list/list_select_reason.h"
#include "zr/list/zr_list_row.h"
#include "zr/list/zr_subtree_layout.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"
#include "zra/presets/file_safe_name.h"
#include "zra/presets/preset_library.h"
#include "zra/presets/preset_manager.h"
#include "zraudio/widgets/widget_menu.h"

#include <algorithm>
#include <cmath>

namespace zra {

namespace {

// The function keys follow each other in the key codes.
constexpr zr::Key kKeyF2 = zr::Key(int(zr::Key::F1) + 1);

} // namespace

bool PresetManager::inside(const zr::ZRWidget* w, const zr::ZRWidget* ancestor) {
    return w != nullptr && (w == ancestor || ancestor->isAncestorOf(w));
}

bool PresetManager::onKey(const zr::WidgetEvent& event) {
    if (event.key == zr::Key::Esc) {
        if (!searchField.getText().view().empty()) {
            searchField.setText(qk::ImmutableString(""));
            refilter(false);
        } else {
            close();
        }
        return true;
    }
    const bool inSearch = inside(zr::ZRWidget::getFocusedWidget(), &searchField);
    if (inSearch && (event.key == zr::Key::Up || event.key == zr::Key::Down)) {
        stepList(event.key == zr::Key::Up ? -1 : 1);
        return true;
    }
    if (event.key == kKeyF2 && inside(zr::ZRWidget::getFocusedWidget(), &presetList)) {
        menuPick(1);
        return true;
    }
    if (event.key == kKeyF2 && inside(zr::ZRWidget::getFocusedWidget(), &bankTree)) {
        menuPick(9);
        return true;
    }
    return false;
}

bool PresetManager::onButton(const zr::WidgetEvent& event) {
    zr::ZRWidget* t = event.target;
    if (t == closeButton) close();
    else if (t == previewButton)
        status(previewButton->getValue() != 0 ? "preview on: a selected preset loads"
                                              : "preview off: Enter or a double click loads");
    else if (t == favouritesFilter || std::find(tagChips.begin(), tagChips.end(), t) != tagChips.end())
        refilter(false);
    else if (t == addTagButton) addTagFromSearch();
    else if (t == newBankButton) newBank();
    else if (t == duplicateBankButton) duplicateBank();
    else if (t == renameBankButton) {
        if (isBank(scope)) beginInlineEdit(bankTree, bankSource.indexOfBank(scope));
    } else if (t == deleteBankButton) confirm(deleteBankButton, &PresetManager::deleteBank);
    else if (t == deletePresetsButton) confirm(deletePresetsButton, &PresetManager::deleteConfirmed);
    else if (t == importButton) importBank();
    else if (t == exportButton) exportBank();
    else if (t == copyButton) copySelection(false);
    else if (t == cutButton) copySelection(true);
    else if (t == pasteButton) paste();
    else if (t == favButton) toggleFavorite();
    else if (auto i = std::find(tagToggles.begin(), tagToggles.end(), t); i != tagToggles.end())
        toggleTag(int(i - tagToggles.begin()));
    else if (auto f = std::find(fieldEdits.begin(), fieldEdits.end(), t);
             f != fieldEdits.end() && zr::typedCast<zr::ZRButton>(t) != nullptr)
        commitField(int(f - fieldEdits.begin()));
    else return false;
    return true;
}

bool PresetManager::onChanged(const zr::WidgetEvent& event) {
    if (event.target == &searchField) {
        refilter(false);
        return true;
    }
    if (event.target == &bankTree) {
        if (syncingTree_) return true;
        const uint64_t id = uint64_t(bankTree.getSelectedID());
        // A reset empties the selection for a moment; the scope stays.
        if (id == 0) return true;
        // By id: a bank below the top level is no child of the tree's root.
        const int next = bankSource.scopeOfId(id);
        if (next != scope) selectScope(next);
        return true;
    }
    if (event.target == &presetList) {
        updateDetails();
        const zr::ItemSelectReason reason = zr::listIdToSelectReason(uint32_t(event.value));
        const bool byUser = reason == zr::ItemSelectReason::Key || reason == zr::ItemSelectReason::Click;
        const std::vector<int> selected = selectedPresets();
        if (previewButton->getValue() != 0 && byUser && selected.size() == 1 && onLoad) {
            const int loaded = loadedPreset ? loadedPreset() : -1;
            if (loaded != selected.front()) onLoad(selected.front());
        }
        return true;
    }
    return false;
}

void PresetManager::onContextMenu(const zr::WidgetEvent& event) {
    if (inside(event.target, &presetList)) listMenu(event);
    else if (inside(event.target, &bankTree)) bankMenu(event);
}

bool PresetManager::onEvent(const zr::WidgetEvent& event) {
    using zr::EventType;
    if (event.type == EventType::KeyDown && onKey(event)) return true;
    if (onDrag(event)) return true;
    if (event.type == EventType::Changed && onChanged(event)) return true;
    if (event.type == EventType::Click) {
        const uint32_t id = uint32_t(zr::menuClickItemId(event));
        if (id >= uint32_t(kFirstCommandId) && id <= uint32_t(kLastCommandId)) {
            menuPick(int(id) - kFirstCommandId);
            return true;
        }
        // The list hands its row clicks to the callback set up with it.
        if (inside(event.target, &presetList)) return true;
        if (onButton(event)) return true;
    }
    if (event.type == EventType::ContextMenu) {
        onContextMenu(event);
        return true;
    }
    // A bank just picked holds the keys: Ctrl+V pastes into it from there.
    if (event.type == EventType::Shortcut && inside(event.target, &bankTree) &&
        zr::ZRID(uint32_t(event.value)) == zr::makeZRID("paste")) {
        paste();
        return true;
    }
    // Ctrl+Z puts the last delete back, but in a field, whose own undo it is.
    if (event.type == EventType::Shortcut && zr::ZRID(uint32_t(event.value)) == zr::makeZRID("undo") &&
        (event.target == nullptr || !event.target->wantsTextInput())) {
        undoDelete();
        return true;
    }
    if (event.type == EventType::Shortcut && inside(event.target, &presetList)) {
        const zr::ZRID id = zr::ZRID(uint32_t(event.value));
        if (id == zr::makeZRID("delete")) deleteSelected();
        else if (id == zr::makeZRID("paste")) paste();
        else if (id == zr::makeZRID("copy")) copySelection(false);
        else if (id == zr::makeZRID("cut")) copySelection(true);
        else return false;
        return true;
    }
    return false;
}

void PresetManager::tellMetaProblem() {
    const std::string& problem = library->metaProblem();
    // The file is named where it is kept once the write that moves it has
    // run: the name is the one on disk, an earlier copy's where the same
    // bytes were set aside before.
    const std::string& aside = library->metaAsidePath();
    const std::string told = problem + '\n' + aside;
    if (problem.empty() || told == metaProblemTold_) return;
    // Told already, and only named now by the write that moved it: what the
    // user did (that write's own action among it) keeps the line, and the
    // name waits for the list's summary or replaces the earlier word.
    const bool toldUnnamed = metaProblemTold_.starts_with(problem + '\n');
    if (toldUnnamed && messageShownAt_ != kNoMessage && statusLabel.getText().view() != metaProblemSaid_) return;
    metaProblemTold_ = told;
    // "<path>: <reason>": the user knows the file by its name.
    const std::string folder = library->presetDir() + "/";
    std::string message = (problem.starts_with(folder) ? problem.substr(folder.size()) : problem) +
                          ": its tags and fields are not shown";
    message += aside.empty() ? ", and it is set aside at the next save"
                             : ", and it is kept as " + PresetLibrary::leafOf(aside);
    status(message);
    metaProblemSaid_ = message;
}

// Renames the inline editors left; false when this frame should stop.
bool PresetManager::pollRenames() {
    if (!pendingPresetRename.first.empty()) {
        const auto pending = std::exchange(pendingPresetRename, {});
        const auto& path = pending.first; // a plain name: clang 14 cannot capture a structured binding
        const auto& name = pending.second;
        const std::vector<PresetRec>& presets = library->index.presets;
        const auto it = std::find_if(presets.begin(), presets.end(),
                                     [&](const PresetRec& p) { return p.isFile() && p.path == path; });
        if (it == presets.end() || !renamePreset(int(it - presets.begin()), name)) return false;
    }
    if (!pendingBankRename.first.empty()) {
        const auto [path, name] = std::exchange(pendingBankRename, {});
        const int bank = scopeOfPath(library->index, path);
        if (!isBank(bank) || library->index.banks[size_t(bank)].path != path) {
            status("not renamed: ");
            return true;
        }
        // The selected presets stay selected under the bank's new folder.
        std::vector<std::string> selected = selectedFiles();
        const std::string oldDir = library->index.banks[size_t(bank)].dir;
        std::string err;
        if (!library->renameBank(bank, name, err)) {
            status("not renamed: " + err);
            return true;
        }
        const size_t slash = path.rfind('/');
        scopePath = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + fileSafeName(name);
        scope = scopeOfPath(library->index, scopePath);
        if (isBank(scope)) {
            const std::string& newDir = library->index.banks[size_t(scope)].dir;
            for (std::string& file : selected)
                if (file.size() > oldDir.size() && file.starts_with(oldDir) && file[oldDir.size()] == '/')
                    file = newDir + file.substr(oldDir.size());
        }
        afterChange("bank renamed", presetsOfFiles(selected));
    }
    return true;
}

void PresetManager::poll() {
    const double now = zr::ZRSystem::getTime();
    if (closing && now >= closeEnd) {
        closing = false;
        setVisibility(zr::Visibility::Invisible);
        setOpacity(1.0f);
        setRenderTransform(zr::RenderTransform{});
    } else if (closing) {
        // The slide's last frame may come before its end: a frame is due then.
        zr::ProcessFrameState::instance().wakeWithin(int32_t(std::ceil((closeEnd - now) * 1000.0)));
    }
    deleteConfirm.poll(now);
    const float s = uiScale > 0 ? uiScale : 1.0f;
    if (detailsPane.getRect().w != detailsWidth) layoutDetails(int(std::lround(24 * s)), s);
    if (!isVisibleCombined() || closing || !loadedPreset || library == nullptr) return;
    tellMetaProblem();
    if (editScopePending) {
        editScopePending = false;
        if (isBank(scope)) {
            // The new bank may lie in a collapsed one: open the way first.
            bankTree.expandToSelected(false, 0, false);
            bankTree.scrollToSelectedRow(false);
            beginInlineEdit(bankTree, bankSource.indexOfBank(scope));
        }
    }
    if (!pollRenames()) return;
    if (scrollScopePending) {
        scrollScopePending = false;
        if (isBank(scope) || scope == kScopeFavourites) bankTree.scrollToSelectedRow(false);
    }
    if (scrollRowPending >= 0) {
        scrollToRow(scrollRowPending);
        scrollRowPending = -1;
    }
    const int loaded = loadedPreset();
    if (loaded != listSource.loadedPreset) {
        listSource.loadedPreset = loaded;
        listSource.refreshAll();
    }
}

} // namespace zra
