/*
 * Merges glyph lookup trees into one. A tree maps single glyphs and glyph ranges to entries; an
 * entry can hold a result and lead on to a forward and a backtrack tree. Trees and entries live in
 * a pool and name each other by index, so subtrees can be shared. Merging folds each source into
 * the target, splitting ranges where they overlap and combining the entries that meet, with clones
 * where parts of a split need entries of their own.
 */
#include "zr/graphics/font/lookup_tree.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace zr::font {

// The end is exclusive. An empty span gives nothing, and 5 to 6 becomes the single glyph 5 rather
// than a range.
std::optional<GlyphSetElement> GlyphSetElement::range(uint32_t first, uint32_t end) {
    if (end <= first) return std::nullopt;
    if (end - first == 1) return glyph(uint16_t(first));
    return GlyphSetElement{uint16_t(first), uint16_t(end), true};
}

// Searches only the glyphs mapped on their own; one that is merely covered by a range is not
// found, and mergeIndividual() handles that case separately.
std::optional<uint32_t> LookupTree::find(uint16_t glyph) const {
    const auto it = std::lower_bound(individual.begin(), individual.end(), glyph,
                                     [](const auto& p, uint16_t g) { return p.first < g; });
    if (it == individual.end() || it->first != glyph) return std::nullopt;
    return it->second;
}

// Inserts at the sorted position, which find() relies on, and replaces the entry of a glyph
// already mapped.
void LookupTree::map(uint16_t glyph, uint32_t entry) {
    const auto it = std::lower_bound(individual.begin(), individual.end(), glyph,
                                     [](const auto& p, uint16_t g) { return p.first < g; });
    if (it != individual.end() && it->first == glyph)
        it->second = entry;
    else
        individual.insert(it, {glyph, entry});
}

void LookupTree::add(const GlyphSetElement& element, uint32_t entry) {
    if (element.isRange)
        ranges.push_back({element.first, element.end, entry});
    else
        map(element.first, entry);
}

// An index stays right while the pool grows, where a reference might not.
uint32_t LookupTreePool::newEntry() {
    entries.push_back(LookupTreeEntry{});
    return uint32_t(entries.size() - 1);
}

uint32_t LookupTreePool::newTree() {
    trees.push_back(LookupTree{});
    return uint32_t(trees.size() - 1);
}

// Splits two elements into the shared part and what each has alone. With exclusive ends, 10 to 20
// and 15 to 30 give common 15 to 20, firstOnly 10 to 15 and secondOnly 20 to 30. Elements that do
// not meet come back whole, with common empty.
Overlap getOverlap(const GlyphSetElement& a, const GlyphSetElement& b) {
    const uint32_t aFirst = a.first, aEnd = a.isRange ? a.end : a.first + 1u;
    const uint32_t bFirst = b.first, bEnd = b.isRange ? b.end : b.first + 1u;
    Overlap o;
    if (!(aFirst < bEnd && bFirst < aEnd)) {
        o.firstOnly.push_back(a);
        o.secondOnly.push_back(b);
        return o;
    }
    const uint32_t first = std::max(aFirst, bFirst), end = std::min(aEnd, bEnd);
    o.common = GlyphSetElement::range(first, end);
    auto parts = [&](uint32_t from, uint32_t to, std::vector<GlyphSetElement>& out) {
        if (auto before = GlyphSetElement::range(from, first)) out.push_back(*before);
        if (auto after = GlyphSetElement::range(end, to)) out.push_back(*after);
    };
    parts(aFirst, aEnd, o.firstOnly);
    parts(bFirst, bEnd, o.secondOnly);
    return o;
}

