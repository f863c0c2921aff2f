/*
 * Steps through one list of presets, the factory ones first and the user's files after them, and
 * keeps the selection, the shown name and the edited mark in step with the plugin instance. Clicks
 * load through loadRow and delete through deleteCurrent, while poll() picks up a row or an editor
 * state that changed in the instance. A snapshot of the parameters taken at load is what later
 * values are compared with. A scan can give a file another row, so the loaded file is found again
 * by its path. A successful load ends in refresh(), which also stores the state in the instance.
 */
#include "zra/presets/preset_bank.h"

#include "zr/file/folder_inside.h"
#include "zr/model/menu_item.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zr_widget.h"
#include "zra/core/data_folders.h"
#include "zra/core/patch_file.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/presets/preset_bank_state.h"
#include "zra/presets/preset_field.h"
#include "zra/widgets/strip_menu.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace zra {

namespace {

// Parameters with this flag do not count as edits in isEdited(), unless editIgnoreFilter is set
// and decides instead.
constexpr unsigned kNotSaved = 0x20;

} // namespace

PresetBank::PresetBank() = default;
PresetBank::~PresetBank() {
    releaseMenuSources();
}

// Also the row of the first user file: with 10 factory presets, userPaths[0] is row 10. Without an
// instance or descriptor the user files start at row 0.
int PresetBank::factoryCount() const {
    return instance != nullptr && instance->descriptor != nullptr ? int(instance->descriptor->numPresets) : 0;
}

bool PresetBank::handleClick(const zr::WidgetEvent& event) {
    // A null target must be refused here, because it would compare equal to a button that is not
    // set.
    if (event.type != zr::EventType::Click || event.target == nullptr || instance == nullptr) return false;
    zr::ZRWidget* t = event.target;
    if (t == previous) step(-1);
    else if (t == next) step(+1);
    else if (t == save) {
        if (saveAction) saveAction(event);
    } else if (t == remove) requestDelete();
    else if (t == browse) {
        if (browseAction) browseAction(event);
    } else return false;
    return true;
}

// One value per parameter, at the parameter's index. An empty snapshot means there is nothing to
// compare with, and isEdited() then answers false.
void PresetBank::takeSnapshot() {
    snapshot.clear();
    if (instance == nullptr) return;
    for (unsigned p = 0, n = instance->numParams(); p < n; ++p) snapshot.push_back(instance->params.plainValue(p));
}

int PresetBank::wrapped(int index) const {
    const int n = total();
    // The remainder of a negative number is negative in C++, hence the added n: for 5 presets, -1
    // gives -1, then 4, then 4, the last row.
    return n < 1 ? 0 : ((index % n) + n) % n;
}

qk::ImmutableString PresetBank::userPathOf(int k) const {
    const int f = factoryCount();
    return k >= f && size_t(k - f) < userPaths.size() ? userPaths[size_t(k - f)] : qk::ImmutableString();
}

void PresetBank::tell(std::string_view path, const char* what, const std::string& reason) const {
    const std::string problem = std::string(path) + ": " + what + ", " + reason;
    zr::ZRSystem::getLogger().log(zr::LogLevel::Warning, qk::ImmutableString("Preset file " + problem));
    if (onProblem) onProblem(problem);
}

// On false the selection, snapshot and edited mark stay as they were. `reason` stays empty when a
// factory preset did not load or the row has no path; step() passes over such a row without a
// message.
bool PresetBank::loadRow(int k, std::string& reason) {
    reason.clear();
    if (k < factoryCount()) {
        if (!instance->loadPreset(uint16_t(k))) return false;
    } else {
        // Read before the file is loaded, since loading overwrites the values that keepFilter
        // wants to keep.
        std::vector<float> kept;
        if (keepFilter)
            for (unsigned p = 0, count = instance->numParams(); p < count; ++p)
                kept.push_back(instance->params.plainValue(p));
        const qk::ImmutableString path = userPathOf(k);
        if (path.empty()) return false;
        if (!loadPatchFile(*instance, path.view(), &reason)) return false;
        // A preset file carries the editor state of its save; the selection
        // made here replaces it.
        seenStateLoads = instance->editorStateLoads.load(std::memory_order_acquire);
        // Without a keepFilter `kept` is empty, so the empty function is not called.
        for (unsigned p = 0; p < kept.size(); ++p)
            if (keepFilter(p) && kept[p] != instance->params.plainValue(p)) instance->setParamFromUi(p, kept[p]);
        // Set together with loaded_ below; if they differed, the next poll would take it for a
        // change made elsewhere.
        instance->presetRow = k;
    }
    current_ = loaded_ = k;
    edited_ = false;
    // Taken after the kept values are put back, so that they do not count as edits, and before
    // refresh(), which stores the snapshot.
    takeSnapshot();
    refresh();
    return true;
}

