// Reads arbitrary bytes as the save dialog's settings file, writes the
// result and reads that again: the second reading must give the same
// settings, and writing them the same text.
#include "zra/presets/save_dialog_settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "save dialog settings: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    zra::SaveDialogSettings first;
    zra::parseSaveDialogSettings(input, first);
    // A bank path or key with a line feed or a key with "=" cannot come from
    // one line; the reader never makes one.
    if (first.lastBank.find('\n') != std::string::npos) fail("a bank path holds a line feed");
    for (const auto& [key, value] : first.rememberedValues)
        if (key.find('=') != std::string::npos || key.find('\n') != std::string::npos) fail("a key spans lines");
    const std::string text = zra::formatSaveDialogSettings(first);
    zra::SaveDialogSettings second;
    zra::parseSaveDialogSettings(text, second);
    if (second.treeShown != first.treeShown || second.lastBank != first.lastBank) fail("tree or bank changed");
    if (second.rememberedValues != first.rememberedValues) fail("the remembered values changed");
    if (zra::formatSaveDialogSettings(second) != text) fail("the text changed on the second round");
    return 0;
}
