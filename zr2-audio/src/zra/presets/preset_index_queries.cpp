/*
 * Gives presets their titles and search texts, changes their fields and tags, and lists banks and
 * presets in display order. setField and setTag rebuild the preset's search text at once, because
 * filter looks for the typed words in that stored text and never in the fields themselves. The
 * order of the results comes from the banks' child and preset lists, so sortBanks must have run
 * before.
 */
#include "zra/presets/preset_index.h"

#include "qk/string/normal_form.h"

#include <algorithm>

namespace zra {

namespace {

// A missing field, an empty one and "0" count as not set; any other text, even "00", counts as
// set.
bool markSet(const PresetMeta& meta, const std::string& key) {
    auto it = meta.fields.find(key);
    return it != meta.fields.end() && !it->second.empty() && it->second != "0";
}

bool carriesTag(const PresetMeta& meta, int tag) {
    return std::find(meta.tags.begin(), meta.tags.end(), uint16_t(tag)) != meta.tags.end();
}

// Runs of spaces give no empty words, so a text of spaces alone yields none and filter then lets
// every search text pass.
void splitWords(std::string text, std::vector<std::string>& words) {
    qk::unicode::foldInPlace(text);
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(start, end - start));
        at = end;
    }
}

} // namespace

// The slot's label goes in front only where the bank's layout can make one; an unnamed preset in
// such a slot shows the label alone.
std::string PresetIndex::title(int n) const {
    const PresetRec& p = presets[n];
    if (p.bank >= 0 && p.slot >= 0) {
        const BankRec& bank = banks[p.bank];
        if (bank.slotted() && bank.layout->slotLabel) {
            std::string label = bank.layout->slotLabel(p.slot);
            if (p.name.empty()) return label;
            return label + " " + p.name;
        }
    }
    return p.name;
}

// The parts are parted by line breaks so that a word cannot match across two of them: name "Pad"
// and tag "Bass" are not found by "padbass".
void PresetIndex::rebuildHay(int n) {
    PresetRec& p = presets[n];
    std::string hay = title(n);
    if (p.bank >= 0) {
        hay += '\n';
        hay += banks[p.bank].path;
    }
    for (uint16_t tag : p.meta.tags) {
        if (tag >= tags.size()) continue;
        hay += '\n';
        hay += tags[tag];
    }
    for (const MetaField& field : fields) {
        if (!field.searchable || (field.kind != MetaKind::Text && field.kind != MetaKind::LongText)) continue;
        auto it = p.meta.fields.find(field.key);
        if (it == p.meta.fields.end() || it->second.empty()) continue;
        hay += '\n';
        hay += it->second;
    }
    // Folded because filter's words are folded too.
    folds_.fold(hay);
    p.hay = std::move(hay);
}

void PresetIndex::setField(int n, const std::string& key, const std::string& value) {
    // An empty value removes the field; if the base has one, saveMeta still records the removal as
    // "key=".
    if (value.empty())
        presets[n].meta.fields.erase(key);
    else
        presets[n].meta.fields[key] = value;
    rebuildHay(n);
}

void PresetIndex::setTag(int n, int tag, bool on) {
    std::vector<uint16_t>& list = presets[n].meta.tags;
    auto it = std::find(list.begin(), list.end(), uint16_t(tag));
    // A new tag goes to the end, and setting one that is already there changes nothing.
    if (on && it == list.end()) list.push_back(uint16_t(tag));
    if (!on && it != list.end()) list.erase(it);
    rebuildHay(n);
}

// Lists a bank before its children, depth first. The stack is filled backwards so that the first
// child comes off first: roots 0 and 3, with 2 and 1 under 0, give 0, 2, 1, 3.
void PresetIndex::treeOrder(int bank, std::vector<int>& out) const {
    out.clear();
    std::vector<int> stack;
    if (bank >= 0) {
        stack.push_back(bank);
    } else {
        for (int i = int(banks.size()) - 1; i >= 0; --i)
            if (banks[i].parent < 0) stack.push_back(i);
    }
    while (!stack.empty()) {
        const int b = stack.back();
        stack.pop_back();
        out.push_back(b);
        const std::vector<int32_t>& children = banks[b].children;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
}

// A preset must pass every test, and an empty one lets all through. Words match anywhere in the
// text, so "ass" finds "bass".
void PresetIndex::filter(const Query& q, std::vector<int>& out) const {
    out.clear();
    std::vector<std::string> words;
    splitWords(q.text, words);
    std::vector<int> order;
    treeOrder(q.bank, order);
    for (int b : order) {
        for (int n : banks[b].presets) {
            const PresetRec& p = presets[n];
            const bool tagsMatch =
                std::all_of(q.tags.begin(), q.tags.end(), [&](int t) { return carriesTag(p.meta, t); });
            if (!tagsMatch) continue;
            if (!q.field.empty() && !markSet(p.meta, q.field)) continue;
            const bool wordsMatch = std::all_of(words.begin(), words.end(), [&](const std::string& w) {
                return p.hay.find(w) != std::string::npos;
            });
            if (wordsMatch) out.push_back(n);
        }
    }
}

} // namespace zra
