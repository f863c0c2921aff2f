#include "zr/styling/css/ancestor_model.h"

#include "zr/styling/css/selector_matcher.h"
#include "zr/styling/css/style_context.h"

#include <algorithm>
#include <bit>

namespace zr::css {

namespace {

using Parts = qk::SmallVector<AncestorMarkerPart, 8>;

bool linksAsAncestor(uint16_t combinator) {
    return combinator == kCombDescendant || combinator == kCombChild;
}

void setFilterBit(TokenBits& bits, uint32_t kind, uint32_t hash) {
    uint64_t& word = kind == kPartType ? bits.types : kind == kPartClass ? bits.classes : bits.ids;
    word |= tokenBit(hash);
}

// The compounds of one selector with its sheet's parts.
struct SelectorView {
    const Selector& sel;
    const SelectorSegment* segs;
    const SelectorPart* parts;

    int count() const { return sel.segmentCount; }
    // The combinator that links compound i to compound i + 1.
    uint16_t linkAfter(int i) const { return segs[i + 1].combinator; }
    template <class F> void forParts(int i, F&& f) const {
        for (uint32_t p = segs[i].firstPart; p < uint32_t(segs[i].firstPart) + segs[i].partCount; ++p)
            f(parts[p]);
    }
    bool hasAttrOrStructural(int i) const {
        bool found = false;
        forParts(i, [&](const SelectorPart& p) {
            found |= p.kind() == kPartAttribute || (p.pseudos() & kStructuralPseudoMask) != 0;
        });
        return found;
    }
    uint32_t structuralOf(int i) const {
        uint32_t bits = 0;
        forParts(i, [&](const SelectorPart& p) { bits |= p.pseudos() & kStructuralPseudoMask; });
        return bits;
    }
};

bool modellable(const SelectorView& v) {
    for (int i = 1; i < v.count(); ++i)
        if (!linksAsAncestor(v.segs[i].combinator)) return false;
    for (int i = 0; i + 1 < v.count(); ++i) {
        if (v.hasAttrOrStructural(i)) return false;
        bool keyed = false;
        v.forParts(i,
                   [&](const SelectorPart& p) { keyed |= p.isKeyToken() && !p.negated() && p.payload != 0; });
        if (!keyed) return false;
    }
    return true;
}

uint32_t slotOfKey(uint32_t key, size_t size) {
    return ((key * 0x9E3779B9u) >> 16) & uint32_t(size - 1);
}

uint64_t contextHash(const Bits128& state, uint32_t sig) {
    uint64_t h = (state.hi ^ ((state.lo ^ sig * 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull)) *
                 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

Bits128 shiftWithinWords(const Bits128& b) {
    return {b.lo << 1, b.hi << 1};
}

} // namespace

uint32_t StyleContext::internAncestorMarker(const qk::SmallVector<AncestorMarkerPart, 8>& parts,
                                            uint32_t key) {
    AncestorModel& m = ancestors;
    for (uint32_t i = 0; i < m.markers.size(); ++i) {
        const AncestorMarker& marker = m.markers[i];
        if (m.markerKeys[i] != key || marker.partCount != parts.size()) continue;
        bool same = true;
        for (size_t p = 0; p < parts.size() && same; ++p) {
            const AncestorMarkerPart& a = m.parts[marker.firstPart + p];
            same = a.value == parts[p].value && a.kind == parts[p].kind && a.negated == parts[p].negated;
        }
        if (same) return i;
    }
    if (m.markers.size() >= AncestorModel::kMaxMarkers || m.parts.size() + parts.size() > 0xFFFF)
        return AncestorModel::kMaxMarkers;
    AncestorMarker marker;
    marker.firstPart = uint16_t(m.parts.size());
    marker.partCount = uint16_t(parts.size());
    m.parts.insert(m.parts.end(), parts.begin(), parts.end());
    m.markers.push_back(marker);
    m.markerKeys.push_back(key);
    m.markerKeyMask |= tokenBit(key);
    return uint32_t(m.markers.size() - 1);
}

bool StyleContext::addAncestorChain(const qk::SmallVector<uint32_t, 8>& entries) {
    AncestorModel& m = ancestors;
    for (uint32_t e : entries)
        if ((e >> 8) >= AncestorModel::kMaxMarkers) return false;
    for (const AncestorModel::Chain& c : m.chains) {
        if (c.length != entries.size()) continue;
        if (std::equal(entries.begin(), entries.end(), m.chainEntries.begin() + c.first)) return true;
    }
    uint32_t start = m.usedBits;
    const uint32_t length = uint32_t(entries.size());
    if ((start & 63) + length > 64) start = (start + 63) & ~63u;
    if (length == 0 || length > 64 || start + length > AncestorModel::kMaxPositions) return false;
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t marker = entries[i] >> 8;
        if (i == 0)
            m.markers[marker].startMask.set(start);
        else
            m.markers[marker].advanceMask.set(start + i - 1);
        if ((entries[i] & 0xFF) == kCombDescendant) m.stickyMask.set(start + i);
    }
    m.chains.push_back({uint16_t(m.chainEntries.size()), uint16_t(length)});
    m.chainEntries.insert(m.chainEntries.end(), entries.begin(), entries.end());
    m.usedBits = start + length;
    return true;
}

void StyleContext::buildAncestorMarkerKeyIndex() {
    AncestorModel& m = ancestors;
    size_t size = 16;
    while (size < 4 * m.markers.size())
        size *= 2;
    m.keyIndexKeys.assign(size, 0);
    m.keyIndexMarkers.assign(size, 0);
    for (uint32_t i = 0; i < m.markers.size(); ++i) {
        const uint32_t key = m.markerKeys[i];
        if (key == 0) continue;
        uint32_t slot = slotOfKey(key, size);
        while (m.keyIndexKeys[slot] != 0 && m.keyIndexKeys[slot] != key)
            slot = (slot + 1) & uint32_t(size - 1);
        m.keyIndexKeys[slot] = key;
        m.keyIndexMarkers[slot] |= uint64_t(1) << i;
    }
}

uint64_t StyleContext::markersForKey(uint32_t key) const {
    const AncestorModel& m = ancestors;
    if (key == 0 || m.keyIndexKeys.empty() || !(m.markerKeyMask & tokenBit(key))) return 0;
    const size_t size = m.keyIndexKeys.size();
    for (uint32_t slot = slotOfKey(key, size), n = 0; n < size; slot = (slot + 1) & uint32_t(size - 1), ++n) {
        if (m.keyIndexKeys[slot] == key) return m.keyIndexMarkers[slot];
        if (m.keyIndexKeys[slot] == 0) return 0;
    }
    return 0;
}

bool StyleContext::ancestorMarkerMatches(const CSSNode& node, const AncestorMarker& marker) const {
    for (uint32_t p = 0; p < marker.partCount; ++p)
        if (!markerPartMatches(node, ancestors.parts[marker.firstPart + p])) return false;
    return true;
}

void StyleContext::collectAncestorMarkers(const CSSNode& node, uint32_t key, uint64_t& markers) const {
    for (uint64_t set = markersForKey(key); set != 0; set &= set - 1) {
        const int i = std::countr_zero(set);
        if (ancestorMarkerMatches(node, ancestors.markers[i])) markers |= uint64_t(1) << i;
    }
}

uint64_t StyleContext::ownAncestorMarkersOf(const CSSNode& node) const {
    if (ancestors.markerKeyMask == 0) return 0;
    uint64_t markers = 0;
    if (node.typeHash != 0) collectAncestorMarkers(node, node.typeHash, markers);
    if (node.idHash != 0) collectAncestorMarkers(node, node.idHash, markers);
    node.forEachClass([&](uint32_t c) { collectAncestorMarkers(node, c, markers); });
    return markers;
}

uint32_t StyleContext::ownAncestorContribOf(const CSSNode& node) const {
    const TokenBits& f = ancestors.ancestorContrib;
    uint32_t a = node.typeHash != 0 && filterHas(f, kPartType, node.typeHash) ? node.typeHash : 0;
    if (node.idHash != 0 && filterHas(f, kPartId, node.idHash)) a = node.idHash + a * 16777619u;
    node.forEachClass([&](uint32_t c) {
        if (filterHas(f, kPartClass, c)) a = c + a * 16777619u;
    });
    if (a == 0) return 0;
    a ^= a >> 16;
    a *= 0x7FEB352Du;
    a ^= a >> 15;
    return a;
}

uint32_t StyleContext::foldAncestorSig(uint32_t parentSig, uint32_t contrib) const {
    if (parentSig == 0 && contrib == 0) return 0;
    if (contrib == 0 && !ancestors.foldAlways) return parentSig;
    const uint32_t r = contrib + parentSig * 16777619u;
    return r < 2 ? 1 : r;
}

uint32_t StyleContext::internAncestorCtx(const Bits128& state, uint32_t signature) {
    AncestorModel& m = ancestors;
    if (state.lo == 0 && state.hi == 0 && signature == 0) return 0;
    const size_t count = m.contexts.size();
    if (m.contextSlots.size() < 2 * count + 2) {
        size_t size = 16;
        while (size < 4 * count + 8)
            size *= 2;
        m.contextSlots.assign(size, 0);
        for (uint32_t i = 1; i < count; ++i) {
            size_t slot = contextHash(m.contexts[i].state, m.contexts[i].signature) & (size - 1);
            while (m.contextSlots[slot] != 0)
                slot = (slot + 1) & (size - 1);
            m.contextSlots[slot] = i;
        }
    }
    const size_t mask = m.contextSlots.size() - 1;
    size_t slot = contextHash(state, signature) & mask;
    while (m.contextSlots[slot] != 0) {
        const AncestorCtxEntry& e = m.contexts[m.contextSlots[slot]];
        if (e.state == state && e.signature == signature) return m.contextSlots[slot];
        slot = (slot + 1) & mask;
    }
    m.contexts.push_back({state, signature, 0xFFFFFFFF});
    m.contextSlots[slot] = uint32_t(m.contexts.size() - 1);
    return m.contextSlots[slot];
}

uint32_t StyleContext::advanceAncestorCtx(uint32_t parentCtx, uint64_t markers, uint32_t contrib) {
    AncestorModel& m = ancestors;
    if (parentCtx == 0 && markers == 0 && contrib == 0) return 0;
    if (parentCtx >= m.contexts.size()) parentCtx = 0;
    const bool plain = markers == 0 && contrib == 0;
    if (plain && m.contexts[parentCtx].plainChild != 0xFFFFFFFF) return m.contexts[parentCtx].plainChild;
    Bits128 start, adv;
    for (uint64_t set = markers; set != 0; set &= set - 1) {
        const AncestorMarker& marker = m.markers[std::countr_zero(set)];
        start |= marker.startMask;
        adv |= marker.advanceMask;
    }
    const Bits128 s = m.contexts[parentCtx].state;
    Bits128 next = start;
    next |= shiftWithinWords(s & adv);
    next |= s & m.stickyMask;
    const uint32_t sig = foldAncestorSig(m.contexts[parentCtx].signature, contrib);
    const uint32_t id = internAncestorCtx(next, sig);
    if (plain) m.contexts[parentCtx].plainChild = id;
    return id;
}

StyleTable* StyleContext::validAncestorTable(const CSSNode& node) const {
    return node.styleTable != nullptr && node.tableStamp == version ? node.styleTable : nullptr;
}

uint32_t StyleContext::ancestorCtxIdOf(const CSSNode& node) {
    if (ancestors.memoNode == &node) return ancestors.memoId;
    uint32_t parentId = 0;
    if (node.parent != nullptr) {
        const StyleTable* table = validAncestorTable(*node.parent);
        parentId = table ? table->ancestorCtx : ancestorCtxIdOf(*node.parent);
    }
    const uint32_t id = advanceAncestorCtx(parentId, ownAncestorMarkersOf(node), ownAncestorContribOf(node));
    ancestors.memoNode = &node;
    ancestors.memoId = id;
    return id;
}

void StyleContext::foldSelectorAncestorsLegacy(const Selector& sel, const SelectorSegment* segs,
                                               const SelectorPart* parts) {
    const SelectorView v{sel, segs, parts};
    for (int i = 0; i + 1 < v.count(); ++i) {
        if (!linksAsAncestor(v.linkAfter(i))) continue;
        if (v.linkAfter(i) == kCombChild) ancestors.foldAlways = true;
        v.forParts(i, [&](const SelectorPart& p) {
            if (p.isKeyToken()) setFilterBit(ancestors.ancestorContrib, p.kind(), p.payload);
        });
    }
}

void StyleContext::noteUnmodelledAncestorPredicate(const Selector& sel, const SelectorSegment* segs,
                                                   const SelectorPart* parts) {
    const SelectorView v{sel, segs, parts};
    const int n = v.count();
    // The run of sibling links that ends at the subject: compounds runStart .. n-1.
    int runStart = n - 1;
    while (runStart > 0 && !linksAsAncestor(segs[runStart].combinator))
        --runStart;
    bool unmodelled = false;
    bool generalInRun = false;
    for (int i = runStart + 1; i < n; ++i)
        generalInRun |= segs[i].combinator == kCombGeneral;
    for (int i = 0; i + 1 < n && !unmodelled; ++i) {
        if (i < runStart) {
            if (linksAsAncestor(v.linkAfter(i)))
                unmodelled = v.hasAttrOrStructural(i);
            else
                unmodelled = true; // a sibling link left of the run
        }
    }
    const uint16_t subjectLink = n > 1 ? segs[n - 1].combinator : 0;
    if (!unmodelled && n - runStart > 2 && subjectLink == kCombAdjacent && generalInRun) unmodelled = true;
    for (int i = runStart; i + 1 < n && !unmodelled && n - runStart > 1; ++i) {
        uint32_t structural = v.structuralOf(i);
        if (subjectLink == kCombGeneral) structural &= ~(kPseudoFirstChild | kPseudoNthChild);
        unmodelled = structural != 0;
    }
    if (!unmodelled) return;
    ancestors.hasUnmodelled = true;
    bool keyed = false;
    v.forParts(n - 1, [&](const SelectorPart& p) {
        if (keyed || !p.isKeyToken() || p.negated() || p.payload == 0) return;
        setFilterBit(ancestors.unmodelledSubject, p.kind(), p.payload);
        keyed = true;
    });
    if (!keyed) ancestors.unmodelledAll = true;
}

void StyleContext::rebuildAncestorStateMachine() {
    ancestors.clear();
    forEachComplexRule(providers,
                       [&](const StyleSheet& sheet, const Selector& sel, const SelectorSegment* segs) {
                           const SelectorView v{sel, segs, sheet.parts().data()};
                           if (modellable(v) && modelChain(sel, segs, v.parts)) return;
                           foldSelectorAncestorsLegacy(sel, segs, v.parts);
                           noteUnmodelledAncestorPredicate(sel, segs, v.parts);
                       });
    buildAncestorMarkerKeyIndex();
}

bool StyleContext::modelChain(const Selector& sel, const SelectorSegment* segs, const SelectorPart* parts) {
    AncestorModel& m = ancestors;
    const SelectorView v{sel, segs, parts};
    const size_t markerCount = m.markers.size(), partCount = m.parts.size();
    qk::SmallVector<uint32_t, 8> entries;
    bool ok = true;
    for (int i = 0; i + 1 < v.count() && ok; ++i) {
        Parts compound;
        uint32_t key = 0;
        v.forParts(i, [&](const SelectorPart& p) {
            if (p.kind() == kPartNone && !p.negated()) return;
            compound.push_back({p.payload, p.kind(), uint8_t(p.negated())});
            if (key == 0 && !p.negated() && p.payload != 0) key = p.payload;
        });
        const uint32_t marker = internAncestorMarker(compound, key);
        ok = marker < AncestorModel::kMaxMarkers;
        entries.push_back(marker << 8 | v.linkAfter(i));
    }
    if (ok && addAncestorChain(entries)) return true;
    // Undo what this rule added.
    m.markers.resize(markerCount);
    m.markerKeys.resize(markerCount);
    m.parts.resize(partCount);
    m.markerKeyMask = 0;
    for (uint32_t key : m.markerKeys)
        m.markerKeyMask |= tokenBit(key);
    return false;
}

} // namespace zr::css