namespace {

using Visited = std::unordered_set<uint64_t>;
using Memo = std::unordered_map<uint32_t, uint32_t>;

// Raises the pool's recursion depth for one scope.
struct DepthScope {
    explicit DepthScope(LookupTreePool& p) : pool(p) { ++pool.depth; }
    ~DepthScope() { --pool.depth; }
    LookupTreePool& pool;
};

uint32_t cloneEntry(uint32_t entry, LookupTreePool& pool, Memo& memo);

uint32_t cloneTree(uint32_t tree, LookupTreePool& pool, Memo& memo) {
    const uint32_t copy = pool.newTree();
    // Copied because the recursion adds trees to the pool while this one is being read.
    const LookupTree source = pool.trees[tree];
    for (const auto& [glyph, entry] : source.individual) {
        const uint32_t e = cloneEntry(entry, pool, memo);
        // The source is sorted already, so appending keeps the order find() needs.
        pool.trees[copy].individual.push_back({glyph, e});
    }
    for (const LookupTree::RangeEntry& r : source.ranges) {
        const uint32_t e = cloneEntry(r.entry, pool, memo);
        pool.trees[copy].ranges.push_back({r.first, r.end, e});
    }
    return copy;
}

uint32_t cloneEntry(uint32_t entry, LookupTreePool& pool, Memo& memo) {
    if (const auto it = memo.find(entry); it != memo.end()) return it->second;
    const uint32_t copy = pool.newEntry();
    // Recorded before the recursion, so an entry that leads back to itself finds its copy instead
    // of recursing again. An entry reached twice is also cloned once and stays shared within the
    // copy.
    memo[entry] = copy;
    pool.entries[copy].result = pool.entries[entry].result;
    // At the depth limit or in a full pool, the copy keeps its result but gets no subtrees.
    if (pool.depth < kDepthLimit && !pool.full()) {
        DepthScope scope(pool);
        const uint32_t forward = pool.entries[entry].forward, backtrack = pool.entries[entry].backtrack;
        // The right side of an assignment is evaluated first, so the entry is indexed only after
        // cloneTree() has grown the pool.
        if (forward != kNoTree) pool.entries[copy].forward = cloneTree(forward, pool, memo);
        if (backtrack != kNoTree) pool.entries[copy].backtrack = cloneTree(backtrack, pool, memo);
    }
    return copy;
}

// An independent deep copy of an entry.
uint32_t freshClone(uint32_t entry, LookupTreePool& pool) {
    thread_local Memo memo;
    memo.clear();
    return cloneEntry(entry, pool, memo);
}

void mergeSubtree(uint32_t target, uint32_t source, LookupTreePool& pool, Visited& visited);

void mergeTreeEntry(uint32_t target, uint32_t source, LookupTreePool& pool, Visited& visited) {
    // Each pair of target and source is merged once, which also ends the recursion where entries
    // form a cycle.
    if (!visited.insert((uint64_t(target) << 32) | source).second) return;
    const auto& incoming = pool.entries[source].result;
    auto& existing = pool.entries[target].result;
    if (incoming && (!existing || incoming->winsOver(*existing))) existing = incoming;
    for (uint32_t LookupTreeEntry::*side : {&LookupTreeEntry::forward, &LookupTreeEntry::backtrack}) {
        const uint32_t from = pool.entries[source].*side;
        if (from == kNoTree) continue;
        const uint32_t to = pool.entries[target].*side;
        // An empty side takes the source's tree itself, not a copy. Both entries then share it,
        // and a later merge into that tree shows through both.
        if (to == kNoTree)
            pool.entries[target].*side = from;
        else
            mergeSubtree(to, from, pool, visited);
    }
}

// Adds glyph-set elements to a tree, each with its own fresh clone of an entry.
void addClones(uint32_t tree, const std::vector<GlyphSetElement>& parts, uint32_t entry,
               LookupTreePool& pool) {
    for (const GlyphSetElement& part : parts) {
        const uint32_t clone = freshClone(entry, pool);
        pool.trees[tree].add(part, clone);
    }
}

// A glyph the target already maps has the two entries merged. Otherwise the source's entry itself
// is mapped, without a clone, and a target range that covers the glyph is split around it.
void mergeIndividual(uint32_t target, uint16_t g, uint32_t e, LookupTreePool& pool, Visited& visited) {
    if (const auto existing = pool.trees[target].find(g)) {
        mergeTreeEntry(*existing, e, pool, visited);
        return;
    }
    auto& ranges = pool.trees[target].ranges;
    const auto covering = std::find_if(ranges.begin(), ranges.end(), [g](const LookupTree::RangeEntry& r) {
        return g >= r.first && g < r.end;
    });
    pool.trees[target].map(g, e);
    if (covering == ranges.end()) return;
    // Copied because erase() invalidates the iterator. With a range 10 to 20 and glyph 14, the
    // glyph's entry takes in a clone of the range's entry, and 10 to 14 and 15 to 20 go back with
    // clones of their own.
    const LookupTree::RangeEntry r = *covering;
    ranges.erase(covering);
    mergeTreeEntry(e, freshClone(r.entry, pool), pool, visited);
    const GlyphSetElement whole{r.first, r.end, true};
    addClones(target, getOverlap(whole, GlyphSetElement::glyph(g)).firstOnly, r.entry, pool);
}

void mergeRange(uint32_t target, const LookupTree::RangeEntry& source, LookupTreePool& pool,
                Visited& visited) {
    // The parts of the source range not placed yet. Both passes take out what they merge, and the
    // remainder is added at the end.
    std::vector<GlyphSetElement> pieces{{source.first, source.end, true}};
    const uint32_t e = source.entry;
    // Range pass: split the pieces and the target's ranges where they overlap.
    for (size_t i = 0; i < pool.trees[target].ranges.size();) {
        const LookupTree::RangeEntry t = pool.trees[target].ranges[i];
        const GlyphSetElement tElement{t.first, t.end, true};
        size_t p = 0;
        Overlap o;
        for (; p < pieces.size(); ++p) {
            o = getOverlap(pieces[p], tElement);
            if (o.common) break;
        }
        if (p == pieces.size()) {
            ++i;
            continue;
        }
        // The branches differ in which entry is merged into which, and so in whose result stays
        // when neither wins over the other.
        if (!pieces[p].isRange) {
            const uint32_t n = freshClone(e, pool);
            pool.trees[target].map(pieces[p].first, n);
            mergeTreeEntry(n, freshClone(t.entry, pool), pool, visited);
        } else {
            const uint32_t n = freshClone(t.entry, pool);
            pool.trees[target].add(*o.common, n);
            mergeTreeEntry(n, freshClone(e, pool), pool, visited);
        }
        auto& ranges = pool.trees[target].ranges;
        // The next range moves to index i, so i stays put. The new ranges go to the end and are
        // visited too, but no longer meet a piece. Source 10 to 20 against target 15 to 30 leaves
        // the piece 10 to 15 and the target ranges 15 to 20 and 20 to 30.
        ranges.erase(ranges.begin() + long(i));
        addClones(target, o.secondOnly, t.entry, pool);
        pieces.erase(pieces.begin() + long(p));
        pieces.insert(pieces.begin() + long(p), o.firstOnly.begin(), o.firstOnly.end());
    }
    // Glyph pass: glyphs the target maps on their own take the source's entry merged in.
    const auto individual = pool.trees[target].individual;
    for (const auto& [g, entry] : individual) {
        const auto p = std::find_if(pieces.begin(), pieces.end(),
                                    [g = g](const auto& piece) { return piece.contains(g); });
        if (p == pieces.end()) continue;
        mergeTreeEntry(entry, freshClone(e, pool), pool, visited);
        // Worked out before erase() removes the piece p points to. Glyph 12 in a piece 10 to 20
        // leaves 10 to 12 and 13 to 20.
        std::vector<GlyphSetElement> rest = getOverlap(*p, GlyphSetElement::glyph(g)).firstOnly;
        const auto at = pieces.erase(p);
        pieces.insert(at, rest.begin(), rest.end());
    }
    addClones(target, pieces, e, pool);
}

void mergeSubtree(uint32_t target, uint32_t source, LookupTreePool& pool, Visited& visited) {
    // At the limit the merge stops without a signal, and the target keeps what it has so far.
    if (pool.depth >= kDepthLimit || pool.full()) return;
    DepthScope scope(pool);
    const LookupTree from = pool.trees[source]; // the source may be the target itself
    for (const auto& [g, e] : from.individual)
        mergeIndividual(target, g, e, pool, visited);
    for (const LookupTree::RangeEntry& r : from.ranges)
        mergeRange(target, r, pool, visited);
}

} // namespace

// An empty list gives an empty tree. The merged tree can share entries and subtrees with its
// sources, and merging can change those shared entries, so the sources are not independent of it
// afterwards.
uint32_t mergeTrees(std::span<const uint32_t> trees, LookupTreePool& pool) {
    const uint32_t merged = pool.newTree();
    Visited visited;
    visited.max_load_factor(1.0f);
    for (uint32_t tree : trees)
        mergeSubtree(merged, tree, pool, visited);
    return merged;
}

} // namespace zr::font
