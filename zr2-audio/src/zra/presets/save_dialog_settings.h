#pragma once

#include <map>
#include <string>
#include <string_view>

namespace zra {

// The save dialog's memory across runs, kept as "key=value" lines in a
// file inside the preset folder.
struct SaveDialogSettings {
    bool treeShown = false;
    std::string lastBank;
    std::map<std::string, std::string> rememberedValues;
};

// The whole file: the tree line, the bank line, then one "field." line per
// remembered value in key order. Line feeds inside a value become spaces so
// that every entry stays on its own line.
std::string formatSaveDialogSettings(const SaveDialogSettings& settings);

// Applies the file's lines to `settings`. Only the keys present change a
// member; lines without "=" and unknown keys are skipped. Keys and values are
// taken byte for byte (no trimming, carriage returns stay).
void parseSaveDialogSettings(std::string_view text, SaveDialogSettings& settings);

} // namespace zra
