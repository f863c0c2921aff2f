/*
 * Writes the dialog's remembered state as lines of key=value and reads it back, with metadata
 * fields told apart from the other keys by a prefix.
 */
#include "zra/presets/save_dialog_settings.h"

namespace zra {

namespace {

constexpr std::string_view kFieldPrefix = "field.";

// A line break inside a value would start a new line, which the parser would take for an entry of
// its own.
std::string oneLine(std::string_view value) {
    std::string out(value);
    for (char& c : out)
        if (c == '\n') c = ' ';
    return out;
}

void applyLine(std::string_view line, SaveDialogSettings& settings) {
    // Only the first '=' splits, so "field.author=a=b" gives author the value "a=b". Lines without
    // one, and unknown keys, are skipped.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    if (key == "tree")
        settings.treeShown = value == "1";
    else if (key == "bank")
        settings.lastBank = std::string(value);
    else if (key.starts_with(kFieldPrefix))
        settings.rememberedValues[std::string(key.substr(kFieldPrefix.size()))] = std::string(value);
}

} // namespace

std::string formatSaveDialogSettings(const SaveDialogSettings& settings) {
    std::string text = "tree=";
    text += settings.treeShown ? '1' : '0';
    text += "\nbank=";
    text += settings.lastBank;
    text += '\n';
    for (const auto& [key, value] : settings.rememberedValues) {
        text += kFieldPrefix;
        text += key;
        text += '=';
        text += oneLine(value);
        text += '\n';
    }
    return text;
}

// Settings the text does not mention keep their value, and of repeated keys the last one counts.
void parseSaveDialogSettings(std::string_view text, SaveDialogSettings& settings) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        applyLine(text.substr(0, end), settings);
        // The last line may lack its line break; substr with npos has already taken it whole.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

} // namespace zra
