#include "zr/styling/css/css_variables.h"

#include <algorithm>

namespace zr::css {

void CSSVariables::set(uint32_t nameId, CSSValue value, uint16_t media) {
    entries_.push_back({nameId, value, 0, media});
    if (value.kind == ValueKind::VarRef) holdsReferences_ = true;
    sorted_ = false;
}

void CSSVariables::ensureSorted() {
    if (sorted_) return;
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // Of entries with the same name and media, the last written stays.
    size_t out = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        bool replaced = false;
        for (size_t j = i + 1; j < entries_.size() && entries_[j].name == entries_[i].name; ++j)
            if (entries_[j].media == entries_[i].media) replaced = true;
        if (!replaced) entries_[out++] = entries_[i];
    }
    entries_.resize(out);
    sorted_ = true;
}

const CSSVariables::Entry* CSSVariables::find(uint32_t nameId) {
    ensureSorted();
    auto it = std::upper_bound(entries_.begin(), entries_.end(), nameId,
                               [](uint32_t id, const Entry& e) { return id < e.name; });
    if (it == entries_.begin() || (it - 1)->name != nameId) return nullptr;
    return &*(it - 1);
}

void CSSVariables::clear() {
    entries_.clear();
    sorted_ = true;
    holdsReferences_ = false;
}

} // namespace zr::css
