#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zra {

class PresetIndex;

// One row of the preset browser's list: a preset (-1 for an empty slot),
// the bank it is listed for and the slot it stands for.
struct PresetRow {
    int32_t preset = -1;
    int32_t bank = -1;
    int32_t slot = -1;
    bool operator==(const PresetRow&) const = default;
};

// Scope values of the bank tree: all presets, favourites, or bank n >= 0.
inline constexpr int kScopeAll = -1, kScopeFavourites = -2;
// The favourites scope by name; no bank path starts with this byte.
inline constexpr std::string_view kFavouritesPath = "\x01" "favourites";

// Scopes by name, so that a selection survives a rescan that renumbers the
// banks; a path that names no bank gives all presets.
int scopeOfPath(const PresetIndex& index, std::string_view path);
std::string pathOfScope(const PresetIndex& index, int scope);

// What the user asked the list to show.
struct PresetFilter {
    std::string search;
    std::vector<int> tags;       // tag ids whose chips are on
    int scope = kScopeAll;
    bool favouritesOnly = false; // the star filter
    std::string favoriteKey;     // the library's favourite field
};

// The list for a filter: a bank listing (slot rows for a slotted bank,
// then its unplaced presets) when nothing narrows the bank, else the
// matches of a search. Returns the status line summary.
struct PresetRows {
    std::vector<PresetRow> rows;
    std::vector<int> matches;
    bool searchMode = false;
    std::string summary;
};
PresetRows buildPresetRows(const PresetIndex& index, const PresetFilter& filter);

} // namespace zra
