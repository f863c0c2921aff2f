#include "zra/presets/preset_manager.h"

#include "zr/runtime/zr_system.h"
#include "zra/presets/preset_library.h"

#include <algorithm>

namespace zra {

namespace {

constexpr double kConfirmSeconds = 5.0;

} // namespace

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

void PresetManager::deleteSelected() {
    if (library == nullptr) return;
    const int deleted = library->remove(selectedPresets());
    afterChange(deleted > 0 ? std::to_string(deleted) + " deleted" : "nothing deleted (factory programs cannot be)", -1);
}

void PresetManager::confirm(zr::ZRButton* button, void (PresetManager::*action)()) {
    const double now = zr::ZRSystem::getTime();
    if (button == confirmButton && now < confirmUntil) {
        button->setText(confirmText);
        confirmButton = nullptr;
        (this->*action)();
        return;
    }
    if (confirmButton != nullptr) confirmButton->setText(confirmText);
    confirmText = button->getText();
    confirmButton = button;
    confirmUntil = now + kConfirmSeconds;
    button->setText(qk::ImmutableString("SURE?"));
}

} // namespace zra
