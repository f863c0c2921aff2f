/*
 * Carries out the preset browser's actions on the highlighted presets: deleting and undoing it,
 * tagging, marking, renaming, stepping, copying, pasting and loading. Most start from
 * selectedPresets, which turns the list's selection into numbers into library->index.presets, hand
 * those to the library or its index, and end in afterChange or in a refilter followed by a status
 * line. Such numbers hold only while the index is not rebuilt, so the clipboard keeps program
 * numbers, paths and metadata keys instead, and resolve turns them back into numbers when they are
 * needed.
 */
#include "zra/presets/preset_manager.h"

#include "zr/runtime/zr_system.h"
#include "zra/presets/preset_library.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace zra {

// Sorting by row gives the presets in display order, whatever order the selection reports, so
// front() is the topmost one. Empty slots are dropped. With rows 7 and 2 selected, holding presets
// 40 and 91, the result is {91, 40}.
std::vector<int> PresetManager::selectedPresets() {
    std::vector<zr::ItemIndex> selected;
    presetList.getSelection().getSelectedIndices(selected);
    std::vector<std::pair<int, int>> byRow;  // row, preset
    for (const zr::ItemIndex& item : selected)
        if (const PresetRow* row = listSource.rowOf(item); row != nullptr && row->preset >= 0)
            byRow.emplace_back(item.row, row->preset);
    std::sort(byRow.begin(), byRow.end());
    std::vector<int> out;
    for (const auto& [row, preset] : byRow) out.push_back(preset);
    return out;
}

// Factory programs are left out, since they have no path.
std::vector<std::string> PresetManager::selectedFiles() {
    std::vector<std::string> out;
    for (int n : selectedPresets())
        if (library->index.presets[size_t(n)].isFile()) out.push_back(library->index.presets[size_t(n)].path);
    return out;
}

// The -1 marks each item as a file, so resolve matches it by path. Paths the index does not hold
// are skipped, so the result can be shorter than the input.
std::vector<int> PresetManager::presetsOfFiles(const std::vector<std::string>& files) const {
    std::vector<ClipItem> items;
    for (const std::string& path : files) items.push_back({-1, path});
    return resolve(items);
}

void PresetManager::deleteSelected() {
    if (library == nullptr) return;
    const std::vector<int> selected = selectedPresets();
    // False for an empty selection, which therefore goes on to deletePresets and gets its message
    // there.
    const bool trashless =
        std::any_of(selected.begin(), selected.end(), [&](int n) { return library->lacksTrash(n); });
    if (!trashless) {
        deletePresets(false);
        return;
    }
    // A second Delete (or the DELETE button's SURE?) within the time confirms.
    if (!deleteConfirm.confirm(deletePresetsButton, zr::ZRSystem::getTime())) {
        status("no trash can take " + std::string(selected.size() == 1 ? "it" : "them") +
               " here: Delete again (or SURE?) deletes for good");
        return;
    }
    deletePresets(true);
}

// Asks nothing itself: the confirmation must have been given before the call.
void PresetManager::deleteConfirmed() {
    if (library != nullptr) deletePresets(true);
}

// forGoodToo decides what happens to files no trash can take: deleted for good, or left to the
// library to refuse. With 5 deleted of which 3 were trashed, the message reads "3 moved to the
// trash (Ctrl+Z puts them back), 2 deleted".
void PresetManager::deletePresets(bool forGoodToo) {
    std::string refused;
    std::vector<std::string> trashed;
    const std::vector<int> selected = selectedPresets();
    const int deleted =
        library->remove(selected, &refused,
                        forGoodToo ? PresetLibrary::RemoveWay::TrashElseForGood : PresetLibrary::RemoveWay::Trash,
                        &trashed);
    // A delete that removed nothing keeps the earlier undo list. One that removed files only for
    // good empties it, so Ctrl+Z does not bring back an older delete instead.
    if (deleted > 0) lastTrashed_ = trashed;
    const int forGood = deleted - int(trashed.size());
    std::string done;
    if (!trashed.empty())
        done = std::to_string(trashed.size()) + " moved to the trash (Ctrl+Z puts " +
               (trashed.size() == 1 ? "it" : "them") + " back)";
    if (forGood > 0) done += (done.empty() ? "" : ", ") + std::to_string(forGood) + " deleted";
    if (deleted == 0) done = "nothing deleted";
    if (!refused.empty()) afterChange(done + (deleted > 0 ? "; " : ": ") + refused, -1);
    else if (deleted > 0) afterChange(done, -1);
    // What remove passes over without a reason: factory programs.
    else afterChange(done + (selected.empty() ? ": no preset is selected" : " (factory programs cannot be)"), -1);
}