void PresetBank::apply(int index) {
    if (instance == nullptr || total() < 1) return;
    const int k = wrapped(index);
    std::string reason;
    if (loadRow(k, reason)) return;
    // A factory preset has no file that could have gone, so a new scan would not help.
    if (k < factoryCount()) return;
    if (!reason.empty()) tell(userPathOf(k).view(), "not loaded", reason);
    // The list may have lost the file; the loaded preset is found again by
    // its path.
    rescan();
}

void PresetBank::step(int direction) {
    const int n = total();
    if (instance == nullptr || n < 1) return;
    // Each try counts from this fixed row. With 3 presets, going back from row 0 tries rows 2, 1
    // and then 0 itself, so the loop ends even if none loads.
    const int from = current_;
    bool skipped = false;
    for (int tries = 1; tries <= n; ++tries) {
        const int k = wrapped(from + tries * direction);
        std::string reason;
        if (loadRow(k, reason)) break;
        if (reason.empty()) continue;
        tell(userPathOf(k).view(), "skipped", reason);
        skipped = true;
    }
    // Left until the walk is over, because a scan in between could renumber the rows being walked.
    if (skipped) rescan();
}

qk::ImmutableString PresetBank::currentUserPath() const {
    const int f = factoryCount();
    // With nothing loaded current_ is 0, which without factory presets is also the first user
    // file; the test of loaded_ keeps that file from being taken for the loaded one.
    if (instance == nullptr || loaded_ < 0 || current_ < f || size_t(current_ - f) >= userPaths.size()) return {};
    return userPaths[size_t(current_ - f)];
}

void PresetBank::requestDelete() {
    const qk::ImmutableString target = currentUserPath();
    if (target.empty()) return;
    // A question asked about one file must not be answered by a click meant for another. Paths are
    // compared because a row can come to hold a different file.
    if (target.view() != armedPath.view()) deleteConfirm.disarm();
    armedPath = target;
    if (deleteConfirm.confirm(remove, zr::ZRSystem::getTime())) deleteCurrent();
}

void PresetBank::deleteCurrent() {
    const int f = factoryCount();
    if (instance == nullptr || loaded_ < 0 || current_ < f) return;
    const size_t u = size_t(current_ - f);
    if (u >= userPaths.size()) return;
    std::string why;
    if (!deleteUserFile(userPaths[u].view(), why)) {
        // Still there: the selection stays on it, and the user hears why.
        tell(userPaths[u].view(), "not deleted", why);
        return;
    }
    // Copied before the scan, which renews userPaths.
    const std::string deleted(userPaths[u].view());
    flushUserData();
    scanUserPresets();
    if (total() > 0) {
        // current_ still holds the deleted file's row, where the next preset may stand now.
        // Deleting row 3 therefore loads row 2, and deleting row 0 wraps to the last row.
        step(-1);
    } else {
        instance->presetRow = -1;
        followInstancePreset();
    }
    if (onDeleted) onDeleted(deleted);
}

bool PresetBank::deleteUserFile(std::string_view path, std::string& why) const {
    // Through its folder as reached from the preset folder down: a bank
    // that another user swapped for a link is not deleted in.
    const qk::ImmutableString root = pluginPresetDir(dataFolderName(*instance->descriptor));
    const size_t slash = path.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    const zr::FolderInside way = zr::FolderInside::reach(root.view(), folder);
    if (!way) {
        why = way.why();
        return false;
    }
    // Cleared so that an error left by an earlier call is not given as the reason for this
    // failure.
    errno = 0;
    // For a path without a slash npos + 1 wraps to 0, so the whole path is the file name.
    if (deletePatchFile(way.pathOf(path.substr(slash + 1)))) return true;
    why = errno != 0 ? std::strerror(errno) : "refused";
    return false;
}

