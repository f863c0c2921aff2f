/*
 * Checks keys as text alone: plainPath splits one at its slashes and has zr::isPlainEntryName
 * judge each name, and the three public checks differ in the slash they allow at either end.
 */
#include "zra/presets/library_key.h"

#include "zr/file/entry_name.h"

namespace zra {

namespace {

// Names between single slashes, neither first nor last.
bool plainPath(std::string_view path) {
    for (;;) {
        const size_t slash = path.find('/');
        if (!zr::isPlainEntryName(path.substr(0, slash))) return false;
        if (slash == std::string_view::npos) return true;
        path.remove_prefix(slash + 1);
    }
}

} // namespace

bool isPresetKey(std::string_view key) {
    return plainPath(key);
}

bool isPresetOrFolderKey(std::string_view key) {
    // One slash comes off, no more: "Pads//" still leaves an empty last name to be judged.
    if (key.ends_with('/')) key.remove_suffix(1);
    return plainPath(key);
}

bool isSectionKey(std::string_view key) {
    if (!key.starts_with('/')) return plainPath(key);
    key.remove_prefix(1);
    return key.find('/') == std::string_view::npos && zr::isPlainEntryName(key);
}

} // namespace zra