void PresetManager::undoDelete() {
    if (library == nullptr) return;
    if (lastTrashed_.empty()) {
        status("nothing to put back");
        return;
    }
    std::string refused;
    std::vector<std::string> paths;
    // The exchange empties the undo list before the restore runs, so a second undo does not try
    // the same files again, even those refused this time.
    const int back = library->restoreTrashed(std::exchange(lastTrashed_, {}), &refused, &paths);
    std::string message = std::to_string(back) + " put back from the trash";
    if (!refused.empty()) message += (back > 0 ? "; " : ": ") + refused;
    // The paths are looked up only now, after the restore, so that the numbers fit the index as it
    // stands.
    afterChange(message, presetsOfFiles(paths));
}

// The list's selection goes by row, and a refilter can move presets to other rows. It is therefore
// remembered by preset number, which must stay the same across the refilter.
void PresetManager::refilterKeepSelection() {
    const std::vector<int> kept = selectedPresets();
    refilter(true);
    reselect(kept);
}

void PresetManager::reselect(const std::vector<int>& presets) {
    presetList.validateList();
    bool first = true;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (std::find(presets.begin(), presets.end(), rows[r].preset) == presets.end()) continue;
        // The first match replaces the selection and later ones add to it. When none of the
        // presets is listed any more, the selection stays as the refilter left it.
        selectRow(int(r), zr::ItemSelectReason::Unknown, !first);
        first = false;
    }
}

// The topmost selected preset decides for the whole selection: if it lacks the tag, all get it,
// otherwise all lose it. With the first tagged and the second not, both end up untagged.
void PresetManager::toggleTag(int tag) {
    const std::vector<int> selected = selectedPresets();
    if (library == nullptr || tag < 0 || size_t(tag) >= library->index.tags.size()) return;
    if (selected.empty()) {
        status("select presets to tag");
        return;
    }
    const auto& first = library->index.presets[size_t(selected.front())].meta.tags;
    // Settled before the loop, because setTag changes the very tag list that is looked at here.
    const bool on = std::find(first.begin(), first.end(), uint16_t(tag)) == first.end();
    for (int n : selected) library->index.setTag(n, tag, on);
    // Saved once after all the edits rather than once per preset.
    const std::string failure = saveMetaEdit();
    // The refilter writes its summary; the outcome goes after it.
    refilterKeepSelection();
    updateDetails();
    status((on ? "tagged " : "untagged ") + std::to_string(selected.size()) + " with " +
           library->index.tags[size_t(tag)] + failure);
}

// As with tags, the topmost preset sets the direction, so a mixed selection ends up uniform.
void PresetManager::toggleFavorite() {
    const std::vector<int> selected = selectedPresets();
    if (library == nullptr) return;
    if (selected.empty()) {
        status("select presets to mark");
        return;
    }
    const bool was = library->isFavorite(selected.front());
    // An empty value stands for a mark taken away, as PresetMeta describes.
    for (int n : selected) library->index.setField(n, library->config.favoriteKey, was ? "" : "1");
    const std::string failure = saveMetaEdit();
    refilterKeepSelection();
    updateDetails();
    status(std::to_string(selected.size()) + (was ? " no longer favourite" : " marked favourite") + failure);
}

// With several presets selected, only the topmost is renamed.
void PresetManager::renameSelected() {
    const std::vector<int> selected = selectedPresets();
    if (library == nullptr || selected.empty()) return;
    renamePreset(selected.front(), std::string(nameField.getText().view()));
}

// Needs a library. The preset's number may differ after the rename, so the one that rename reports
// is passed on. A failure leaves the list alone and returns false.
bool PresetManager::renamePreset(int preset, const std::string& name) {
    std::string err;
    int renamed = -1;
    if (!library->rename(preset, name, err, &renamed)) {
        status("not renamed: " + err);
        return false;
    }
    afterChange("renamed", renamed);
    return true;
}

void PresetManager::stepList(int step) {
    if (rows.empty()) return;
    const zr::ItemIndex current = presetList.getSelection().focusIndex.get();
    // Without a focused row, a step down starts at the top and a step up at the bottom. Empty
    // slots are then passed over: from row 3 with step 1 and row 4 empty, it lands on row 5. step
    // must not be 0, or that walk would stand still. Running off either end leaves the selection
    // as it was, without wrapping.
    int r = listSource.rowOf(current) != nullptr ? current.row + step : step > 0 ? 0 : int(rows.size()) - 1;
    while (r >= 0 && size_t(r) < rows.size() && rows[size_t(r)].preset < 0) r += step;
    if (r < 0 || size_t(r) >= rows.size()) return;
    selectRow(r, zr::ItemSelectReason::Key, false);
    scrollToRow(r);
}