void PresetBank::showNoPreset() {
    if (field != nullptr) field->show(qk::ImmutableString("(no preset)"), false);
}

void PresetBank::followInstancePreset() {
    if (instance == nullptr) return;
    const int r = instance->presetRow;
    if (r == loaded_) return;
    // Taken over even when the row is outside the list, so that the next poll finds it equal and
    // does not repeat the work.
    loaded_ = r;
    edited_ = false;
    if (r >= 0 && r < total()) {
        current_ = r;
        takeSnapshot();
        refresh();
        return;
    }
    current_ = 0;
    snapshot.clear();
    // refresh() is not used here, since it would show the name of row 0 as if that preset were
    // loaded.
    showNoPreset();
    updateButtons();
    storeState();
}

void PresetBank::storeState() {
    // Until the first poll has read what the instance holds, writing would
    // replace the restored selection with the fresh one.
    if (instance == nullptr || seenStateLoads < 0) return;
    PresetBankState state;
    state.row = loaded_;
    // A user preset is stored with its path, because its row may differ after the next scan; for a
    // factory preset the path stays empty.
    qk::ImmutableString path;
    loadedEntry(path);
    state.userPath = std::string(path.view());
    state.snapshot = snapshot;
    const std::vector<unsigned char> bytes = encodePresetBankState(state);
    instance->setEditorState(bytes.data(), bytes.size());
}

void PresetBank::restoreState() {
    std::vector<unsigned char> bytes;
    instance->editorState(bytes);
    PresetBankState state;
    // A state saved for another row than the instance now has does not describe this selection, so
    // only the row is followed.
    if (!decodePresetBankState(bytes, state) || state.row != instance->presetRow) {
        followInstancePreset();
        return;
    }
    if (!state.userPath.empty()) {
        // The same file may sit at another row now, or be gone.
        instance->presetRow = -1;
        for (size_t u = 0; u < userPaths.size(); ++u)
            if (userPaths[u].view() == state.userPath) instance->presetRow = factoryCount() + int(u);
    }
    // Neither a row nor the -1 for no preset, so followInstancePreset() does not return early.
    loaded_ = -2;
    followInstancePreset();
    // followInstancePreset() has just taken the current values as its snapshot, which would hide
    // edits made before the state was stored. The stored snapshot is put back if it has one value
    // for each parameter.
    if (loaded_ >= 0 && state.snapshot.size() == instance->numParams()) {
        snapshot = state.snapshot;
        edited_ = isEdited();
        refresh();
    }
}

void PresetBank::poll() {
    if (instance == nullptr) return;
    deleteConfirm.poll(zr::ZRSystem::getTime());
    const int32_t loads = instance->editorStateLoads.load(std::memory_order_acquire);
    // Comes before followInstancePreset(), which may store a fresh state over the one just loaded
    // before it has been read.
    if (loads != seenStateLoads) {
        seenStateLoads = loads;
        restoreState();
    }
    followInstancePreset();
    const bool now = isEdited();
    if (now == edited_) return;
    edited_ = now;
    refresh();
}

bool PresetBank::isEdited() const {
    if (instance == nullptr || snapshot.empty() || instance->numParams() == 0) return false;
    const size_t n = std::min<size_t>(instance->numParams(), snapshot.size());
    for (size_t p = 0; p < n; ++p) {
        // A filter, where set, replaces the test of the flag rather than adding to it.
        if (editIgnoreFilter ? editIgnoreFilter(unsigned(p))
                             : (instance->params.def(unsigned(p)).flags & kNotSaved) != 0)
            continue;
        const float a = snapshot[p], b = instance->params.plainValue(unsigned(p));
        // Relative above 1 and fixed below, so that rounding is not taken for an edit: 200 allows
        // a difference of 0.02, and 0.5 allows 0.0001.
        const float tolerance = std::fabs(a) > 1.0f ? std::fabs(a) * 0.0001f : 0.0001f;
        if (std::fabs(a - b) > tolerance) return true;
    }
    return false;
}

// Factory names come from the descriptor; userNames is read with the factory count taken off the
// row. A row outside the list gives "--".
qk::ImmutableString PresetBank::presetName(int i) const {
    const int f = factoryCount();
    if (i >= 0 && i < f) {
        const char* name = instance->descriptor->presets[i].name;
        return qk::ImmutableString(name != nullptr ? name : "");
    }
    if (i >= f && i < total()) return userNames[size_t(i - f)];
    return qk::ImmutableString("--");
}

