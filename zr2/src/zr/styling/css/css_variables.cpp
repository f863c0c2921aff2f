#include "zr/styling/css/css_variables.h"

#include <algorithm>

namespace zr::css {

void CSSVariables::set(uint32_t nameId, CSSValue value, uint16_t media) {
    lastByName_[nameId] = uint32_t(entries_.size());
    entries_.push_back({nameId, value, 0, media});
    if (value.kind == ValueKind::VarRef) holdsReferences_ = true;
    sorted_ = false;
}

void CSSVariables::ensureSorted() {
    if (sorted_) return;
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // Of entries with the same name and media, the last written stays: the
    // entries are walked from the end, keeping a media of a name the first
    // time it is seen, and the kept ones are then put back in order.
    std::vector<Entry> kept;
    std::vector<uint16_t> seenMedia;
    kept.reserve(entries_.size());
    for (size_t end = entries_.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && entries_[begin - 1].name == entries_[end - 1].name)
            --begin;
        seenMedia.clear();
        for (size_t i = end; i-- > begin;) {
            if (std::find(seenMedia.begin(), seenMedia.end(), entries_[i].media) != seenMedia.end()) continue;
            seenMedia.push_back(entries_[i].media);
            kept.push_back(entries_[i]);
        }
        end = begin;
    }
    std::reverse(kept.begin(), kept.end());
    entries_.swap(kept);
    // Within a name the order of writing is kept, so the last of a run is
    // the last written.
    lastByName_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
        lastByName_[entries_[i].name] = uint32_t(i);
    sorted_ = true;
}

const CSSVariables::Entry* CSSVariables::find(uint32_t nameId) const {
    auto it = lastByName_.find(nameId);
    return it == lastByName_.end() ? nullptr : &entries_[it->second];
}

void CSSVariables::clear() {
    entries_.clear();
    lastByName_.clear();
    sorted_ = true;
    holdsReferences_ = false;
}

} // namespace zr::css