// Cutting touches no file yet; the move happens in paste. Copying with nothing selected empties
// the clipboard.
void PresetManager::copySelection(bool cut) {
    if (library == nullptr) return;
    clipboard.clear();
    for (int n : selectedPresets()) {
        const PresetRec& p = library->index.presets[size_t(n)];
        clipboard.push_back({p.program, p.path, p.key, p.name});
    }
    // Marks which moves were known at this moment, so that clipboardPresets can follow the files
    // from here on.
    clipboardMovesSeen_ = stampsOf(library->index.moves);
    clipboardIsCut = cut;
    status(std::to_string(clipboard.size()) + (cut ? " cut" : " copied") + ": pick a bank (and a slot) and PASTE");
}

// Factory programs match by number and files by path. Items without a match are dropped and the
// order of the rest is kept.
std::vector<int> PresetManager::resolve(const std::vector<ClipItem>& items) const {
    std::vector<int> out;
    const std::vector<PresetRec>& presets = library->index.presets;
    for (const ClipItem& item : items) {
        const auto it = std::find_if(presets.begin(), presets.end(), [&](const PresetRec& p) {
            return item.program >= 0 ? p.program == item.program : p.program < 0 && p.path == item.path;
        });
        if (it != presets.end()) out.push_back(int(it - presets.begin()));
    }
    return out;
}

// Finds the clipboard's presets again, following files whose metadata key has changed since the
// copy. The names of those that cannot be found are added to gone, joined by "; ".
std::vector<int> PresetManager::clipboardPresets(std::string& gone) const {
    const std::vector<PresetRec>& presets = library->index.presets;
    std::vector<ClipItem> items;
    for (const ClipItem& item : clipboard) {
        // Without a key there is no move to follow, so resolve has to find the item as it was
        // copied.
        if (item.key.empty()) {
            items.push_back(item);
            continue;
        }
        // Not moved as far as the library knows (it takes the metadata file
        // in as the paste begins): by its path still.
        const std::optional<std::string> now = followMetaKey(item.key, library->index.moves, clipboardMovesSeen_);
        if (now && *now == item.key) {
            items.push_back(item);
            continue;
        }
        // No key means the trail ends. Otherwise the file now carrying the new key supplies its
        // present path.
        const auto at = !now ? presets.end() : std::find_if(presets.begin(), presets.end(), [&](const PresetRec& p) {
            return p.isFile() && p.key == *now;
        });
        if (at == presets.end())
            gone += (gone.empty() ? "" : "; ") + item.name + " is no longer there";
        else
            items.push_back({-1, at->path});
    }
    return resolve(items);
}

void PresetManager::paste() {
    if (library == nullptr) return;
    if (clipboard.empty()) {
        status("nothing to paste");
        return;
    }
    // Falls back to the user bank when the scope is all presets, favourites or a bank that cannot
    // be written.
    const int target = isBank(scope) && library->index.banks[size_t(scope)].writable() ? scope : userBank();
    int slot = -1;
    // The focused row's slot counts only if the row belongs to the target bank, since a slot
    // number of another bank means nothing there. Otherwise -1 names no slot.
    if (const PresetRow* row = listSource.rowOf(presetList.getSelection().focusIndex.get());
        row != nullptr && row->bank == target)
        slot = row->slot;
    // Taken before the library rescans and renumbers its banks.
    const std::string targetPath = pathOfScope(library->index, target);
    std::string gone;
    const std::vector<int> presets = clipboardPresets(gone);
    std::string err;
    const std::vector<int> made = library->copyPlaced(presets, nullptr, target, slot, clipboardIsCut, false, err);
    if (!gone.empty()) err = err.empty() ? gone : gone + "; " + err;
    // A cut is used up by one paste, whatever came of it, while copied presets can be pasted
    // again.
    if (clipboardIsCut) clipboard.clear();
    // The view moves to the bank pasted into, found again by path because its number may have
    // changed.
    scope = target >= 0 ? scopeOfPath(library->index, targetPath) : kScopeAll;
    scopePath = pathOfScope(library->index, scope);
    std::string message = std::to_string(made.size()) + " pasted";
    if (!err.empty()) message += " - " + err;
    afterChange(message, made.empty() ? -1 : made.front());
}

// Runs the action only once deleteConfirm accepts the press. deleteSelected uses the same
// deleteConfirm, so the button and the Delete key share one pending question.
void PresetManager::confirm(zr::ZRButton* button, void (PresetManager::*action)()) {
    if (deleteConfirm.confirm(button, zr::ZRSystem::getTime())) (this->*action)();
}

// Empty slots are ignored, and so is everything while onLoad is not set.
void PresetManager::load(const zr::ItemIndex& item) {
    const PresetRow* row = listSource.rowOf(item);
    if (row != nullptr && row->preset >= 0 && onLoad) onLoad(row->preset);
}

} // namespace zra
