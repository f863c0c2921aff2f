/*
 * Takes a press of SAVE from the typed name to a stored preset, asking for a second press before a
 * file is replaced. save() first goes through checkReplace(), which lets it go on or stops it with
 * a message; confirmUntil and replacing_ carry the armed state from one press to the next. The
 * library writes the preset first, and applyToSaved() then sets tags and fields on its index
 * entry. addTag() shares the metadata file, and leaves the new tag switched on in the dialog.
 */
#include "zra/presets/preset_save_dialog.h"

#include "zr/runtime/zr_system.h"
#include "zra/presets/file_safe_name.h"
#include "zra/presets/preset_library.h"
#include "zra/presets/same_name.h"

#include <algorithm>

namespace zra {

namespace {

constexpr double kConfirmSeconds = 5.0;

} // namespace

// Relies on save() having tested bankIndex. False means that the save stops here and the status
// line already says why.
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
        // Needs no look at the name, because the user's edit of name or bank drops the
        // confirmation.
        replace = true;
        return true;
    }
    return !askIfTaken(b.dir + "/" + safe + library->config.presetExt);
}

bool PresetSaveDialog::askIfTaken(const std::string& path) {
    std::vector<int> twins;
    const int target = library->replacedBy(path, loadedPreset ? loadedPreset() : -1, &twins);
    if (target >= 0) {
        // The path as the index spells it, not as typed: "pad" typed over "Pad" replaces the file
        // "Pad".
        const std::string replaced = library->index.presets[size_t(target)].path;
        armReplace(replaced, fillFrom(target));
        return true;
    }
    if (twins.empty()) return false;
    // Which one the name means is the user's to say.
    status("several presets in " + library->index.banks[size_t(bankIndex)].path +
           " have that name: " + library->quotedNames(twins) + "; type one as it is written to replace it");
    return true;
}

void PresetSaveDialog::armReplace(const std::string& path, bool filled) {
    // Armed at time 100, SAVE replaces until just before 105; a press at 105 asks again.
    confirmUntil = zr::ZRSystem::getTime() + kConfirmSeconds;
    saveButton->setText(qk::ImmutableString("REPLACE?"));
    replacing_ = path;
    status("\"" + library->fileStem(path) + "\" is in " + library->index.banks[size_t(bankIndex)].path +
           " already: SAVE again to replace it" + (filled ? " - its tags and fields are filled in" : ""));
}

std::string PresetSaveDialog::applyToSaved(int preset, const std::vector<int>& tags,
                                    const std::vector<std::pair<std::string, std::string>>& fields) {
    PresetIndex& index = library->index;
    // Goes through the index's tags, not just those switched on, so that a replaced preset also
    // loses the ones that are off.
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
    // A toggle's position is the tag's id in the index; applyToSaved() compares the two directly.
    for (size_t t = 0; t < tagToggles.size(); ++t)
        if (tagToggles[t]->getValue() != 0) tags.push_back(int(t));
    const auto fields = collectFields();
    std::string err;
    // Copied: a save may rescan, and the banks with it.
    const std::string bankDir = library->index.banks[size_t(bankIndex)].dir;
    const std::string path = bankDir + "/" + fileSafeName(name) + library->config.presetExt;
    // When replacing, the library is given the spelling held in replacing_, which may differ from
    // the typed name.
    const int index = library->saveInstance(bankIndex, -1, name, replace, err, replace ? replacing_ : std::string());
    // Must come before the "occupied" branch, which may arm SAVE again; dropped later, that new
    // confirmation would be lost at once.
    dropConfirmation();
    if (index < 0 && err == "occupied" && !replace) {
        // Another program took the name since the list was read: its file
        // is named as it spells it.
        if (!askIfTaken(path)) {
            // The index knows no such preset, so the folder itself is searched. The leaf after the
            // last slash is compared, and the typed path stands in when no entry matches. There is
            // no metadata to fill in from, hence the false.
            const std::string onDisk = sameNamedEntryIn(bankDir, path.substr(path.rfind('/') + 1));
            armReplace(onDisk.empty() ? path : bankDir + "/" + onDisk, false);
        }
        return;
    }
    if (index < 0) {
        failed(err);
        return;
    }
    const std::string failure = applyToSaved(index, tags, fields);
    // An emptied field is remembered as empty too, so the next opening does not bring the old text
    // back.
    for (const auto& [key, value] : fields)
        if (std::find(rememberedFields.begin(), rememberedFields.end(), key) != rememberedFields.end())
            rememberedValues[key] = value;
    // The bank is reached through the saved preset, as bankIndex may mean another bank after a
    // rescan. Its path is kept rather than its index for the same reason.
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
    const int id = library->index.tagId(tag, true);
    library->writeMeta();
    // The index has the tag now but the dialog has no toggle for it; the rebuild makes one and
    // switches it on, and layout() below gives it a place.
    rebuildKeeping(id);
    tagField.setText(qk::ImmutableString(""));
    layout();
    // Shows the tag as the index holds it, which need not be the typed spelling.
    const std::string stored = id >= 0 && size_t(id) < library->index.tags.size() ? library->index.tags[size_t(id)] : tag;
    status("tag " + stored + " made");
}

} // namespace zra
