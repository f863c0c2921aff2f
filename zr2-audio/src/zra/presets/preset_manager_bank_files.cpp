/*
 * Moves banks between the library and files the user picks. Both directions open a chooser through
 * openBankFileDialog, which hands the chosen path to a callback that runs importFrom or exportTo.
 * The callback can run well after the command that opened the chooser, so the library and the bank
 * are looked up again there. An import changes the scope and reloads the panel, while an export
 * ends with a line in the status display.
 */
#include "zra/presets/preset_manager.h"

#include "zr/file/directory_iterator.h"
#include "zr/runtime/context_services.h"
#include "zra/core/data_folders.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/presets/file_safe_name.h"
#include "zra/presets/preset_library.h"

namespace zra {

namespace {

// Folds ASCII letters only; other bytes must match exactly. The length test comes first because
// the unsigned subtraction would wrap for a text shorter than its suffix. With "Pads.BNK" and
// ".bnk", four characters are dropped and the remaining ".BNK" matches.
bool endsWithFolded(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    text.remove_prefix(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(text[i]) != fold(suffix[i])) return false;
    }
    return true;
}

constexpr const char* kNoFileChooser = "no file chooser available: install zenity";

} // namespace

// A missing chooser can show up in two ways, open returning false or an answer with shown unset,
// and both give the same message. A cancelled dialog does nothing, and of several chosen paths
// only the first is used.
void PresetManager::openBankFileDialog(zr::FileDialog& dialog, std::function<void(const std::string&)> onPath) {
    auto answer = [this, onPath = std::move(onPath)](const zr::FileDialogResult& result) {
        if (!result.shown) status(kNoFileChooser);
        if (result.accepted && !result.paths.empty()) onPath(std::string(result.paths.front().view()));
    };
    if (!dialog.open(this, qk::Function<void(const zr::FileDialogResult&)>(std::move(answer)))) status(kNoFileChooser);
}

std::string PresetManager::bankExt() const { return library->bankFileExt(); }

void PresetManager::importBank() {
    if (library == nullptr) return;
    zr::FileDialog dialog(zr::FileDialogKind::Open);
    dialog.setTitle(qk::ImmutableString("Import a bank"));
    // The filter takes extensions without their dot, so ".bnk" goes in as "bnk". The extension
    // must not be empty, since substr(1) throws on an empty string.
    std::vector<qk::ImmutableString> extensions{qk::ImmutableString(bankExt().substr(1))};
    for (const PresetLibrary::BankFormat& format : library->formats)
        if (format.importer)
            for (const std::string& ext : format.extensions) extensions.emplace_back(ext);
    dialog.addFilter(qk::ImmutableString("Banks"), extensions);
    openBankFileDialog(dialog, [this](const std::string& path) { importFrom(path); });
}

void PresetManager::importFrom(const std::string& path) {
    if (library == nullptr) return;
    std::string err;
    const int bank = library->importAny(path, err);
    if (bank < 0) {
        afterChange("not imported: " + err, -1);
        return;
    }
    // Set before afterChange so that its reload already shows the imported bank.
    scope = bank;
    scopePath = pathOfScope(library->index, bank);
    // A damaged file imports what could be read; the warning follows.
    std::string message = "imported into " + library->index.banks[size_t(bank)].path;
    if (!err.empty()) message += " - " + err;
    afterChange(message, -1);
}

// The bank must be a valid index, which exportBank checks first. The name passes through
// fileSafeName because it becomes part of a path.
std::string PresetManager::exportDefaultPath(int bank) const {
    const char* plugin = library->instance != nullptr && library->instance->descriptor != nullptr
                             ? dataFolderName(*library->instance->descriptor)
                             : "";
    const std::string folder(pluginRecordingDir(plugin).view());
    zr::makeDirTree(zr::FilePath(folder));
    return folder + "/" + fileSafeName(library->index.banks[size_t(bank)].name) + bankExt();
}

void PresetManager::exportBank() {
    if (!isBank(scope)) return;
    const int bank = scope;
    zr::FileDialog dialog(zr::FileDialogKind::Save);
    dialog.setTitle(qk::ImmutableString("Export " + library->index.banks[size_t(bank)].path));
    const qk::ImmutableString own[] = {qk::ImmutableString(bankExt().substr(1))};
    dialog.addFilter(qk::ImmutableString("Bank file (" + bankExt() + ")"), own);
    for (const PresetLibrary::BankFormat& format : library->formats) {
        // Formats that can only be imported are not offered, and one with several extensions
        // proposes just its first.
        if (!format.exporter || format.extensions.empty()) continue;
        const qk::ImmutableString first[] = {qk::ImmutableString(format.extensions.front())};
        dialog.addFilter(qk::ImmutableString(format.name), first);
    }
    dialog.setDefaultPath(qk::ImmutableString(exportDefaultPath(bank)));
    // By its path: a rescan while the chooser is open renumbers the banks.
    openBankFileDialog(dialog, [this, bankPath = library->index.banks[size_t(bank)].path](const std::string& path) {
        exportTo(bankPath, path);
    });
}

void PresetManager::exportTo(const std::string& bankPath, std::string path) {
    if (library == nullptr) return;
    // The path may no longer lead to a bank, hence the isBank test before the index is used.
    const int bank = scopeOfPath(library->index, bankPath);
    if (!isBank(bank)) {
        status("not written: the bank " + bankPath + " is gone");
        return;
    }
    std::string err;
    bool ok = false;
    const PresetLibrary::BankFormat* format = library->formatFor(path);
    if (format != nullptr && format->exporter) {
        ok = format->exporter(*library, bank, path, err);
    } else {
        // Also reached by a known format without an exporter. "Pads" becomes "Pads.bnk" where that
        // is the library's extension, "Pads.BNK" stays as it is, and "Pads.xyz" becomes
        // "Pads.xyz.bnk".
        if (!endsWithFolded(path, bankExt())) path += bankExt();
        ok = library->exportBank(bank, path, err);
    }
    status(ok ? "written " + path : "not written: " + err);
}

} // namespace zra
