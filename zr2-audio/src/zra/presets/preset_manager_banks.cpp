#include "zra/presets/preset_manager.h"

#include "zra/presets/preset_library.h"

namespace zra {

// A new bank goes into the selected user bank, beside a slotted one, and to
// the top level from the user bank, a factory bank or a fixed row.
int PresetManager::newBankParent() const {
    const std::vector<BankRec>& banks = library->index.banks;
    auto usable = [&](int n) { return isBank(n) && banks[size_t(n)].writable() && n != userBank(); };
    int parent = usable(scope) ? scope : -1;
    if (parent >= 0 && banks[size_t(parent)].slotted()) {
        parent = banks[size_t(parent)].parent;
        if (!usable(parent)) parent = -1;
    }
    return parent;
}

void PresetManager::newBank() {
    if (library == nullptr) return;
    std::string err;
    const int made = library->newBank(newBankParent(), "New Bank", err);
    if (made < 0) {
        status("no bank made: " + err);
        return;
    }
    scope = made;
    scopePath = pathOfScope(library->index, made);
    afterChange("made " + library->index.banks[size_t(made)].path + " - type its name, Enter", -1);
    editScopePending = true;
}

void PresetManager::duplicateBank() {
    if (!isBank(scope)) return;
    std::string err;
    const int made = library->duplicateBank(scope, err);
    if (made < 0) {
        status("not duplicated: " + err);
        return;
    }
    scope = made;
    scopePath = pathOfScope(library->index, made);
    std::string message = "copied to " + library->index.banks[size_t(made)].path;
    if (!err.empty()) message += " - " + err;
    afterChange(message, -1);
}

void PresetManager::deleteBank() {
    if (!isBank(scope)) return;
    const std::string path = library->index.banks[size_t(scope)].path;
    std::string err;
    library->deleteBank(scope, err);
    // Even a refused delete falls back to all presets.
    scope = kScopeAll;
    scopePath.clear();
    afterChange(err.empty() ? "deleted " + path : err, -1);
}

} // namespace zra
