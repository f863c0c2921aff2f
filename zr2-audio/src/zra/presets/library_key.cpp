#include "zra/presets/library_key.h"

#include <algorithm>

namespace zra {

namespace {

bool plainByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x20 && byte != 0x7f) || c == '\t' || c == '\n' || c == '\r';
}

bool plainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && std::all_of(name.begin(), name.end(), plainByte);
}

// Names between single slashes, neither first nor last.
bool plainPath(std::string_view path) {
    for (;;) {
        const size_t slash = path.find('/');
        if (!plainName(path.substr(0, slash))) return false;
        if (slash == std::string_view::npos) return true;
        path.remove_prefix(slash + 1);
    }
}

} // namespace

bool isPresetKey(std::string_view key) {
    return plainPath(key);
}

bool isPresetOrFolderKey(std::string_view key) {
    if (key.ends_with('/')) key.remove_suffix(1);
    return plainPath(key);
}

bool isSectionKey(std::string_view key) {
    if (!key.starts_with('/')) return plainPath(key);
    key.remove_prefix(1);
    return key.find('/') == std::string_view::npos && plainName(key);
}

} // namespace zra
