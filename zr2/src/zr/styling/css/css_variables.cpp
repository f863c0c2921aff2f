/*
 * Keeps variable values by name hash, merges sheet tables into a context's table and resolves the
 * references between them. set appends, and lastByName_ holds positions in entries_, so whatever
 * reorders the entries has to rebuild that index, as ensureSorted does. mergeMissingFrom lets
 * names already present win, which makes the order of merging the order of precedence. flatten
 * then replaces references by final values; varColor and varFloat do not follow references and
 * return their fallback for one that is left.
 */
#include "zr/styling/css/css_variables.h"

#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_environment.h"
#include "zr/styling/css/style_sheet.h"

#include <algorithm>

namespace zr::css {

// An older entry of the same name stays in entries_ until the next ensureSorted, but find already
// returns the new one.
void CSSVariables::set(uint32_t nameId, CSSValue value, uint16_t media) {
    lastByName_[nameId] = uint32_t(entries_.size());
    entries_.push_back({nameId, value, 0, media});
    if (value.kind == ValueKind::VarRef) holdsReferences_ = true;
    sorted_ = false;
}

void CSSVariables::ensureSorted() const {
    if (sorted_) return;
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.nameHash < b.nameHash; });
    // Of entries with the same name and media, the last written stays: the
    // entries are walked from the end, keeping a media of a name the first
    // time it is seen, and the kept ones are then put back in order.
    std::vector<Entry> kept;
    std::vector<uint16_t> seenMedia;
    kept.reserve(entries_.size());
    for (size_t end = entries_.size(); end > 0;) {
        size_t begin = end - 1;
        // Grows [begin, end) to the run of one name. If that name was written under media 0, 3 and
        // 0, the walk below keeps the last 0 and the 3, and the final reverse leaves them as 3, 0.
        while (begin > 0 && entries_[begin - 1].nameHash == entries_[end - 1].nameHash)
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
        lastByName_[entries_[i].nameHash] = uint32_t(i);
    sorted_ = true;
}

// The pointer leads into entries_, so a later set or sort can invalidate it.
const CSSVariables::Entry* CSSVariables::find(uint32_t nameId) const {
    auto it = lastByName_.find(nameId);
    return it == lastByName_.end() ? nullptr : &entries_[it->second];
}

void CSSVariables::clear() {
    entries_.clear();
    sheets_.clear();
    lastByName_.clear();
    sorted_ = true;
    holdsReferences_ = false;
}

// Both handles count from 1 with 0 for none: aux 3 reads fallback 2 of the sheet.
CSSValue CSSVariables::fallbackOf(CSSValue ref, uint16_t sheetIndex) const {
    if (ref.kind != ValueKind::VarRef || ref.aux == 0 || sheetIndex == 0 || sheetIndex > sheets_.size())
        return CSSValue::invalid();
    const StyleSheet* sheet = sheets_[sheetIndex - 1];
    return sheet != nullptr ? sheet->getVarFallback(uint16_t(ref.aux - 1)) : CSSValue::invalid();
}

void CSSVariables::mergeMissingFrom(const CSSVariables& from, const StyleSheet* sheet, const StyleContext& ctx) {
    ensureSorted();
    from.ensureSorted();
    uint16_t sheetIndex = 0;
    if (sheet != nullptr) {
        auto it = std::find(sheets_.begin(), sheets_.end(), sheet);
        if (it == sheets_.end()) it = sheets_.insert(sheets_.end(), sheet);
        sheetIndex = uint16_t(it - sheets_.begin() + 1);
    }
    // Only the sorted part present at the start is searched. Entries added below do not hide each
    // other, so when several media variants of a new name match, all join and find returns the
    // last.
    const size_t present = entries_.size();
    auto byName = [](const Entry& e, uint32_t name) { return e.nameHash < name; };
    for (const Entry& e : from.entries_) {
        if (e.media != 0 && !ctx.mediaConditionMatches(sheet, e.media)) continue;
        auto old = std::lower_bound(entries_.begin(), entries_.begin() + ptrdiff_t(present), e.nameHash, byName);
        if (old != entries_.begin() + ptrdiff_t(present) && old->nameHash == e.nameHash) continue;
        set(e.nameHash, e.value, 0);
        // set leaves the sheet at 0, so it is filled in afterwards; fallbackOf needs it to find
        // the fallback again.
        entries_.back().sheetIndex = sheetIndex;
    }
}

void CSSVariables::flatten() {
    ensureSorted();
    if (!holdsReferences_) return;
    constexpr int kMaxSteps = 16;
    for (Entry& entry : entries_) {
        if (entry.value.kind != ValueKind::VarRef) continue;
        uint32_t seen[kMaxSteps];
        int seenCount = 0;
        // The entry's own name comes first, so a variable that refers to itself is caught as a
        // cycle.
        seen[seenCount++] = entry.nameHash;
        CSSValue value = entry.value;
        uint16_t sheetIndex = entry.sheetIndex;
        for (int step = 0; step < kMaxSteps && value.kind == ValueKind::VarRef; ++step) {
            const uint32_t name = value.payload;
            if (const Entry* hit = find(name)) {
                if (std::find(seen, seen + seenCount, name) != seen + seenCount) {
                    value = CSSValue::invalid();
                    break;
                }
                if (seenCount < kMaxSteps) seen[seenCount++] = name;
                value = hit->value;
                // The sheet follows the value, because the fallback handle of the next reference
                // belongs to the sheet that declared it.
                sheetIndex = hit->sheetIndex;
            } else {
                // A fallback can be a reference itself; the loop then goes on with it.
                value = fallbackOf(value, sheetIndex);
            }
        }
        if (value.kind == ValueKind::VarRef) value = CSSValue::invalid();
        entry.value = value;
        entry.sheetIndex = sheetIndex;
    }
    holdsReferences_ = false;
}

namespace {

const CSSVariables::Entry* lookUp(const StyleContext* ctx, uint32_t nameHash) {
    if (ctx == nullptr && styleEnvironment().defaultContext != nullptr) ctx = styleEnvironment().defaultContext();
    return ctx != nullptr ? ctx->variables.find(nameHash) : nullptr;
}

} // namespace

qk::Color varColor(const StyleContext* ctx, uint32_t nameHash, qk::Color fallback) {
    const CSSVariables::Entry* e = lookUp(ctx, nameHash);
    return e != nullptr && e->value.kind == ValueKind::Color ? qk::Color(e->value.payload) : fallback;
}

float varFloat(const StyleContext* ctx, uint32_t nameHash, float fallback) {
    const CSSVariables::Entry* e = lookUp(ctx, nameHash);
    return e != nullptr && e->value.isNumeric() ? e->value.numeric() : fallback;
}

} // namespace zr::css
