/*
 * Turns a preset index and a filter into the rows and summary of the browser's list, and
 * translates between scope numbers and scope paths. buildPresetRows takes one of two ways: a bank
 * that nothing narrows is listed by listBank, and anything else runs as a query over the index and
 * is marked as a search. No state is kept here and the index is only read.
 */
#include "zra/presets/preset_rows.h"

#include "zra/presets/preset_index.h"

namespace zra {

namespace {

bool onlySpaces(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string counted(size_t n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); }

void listBank(const PresetIndex& index, int bank, PresetRows& out) {
    const BankRec& b = index.banks[size_t(bank)];
    if (!b.slotted()) {
        for (int n : b.presets) out.rows.push_back({n, bank, index.presets[size_t(n)].slot});
        return;
    }
    // Starts with every slot empty, so that gaps get rows too. With 4 slots, preset 7 in slot 2
    // and preset 9 without a slot, the rows hold -1, -1, 7, -1 and then 9.
    std::vector<int> table(size_t(b.layout->slots), -1);
    std::vector<int> unplaced;
    for (int n : b.presets) {
        const int slot = index.presets[size_t(n)].slot;
        if (slot >= 0 && slot < b.layout->slots)
            table[size_t(slot)] = n;
        else
            unplaced.push_back(n);
    }
    for (size_t i = 0; i < table.size(); ++i) out.rows.push_back({table[i], bank, int(i)});
    for (int n : unplaced) out.rows.push_back({n, bank, -1});
}

std::string bankSummary(const BankRec& b) {
    std::string text = b.path + ": ";
    if (b.slotted())
        text += std::to_string(b.presets.size()) + " of " + std::to_string(b.layout->slots) + " slots";
    else
        text += counted(b.presets.size(), " preset", " presets");
    if (!b.writable()) text += ", read-only";
    return text;
}

} // namespace

int scopeOfPath(const PresetIndex& index, std::string_view path) {
    if (path.empty()) return kScopeAll;
    if (path == kFavouritesPath) return kScopeFavourites;
    for (size_t n = 0; n < index.banks.size(); ++n)
        if (index.banks[n].path == path) return int(n);
    return kScopeAll;
}

std::string pathOfScope(const PresetIndex& index, int scope) {
    if (scope == kScopeFavourites) return std::string(kFavouritesPath);
    // The empty path is what scopeOfPath reads back as all presets.
    if (scope < 0 || size_t(scope) >= index.banks.size()) return {};
    return index.banks[size_t(scope)].path;
}

PresetRows buildPresetRows(const PresetIndex& index, const PresetFilter& filter) {
    PresetRows out;
    const bool isBank = filter.scope >= 0 && size_t(filter.scope) < index.banks.size();
    PresetIndex::Query query;
    query.text = filter.search;
    query.tags = filter.tags;
    query.bank = isBank ? filter.scope : -1;
    if (filter.scope == kScopeFavourites || filter.favouritesOnly) query.field = filter.favoriteKey;
    // A search of spaces alone counts as none, so the bank keeps showing its empty slots.
    if (isBank && onlySpaces(query.text) && query.tags.empty() && query.field.empty()) {
        listBank(index, filter.scope, out);
        out.summary = bankSummary(index.banks[size_t(filter.scope)]);
        return out;
    }
    out.searchMode = true;
    index.filter(query, out.matches);
    // Matches can come from different banks, so each row takes the bank and slot of its own
    // preset.
    for (int n : out.matches) out.rows.push_back({n, index.presets[size_t(n)].bank, index.presets[size_t(n)].slot});
    out.summary = counted(out.matches.size(), " preset", " presets");
    return out;
}

} // namespace zra