qk::ImmutableString PresetBank::presetBank(int i) const {
    const int f = factoryCount();
    if (i >= 0 && i < f) return {};
    if (i >= f && i < total()) return userGroups[size_t(i - f)];
    return qk::ImmutableString("User");
}

void PresetBank::refresh() {
    if (field != nullptr) field->show(presetName(current_), edited_);
    updateButtons();
    storeState();
}

void PresetBank::updateButtons() {
    // "SURE?" answers for the preset it was asked on, not for the next one.
    if (deleteConfirm.armed() != nullptr && currentUserPath().view() != armedPath.view()) deleteConfirm.disarm();
    const int f = factoryCount();
    if (remove != nullptr) remove->setState(zr::WidgetState::Disabled, loaded_ < 0 || current_ < f);
    const bool none = total() == 0;
    if (previous != nullptr) previous->setState(zr::WidgetState::Disabled, none);
    if (next != nullptr) next->setState(zr::WidgetState::Disabled, none);
}

// Has three outcomes: a factory preset gives its row and an empty path, a user file gives -1 and
// its path, and no valid row gives -1 with an empty path. Callers must look at both.
int PresetBank::loadedEntry(qk::ImmutableString& path) const {
    path = qk::ImmutableString();
    if (instance == nullptr) return -1;
    const int r = instance->presetRow;
    if (r < 0 || r >= total()) return -1;
    const int f = factoryCount();
    if (r < f) return r;
    path = userPaths[size_t(r - f)];
    return -1;
}

void PresetBank::rescan() {
    qk::ImmutableString path;
    // Asked before the scan, while the row still matches the old list.
    const int factoryRow = loadedEntry(path);
    scanUserPresets();
    if (instance == nullptr) return;
    if (!path.empty()) {
        // Stays -1 if the path is no longer listed, and the code below then shows that no preset
        // is loaded.
        instance->presetRow = -1;
        for (size_t u = 0; u < userPaths.size(); ++u)
            if (userPaths[u].view() == path.view()) instance->presetRow = factoryCount() + int(u);
    }
    const int row = instance->presetRow;
    // The same preset, perhaps at another row: its snapshot and changed
    // mark stay.
    if (row >= 0 && row < total() && (factoryRow >= 0 || !path.empty()) && !snapshot.empty()) {
        current_ = loaded_ = row;
        refresh();
        return;
    }
    loaded_ = -2;
    followInstancePreset();
}

// `from` and `to` are a file or a folder without its trailing slash. Nothing happens unless the
// loaded preset is that file or lies in that folder.
void PresetBank::followRename(std::string_view from, std::string_view to) {
    qk::ImmutableString path;
    loadedEntry(path);
    const std::string_view loadedPath = path.view();
    // The slash is tested on its own, so that renaming "Bass" does not touch "Bassline/a".
    const bool inFolder = loadedPath.size() > from.size() && loadedPath.starts_with(from) &&
                          loadedPath[from.size()] == '/';
    if (path.empty() || (loadedPath != from && !inFolder)) return;
    // For the file itself the rest is empty. With "Bass" renamed to "Low", "Bass/a" becomes
    // "Low/a".
    const std::string moved = std::string(to) + std::string(loadedPath.substr(from.size()));
    scanUserPresets();
    for (size_t u = 0; u < userPaths.size(); ++u) {
        if (userPaths[u].view() != moved) continue;
        instance->presetRow = factoryCount() + int(u);
        // Setting all three rows together keeps the snapshot and the edited mark, as a rename
        // changes no parameter.
        current_ = loaded_ = instance->presetRow;
        refresh();
        return;
    }
    rescan();
}

// True means that the path is in the list, not that it loaded: apply() reports a failed load
// itself. The folder is scanned only when the present list lacks the path.
bool PresetBank::loadPath(std::string_view path) {
    auto find = [&]() -> int {
        for (size_t u = 0; u < userPaths.size(); ++u)
            if (userPaths[u].view() == path) return int(u);
        return -1;
    };
    int u = find();
    if (u < 0) {
        scanUserPresets();
        u = find();
    }
    if (u < 0) return false;
    apply(factoryCount() + u);
    return true;
}

} // namespace zra
