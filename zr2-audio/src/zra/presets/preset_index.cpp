#include "zra/presets/preset_index.h"

#include "qk/string/name_key.h"
#include "zra/presets/natural_less.h"

#include <algorithm>
#include <cstdlib>

namespace zra {

namespace {

// Place of a preset without a slot or without an "order" field.
constexpr long long kUnplaced = 1073741824;

// The "order" field as a decimal number, the way strtol reads it.
long long orderOf(const PresetRec& p) {
    auto it = p.meta.fields.find("order");
    if (it == p.meta.fields.end() || it->second.empty()) return kUnplaced;
    return std::strtoll(it->second.c_str(), nullptr, 10);
}

} // namespace

void foldAsciiInPlace(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
}

std::string foldedAscii(std::string_view text) {
    std::string out(text);
    foldAsciiInPlace(out);
    return out;
}

int PresetIndex::bankAt(const std::string& path) {
    for (size_t i = 0; i < banks.size(); ++i)
        if (banks[i].path == path) return int(i);
    BankRec bank;
    bank.path = path;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        bank.parent = bankAt(path.substr(0, slash));
        bank.name = path.substr(slash + 1);
        bank.factory = banks[bank.parent].factory;
        bank.programs = banks[bank.parent].programs;
    } else {
        bank.name = path;
    }
    const int index = int(banks.size());
    if (bank.parent >= 0) banks[bank.parent].children.push_back(index);
    banks.push_back(std::move(bank));
    return index;
}

std::string PresetIndex::cleanTag(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name)
        if (c != '\n' && c != '\r' && c != ',' && c != '[' && c != ']') out.push_back(c);
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

void PresetIndex::syncTagLookup() {
    // A table replaced behind our back (cleared, or assigned anew) is
    // entered again from the start.
    // (Compared as entered: a lookup for every name read would double the
    // cost of reading a long tag line.)
    const bool replaced =
        tagLookupCount > tags.size() || (tagLookupCount > 0 && tags[tagLookupCount - 1] != tagLookupLast);
    if (replaced) {
        tagLookup.clear();
        tagLookupCount = 0;
    }
    if (tagLookupCount == tags.size()) return;
    for (; tagLookupCount < tags.size(); ++tagLookupCount)
        tagLookup.emplace(qk::unicode::nameKey(tags[tagLookupCount]), int(tagLookupCount));
    tagLookupLast = tags.back();
}

int PresetIndex::tagId(const std::string& name, bool add) {
    std::string clean = cleanTag(name);
    syncTagLookup();
    std::string folded = qk::unicode::nameKey(clean);
    if (auto it = tagLookup.find(folded); it != tagLookup.end()) return it->second;
    // Ids are stored in 16 bits; the table never grows past them.
    if (!add || clean.empty() || tags.size() > 0xFFFF) return -1;
    tags.push_back(std::move(clean));
    tagLookup.emplace(std::move(folded), int(tags.size() - 1));
    tagLookupCount = tags.size();
    tagLookupLast = tags.back();
    return int(tags.size() - 1);
}

void PresetIndex::sortBanks() {
    for (BankRec& bank : banks) {
        bank.presets.clear();
        // Stable: folders whose names fold alike keep the order of their bytes.
        std::stable_sort(bank.children.begin(), bank.children.end(),
                         [&](int a, int b) { return naturalLess(banks[a].name, banks[b].name); });
    }
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].bank >= 0 && presets[i].bank < int(banks.size()))
            banks[presets[i].bank].presets.push_back(int(i));
    for (size_t b = 0; b < banks.size(); ++b) sortBank(int(b));
}

void PresetIndex::sortBank(int b) {
    std::vector<int32_t>& list = banks[size_t(b)].presets;
    // What the order looks at, taken once a preset: a slot (unplaced
    // without one), the program, the "order" field and the name's key.
    struct Place {
        int32_t preset;
        long long slot;
        int32_t program;
        long long order;
        std::string name;
    };
    std::vector<Place> places;
    places.reserve(list.size());
    for (int32_t n : list) {
        const PresetRec& p = presets[size_t(n)];
        places.push_back({n, p.slot < 0 ? kUnplaced : p.slot, p.program, p.slot < 0 ? orderOf(p) : kUnplaced,
                          folds_.naturalKey(p.name)});
    }
    std::stable_sort(places.begin(), places.end(), [](const Place& p, const Place& q) {
        if (p.slot != q.slot) return p.slot < q.slot;
        if (p.program >= 0 && q.program >= 0) return p.program < q.program;
        // Both without a slot once their places are equal.
        if (p.slot == kUnplaced && p.order != q.order) return p.order < q.order;
        return p.name < q.name;
    });
    for (size_t i = 0; i < places.size(); ++i) list[i] = places[i].preset;
}

} // namespace zra
