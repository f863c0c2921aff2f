#include "zra/presets/preset_save_dialog.h"

#include "zr/runtime/zr_system.h"
#include "zra/presets/file_safe_name.h"
#include "zra/presets/preset_library.h"

#include <algorithm>

namespace zra {

namespace {

constexpr double kConfirmSeconds = 5.0;

} // namespace

bool PresetSaveDialog::checkReplace(const std::string& name, bool& replace) {
    replace = false;
    const BankRec& b = library->index.banks[size_t(bankIndex)];
    if (b.slotted()) return true;  // the library takes the first free slot
    const std::string safe = fileSafeName(name);
    if (safe.empty()) {
        status("a preset needs a name");
        return false;
    }
    // Armed by the first SAVE: also for a name another program took, which
    // the list does not show yet.
    if (zr::ZRSystem::getTime() < confirmUntil) {
        replace = true;
        return true;
    }
    // Also the name in another normal form or case: that preset is replaced.
    if (library->sameNamedFile(b.dir + "/" + safe + library->config.presetExt) < 0) return true;
    askToReplace(safe, b.path);
    return false;
}

void PresetSaveDialog::askToReplace(const std::string& safe, const std::string& bankPath) {
    confirmUntil = zr::ZRSystem::getTime() + kConfirmSeconds;
    saveButton->setText(qk::ImmutableString("REPLACE?"));
    status("\"" + safe + "\" is in " + bankPath + " already: SAVE again to replace it");
}

std::vector<std::pair<std::string, std::string>> PresetSaveDialog::collectFields() const {
    std::vector<std::pair<std::string, std::string>> out;
    const std::vector<MetaField>& fields = library->config.fields;
    for (size_t i = 0; i < fieldWidgets.size() && i < fields.size(); ++i) {
        std::string value;
        if (auto* edit = zr::typedCast<PmField>(fieldWidgets[i]))
            value = edit->text();
        else if (fields[i].kind == MetaKind::Toggle)
            value.assign(static_cast<zr::ZRButton*>(fieldWidgets[i])->getValue() != 0 ? 1 : 0, '1');
        else if (i < ratings.size() && ratings[i] > 0)
            value = std::to_string(ratings[i]);
        out.emplace_back(fields[i].key, value);
    }
    return out;
}

std::string PresetSaveDialog::applyToSaved(int preset, const std::vector<int>& tags,
                                    const std::vector<std::pair<std::string, std::string>>& fields) {
    PresetIndex& index = library->index;
    for (size_t t = 0; t < index.tags.size(); ++t)
        index.setTag(preset, int(t), std::find(tags.begin(), tags.end(), int(t)) != tags.end());
    for (const auto& [key, value] : fields) index.setField(preset, key, value);
    std::string why;
    return library->writeMeta(&why) ? std::string() : why;
}

void PresetSaveDialog::save() {
    if (library == nullptr) return;
    const std::string name(nameField.getText().view());
    if (bankIndex < 0 || size_t(bankIndex) >= library->index.banks.size()) {
        status("pick a bank to save into");
        return;
    }
    bool replace = false;
    if (!checkReplace(name, replace)) return;
    std::vector<int> tags;
    for (size_t t = 0; t < tagToggles.size(); ++t)
        if (tagToggles[t]->getValue() != 0) tags.push_back(int(t));
    const auto fields = collectFields();
    std::string err;
    const std::string bankPath = library->index.banks[size_t(bankIndex)].path;
    const int index = library->saveInstance(bankIndex, -1, name, replace, err);
    dropConfirmation();
    if (index < 0 && err == "occupied" && !replace) {
        // Another program took the name since the list was read.
        askToReplace(fileSafeName(name), bankPath);
        return;
    }
    if (index < 0) {
        failed(err);
        return;
    }
    const std::string failure = applyToSaved(index, tags, fields);
    for (const auto& [key, value] : fields)
        if (std::find(rememberedFields.begin(), rememberedFields.end(), key) != rememberedFields.end())
            rememberedValues[key] = value;
    lastBank = library->index.banks[size_t(library->index.presets[size_t(index)].bank)].path;
    writeSettings();
    if (onSaved) onSaved(index);
    // Open, so that the word is read: the preset is saved, its tags and
    // fields stay in memory for the next write.
    if (!failure.empty()) {
        status("saved, but its tags and fields could not be saved: " + failure);
        return;
    }
    close();
}

void PresetSaveDialog::addTag() {
    if (library == nullptr) return;
    const std::string tag = PresetIndex::cleanTag(tagField.getText().view());
    if (tag.empty()) return;
    std::vector<int> on;
    for (size_t t = 0; t < tagToggles.size(); ++t)
        if (tagToggles[t]->getValue() != 0) on.push_back(int(t));
    const int id = library->index.tagId(tag, true);
    library->writeMeta();
    if (id >= 0) on.push_back(id);
    // Typed texts, on/off states and ratings survive the rebuild.
    std::vector<std::string> texts(fieldWidgets.size());
    std::vector<int> values(fieldWidgets.size(), 0);
    for (size_t i = 0; i < fieldWidgets.size(); ++i) {
        if (auto* edit = zr::typedCast<PmField>(fieldWidgets[i])) texts[i] = edit->text();
        else values[i] = static_cast<zr::ZRButton*>(fieldWidgets[i])->getValue();
    }
    std::vector<int> kept = ratings;
    rebuild();
    const std::vector<MetaField>& fields = library->config.fields;
    for (size_t i = 0; i < fieldWidgets.size() && i < texts.size(); ++i) {
        if (auto* edit = zr::typedCast<PmField>(fieldWidgets[i])) edit->setText(qk::ImmutableString(texts[i]));
        else if (i < fields.size() && fields[i].kind == MetaKind::Toggle)
            static_cast<zr::ZRButton*>(fieldWidgets[i])->setValue(values[i]);
    }
    kept.resize(fieldWidgets.size(), 0);
    ratings = kept;
    for (size_t i = 0; i < fieldWidgets.size(); ++i) showRating(int(i));
    for (int t : on)
        if (t >= 0 && size_t(t) < tagToggles.size()) tagToggles[size_t(t)]->setValue(1);
    tagField.setText(qk::ImmutableString(""));
    layout();
    const std::string stored = id >= 0 && size_t(id) < library->index.tags.size() ? library->index.tags[size_t(id)] : tag;
    status("tag " + stored + " made");
}

} // namespace zra
