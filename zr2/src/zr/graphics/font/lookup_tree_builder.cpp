/*
 * Turns the rules of one contextual substitution subtable into paths through the trees of a
 * LookupTreePool. Each builder lists the glyphs that can start a match, opens a root entry for
 * them with rootPosition, extends the path one position at a time, and has completeRule store the
 * result on the entries where it ends. Between steps a vector of EntryMeta carries the open path
 * ends and the substitutes gathered so far. Input comes first, then lookahead along the forward
 * trees, then backtrack, because each step hangs its tree on the entries the previous one
 * returned. Pool indices link everything.
 */
#include "zr/graphics/font/lookup_tree_builder.h"

#include <algorithm>
#include <unordered_set>

namespace zr::font {

using namespace gsub;

using Substitution = std::optional<uint16_t>;

namespace {

// One piece of an input element after getInputTree has placed it: the entry its glyphs lead to and
// the substitute they share, or nothing when no called table changes them.
struct InputTreeResult {
    uint32_t entry = 0;
    Substitution substitute;
};

// An open path end. The substitutions hold one item for each input position walked so far, in
// order; context positions move the entry on but add no item.
struct EntryMeta {
    uint32_t entry = 0;
    std::vector<Substitution> substitutions;
};

using Records = std::vector<SubstitutionLookupRecord>;

// Coverage index of a glyph, or nothing when the coverage lacks it.
std::optional<uint32_t> coverageIndex(const CoverageTable& coverage, uint16_t g) {
    if (coverage.format == 1) {
        const auto it = std::find(coverage.glyphs.begin(), coverage.glyphs.end(), g);
        if (it != coverage.glyphs.end()) return uint32_t(it - coverage.glyphs.begin());
    } else if (coverage.format == 2) {
        // Both ends of a range are inclusive. With start 20, end 25 and startCoverageIndex 4,
        // glyph 22 gets index 4 + (22 - 20) = 6.
        for (const CoverageRange& r : coverage.ranges)
            if (g >= r.start && g <= r.end) return uint32_t(r.startCoverageIndex) + (g - r.start);
    }
    return std::nullopt;
}

// What one single-substitution table makes of a glyph; nothing when it does not apply.
Substitution tableSubstitute(const SubstitutionTable& table, uint16_t g) {
    const auto index = coverageIndex(table.coverage, g);
    if (!index) return std::nullopt;
    // The sum wraps modulo 65536, which is how a negative delta works: glyph 10 with delta -3
    // gives 10 + 65533 = 65543, cut to 7.
    if (table.format == 1) return uint16_t(g + uint16_t(table.deltaGlyphId));
    if (table.format == 2 && *index < table.substitutes.size()) return table.substitutes[*index];
    return std::nullopt;
}

// Visits the single-substitution tables the rule's records call at a position.
template <typename F>
void forEachTable(const Records& records, const std::vector<Lookup>& lookups, int position, F&& f) {
    // Tables are visited in record order, then in table order within the lookup, until the
    // callback returns true. Records for another position or with a lookup index past the list are
    // skipped.
    for (const SubstitutionLookupRecord& r : records) {
        if (r.sequenceIndex != position || r.lookupListIndex >= lookups.size()) continue;
        for (const SubstitutionTable& table : lookups[r.lookupListIndex].singles)
            if (f(table)) return;
    }
}

// The first table that covers the glyph decides. The callback overwrites the local on each visit,
// and since the walk stops at the first value, nothing is returned when no table applied.
Substitution substituteOf(uint16_t g, const Records& records, const std::vector<Lookup>& lookups,
                          int position) {
    Substitution found;
    forEachTable(records, lookups, position, [&](const SubstitutionTable& table) {
        found = tableSubstitute(table, g);
        return found.has_value();
    });
    return found;
}

// Adds one input element to a tree and appends a result for each piece. A single glyph reuses the
// entry the tree already finds for it, so rules that start alike share a path. A range is first
// cut into pieces with one substitute each, and each piece gets a new entry, since an entry can
// carry just one set of substitutions.
void getInputTree(uint32_t tree, LookupTreePool& pool, const Records& records,
                  const std::vector<Lookup>& lookups, int position, const GlyphSetElement& element,
                  std::vector<InputTreeResult>& out) {
    if (!element.isRange) {
        const uint16_t g = element.first;
        const auto existing = pool.trees[tree].find(g);
        const uint32_t entry = existing ? *existing : pool.newEntry();
        if (!existing) pool.trees[tree].map(g, entry);
        out.push_back({entry, substituteOf(g, records, lookups, position)});
        return;
    }
    // Cut the range where the substitute changes, by the first table that substitutes any of it.
    std::vector<std::pair<GlyphSetElement, Substitution>> pieces;
    // With element [10, 14) and a table that adds 5 to glyphs 12 and 13, the runs are [10, 12)
    // without substitute, 12 to 17 and 13 to 18. A delta table therefore yields one run per
    // covered glyph.
    forEachTable(records, lookups, position, [&](const SubstitutionTable& table) {
        std::vector<std::pair<GlyphSetElement, Substitution>> runs;
        bool any = false;
        uint32_t runStart = element.first;
        Substitution runValue = tableSubstitute(table, element.first);
        // The extra pass at g == end closes the last run, whatever its value. The counter is 32
        // bits wide because a 16-bit one could not pass an end of 0xFFFF. The run is not empty
        // here, as runStart is below g, so range has a value to dereference.
        for (uint32_t g = uint32_t(element.first) + 1; g <= element.end; ++g) {
            const Substitution value = g < element.end ? tableSubstitute(table, uint16_t(g)) : Substitution();
            if (g < element.end && value == runValue) continue;
            runs.push_back({*GlyphSetElement::range(runStart, g), runValue});
            any = any || runValue.has_value();
            runStart = g;
            runValue = value;
        }
        // Runs of a table that leaves the whole range unchanged are dropped, and returning false
        // sends the walk on to the next table.
        if (any) pieces = std::move(runs);
        return any;
    });
    // No table touched the range, so it stays in one piece; it must still be in the tree for the
    // rule to match it.
    if (pieces.empty()) pieces.push_back({element, std::nullopt});
    for (const auto& [piece, substitute] : pieces) {
        const uint32_t entry = pool.newEntry();
        pool.trees[tree].add(piece, entry);
        out.push_back({entry, substitute});
    }
}

// Starts the paths of a rule at input position 0, giving each piece a substitution list of length
// one for processInputPosition to extend.
std::vector<EntryMeta> rootPosition(uint32_t root, LookupTreePool& pool, const Records& records,
                                    const std::vector<Lookup>& lookups, const GlyphSetElement& element) {
    std::vector<InputTreeResult> results;
    getInputTree(root, pool, records, lookups, 0, element, results);
    std::vector<EntryMeta> metas;
    for (const InputTreeResult& r : results)
        metas.push_back({r.entry, {r.substitute}});
    return metas;
}

// Returns a reference into the pool, so that ensureSideTree can both test the link and set it.
uint32_t& sideTree(LookupTreePool& pool, uint32_t entry, bool forward) {
    return forward ? pool.entries[entry].forward : pool.entries[entry].backtrack;
}

// Creates the tree on first use, with kNoTree marking a missing one. Paths that reach the same
// entry thus share its next tree.
uint32_t ensureSideTree(LookupTreePool& pool, uint32_t entry, bool forward) {
    if (sideTree(pool, entry, forward) == kNoTree) {
        const uint32_t tree = pool.newTree();
        sideTree(pool, entry, forward) = tree;
    }
    return sideTree(pool, entry, forward);
}

// Extends each open path by each piece of the position, so two paths and three pieces leave six.
// Every new path copies its parent's substitutions and adds its own. If the position has no
// elements, no path is left, the later steps have nothing to extend and the rule stores no result.
std::vector<EntryMeta> processInputPosition(const std::vector<GlyphSetElement>& elements, int position,
                                            const std::vector<EntryMeta>& current, LookupTreePool& pool,
                                            const Records& records, const std::vector<Lookup>& lookups) {
    std::vector<EntryMeta> next;
    for (const EntryMeta& meta : current) {
        // Paths not reached when the pool is full are dropped and get no result.
        if (pool.full()) break;
        const uint32_t tree = ensureSideTree(pool, meta.entry, true);
        std::vector<InputTreeResult> results;
        for (const GlyphSetElement& element : elements)
            getInputTree(tree, pool, records, lookups, position, element, results);
        for (const InputTreeResult& r : results) {
            EntryMeta m{r.entry, meta.substitutions};
            m.substitutions.push_back(r.substitute);
            next.push_back(std::move(m));
        }
    }
    return next;
}

// One lookahead (forward) or backtrack position: every glyph of it shares one new entry.
std::vector<EntryMeta> processContextPosition(const std::vector<GlyphSetElement>& elements,
                                              const std::vector<EntryMeta>& current, LookupTreePool& pool,
                                              bool forward) {
    std::vector<EntryMeta> next;
    std::unordered_set<uint32_t> handled;
    for (const EntryMeta& meta : current) {
        // A glyph listed twice in an input position finds its earlier entry, so two metas can name
        // the same one. Extending it again would map the same context glyphs to a second entry and
        // replace the first mapping.
        if (!handled.insert(meta.entry).second) continue;
        const uint32_t tree = ensureSideTree(pool, meta.entry, forward);
        // Context glyphs are not substituted, so they need no separate branches. With no elements
        // the entry is still made, but no glyph leads to it.
        const uint32_t entry = pool.newEntry();
        for (const GlyphSetElement& element : elements)
            pool.trees[tree].add(element, entry);
        next.push_back({entry, meta.substitutions});
    }
    return next;
}

void completeRule(const std::vector<EntryMeta>& finals, LookupTreePool& pool, int32_t inputLength,
                  int32_t subtableIndex, int32_t ruleIndex, int32_t backtrackLength,
                  int32_t lookaheadLength) {
    for (const EntryMeta& meta : finals) {
        LookupResult result;
        result.substitutions = meta.substitutions;
        result.inputLength = inputLength;
        result.subtableIndex = subtableIndex;
        result.ruleIndex = ruleIndex;
        // The range is half-open and counted from the first input glyph. Two backtrack, three
        // input and one lookahead glyph give [-2, 4).
        result.rangeStart = -backtrackLength;
        result.rangeEnd = inputLength + lookaheadLength;
        pool.entries[meta.entry].result = std::move(result);
    }
}

std::vector<GlyphSetElement> elementsOf(const std::vector<GlyphByIndex>& listed) {
    std::vector<GlyphSetElement> out;
    out.reserve(listed.size());
    for (const GlyphByIndex& g : listed)
        out.push_back(g.element);
    return out;
}

// Ranges stay whole, as the positions built from this need membership and not the coverage index;
// getInputTree cuts them further where substitutes differ.
std::vector<GlyphSetElement> elementsOf(const CoverageTable& coverage) {
    return elementsOf(listGlyphsByIndex(coverage, false));
}

// A coverage-style record [first, last] as elements, as coverage ranges are listed.
void appendRecord(uint16_t first, uint16_t last, std::vector<GlyphSetElement>& out) {
    if (first == last) {
        out.push_back(GlyphSetElement::glyph(first));
    } else if (last == 0xFFFF) {
        // The exclusive end would be 0x10000, which does not fit 16 bits, so the last glyph is
        // listed on its own. A record 0xFFF0 to 0xFFFF becomes [0xFFF0, 0xFFFF) and glyph 0xFFFF.
        if (auto r = GlyphSetElement::range(first, 0xFFFF)) out.push_back(*r);
        out.push_back(GlyphSetElement::glyph(0xFFFF));
    } else if (auto r = GlyphSetElement::range(first, uint32_t(last) + 1)) {
        out.push_back(*r);
    }
}

// Collects the ranges that carry the class value. A definition in another format than 2 gives no
// elements.
std::vector<GlyphSetElement> classGlyphs(const ClassDefTable& classes, uint16_t value) {
    std::vector<GlyphSetElement> out;
    if (classes.format != 2) return out;
    for (const ClassDefRange& r : classes.ranges)
        if (r.classValue == value) appendRecord(r.start, r.end, out);
    return out;
}

// The first range that holds the glyph decides; a glyph in no range has no class, which is
// distinct from class 0.
std::optional<uint16_t> classOf(const ClassDefTable& classes, uint16_t g) {
    for (const ClassDefRange& r : classes.ranges)
        if (g >= r.start && g <= r.end) return r.classValue;
    return std::nullopt;
}

// Walks a rule's further input, lookahead and backtrack positions and stores its result.
template <typename Input, typename Context>
void buildRulePath(std::vector<EntryMeta> metas, LookupTreePool& pool, const Records& records,
                   const std::vector<Lookup>& lookups, const std::vector<Input>& input,
                   const std::vector<Context>& lookahead, const std::vector<Context>& backtrack,
                   std::vector<GlyphSetElement> (*toElements)(const Input&),
                   std::vector<GlyphSetElement> (*contextElements)(const Context&), int32_t subtableIndex,
                   int32_t ruleIndex) {
    // The first input glyph was placed by rootPosition and is not part of this list, so positions
    // here start at 1 and the input length below is the size plus one.
    for (size_t k = 0; k < input.size(); ++k)
        metas = processInputPosition(toElements(input[k]), int(k + 1), metas, pool, records, lookups);
    for (const Context& c : lookahead)
        metas = processContextPosition(contextElements(c), metas, pool, true);
    // The first backtrack tree hangs on the last forward entry, so backtrack is looked at after
    // input and lookahead have matched.
    for (const Context& c : backtrack)
        metas = processContextPosition(contextElements(c), metas, pool, false);
    completeRule(metas, pool, int32_t(input.size() + 1), subtableIndex, ruleIndex, int32_t(backtrack.size()),
                 int32_t(lookahead.size()));
}

// Takes a reference so that its signature fits the function pointers of buildRulePath with
// uint16_t as the element type.
std::vector<GlyphSetElement> glyphElement(const uint16_t& g) {
    return {GlyphSetElement::glyph(g)};
}
std::vector<GlyphSetElement> coverageElements(const CoverageTable& c) {
    return elementsOf(c);
}

} // namespace

// Index and glyph must stay paired, since callers use the index to pick rule sets and substitutes.
// A record 30 to 32 starting at index 5 gives 30/5, 31/6 and 32/7 per glyph, or the one element
// [30, 33) with index 5 otherwise.
std::vector<GlyphByIndex> listGlyphsByIndex(const CoverageTable& coverage, bool perGlyph) {
    std::vector<GlyphByIndex> out;
    if (coverage.format == 1) {
        for (size_t i = 0; i < coverage.glyphs.size(); ++i)
            out.push_back({GlyphSetElement::glyph(coverage.glyphs[i]), uint16_t(i)});
    } else if (coverage.format == 2) {
        for (const CoverageRange& r : coverage.ranges) {
            if (perGlyph && r.start < r.end) {
                for (uint32_t g = r.start; g <= r.end; ++g)
                    out.push_back({GlyphSetElement::glyph(uint16_t(g)),
                                   uint16_t(r.startCoverageIndex + (g - r.start))});
                continue;
            }
            std::vector<GlyphSetElement> parts;
            appendRecord(r.start, r.end, parts);
            // The offset matters when a record was split at 0xFFFF: the second part needs its own
            // index and not that of the record's start.
            for (const GlyphSetElement& part : parts)
                out.push_back({part, uint16_t(r.startCoverageIndex + (part.first - r.start))});
        }
    }
    return out;
}

// Goes glyph by glyph because each coverage index selects its own rule set. All rules grow from
// one root, and their place in the set is stored as the rule index.
uint32_t buildTreeGsubType6Format1(const ChainingContextFormat1& subtable, const std::vector<Lookup>& lookups,
                                   int32_t subtableIndex, LookupTreePool& pool) {
    const uint32_t root = pool.newTree();
    for (const GlyphByIndex& listed : listGlyphsByIndex(subtable.coverage, true)) {
        // The limit is tested between glyphs, while paths may add several entries in one round, so
        // the pool can end somewhat above kPoolLimit. What was built up to then stays usable by
        // index.
        if (pool.full()) break;
        if (listed.index >= subtable.ruleSets.size() || !subtable.ruleSets[listed.index]) continue;
        const std::vector<ChainSubRule>& rules = *subtable.ruleSets[listed.index];
        for (size_t i = 0; i < rules.size(); ++i) {
            const ChainSubRule& rule = rules[i];
            buildRulePath(rootPosition(root, pool, rule.records, lookups, listed.element), pool, rule.records,
                          lookups, rule.input, rule.lookahead, rule.backtrack, glyphElement, glyphElement,
                          subtableIndex, int32_t(i));
        }
    }
    return root;
}

uint32_t buildTreeGsubType6Format3(const ChainingContextFormat3& subtable, const std::vector<Lookup>& lookups,
                                   int32_t subtableIndex, LookupTreePool& pool) {
    const uint32_t root = pool.newTree();
    // Without a first input coverage there is nothing to key the root by, so the tree stays empty.
    if (subtable.input.empty()) return root;
    const std::vector<CoverageTable> further(subtable.input.begin() + 1, subtable.input.end());
    for (const GlyphByIndex& listed : listGlyphsByIndex(subtable.input[0], false)) {
        if (pool.full()) break;
        // This format holds a single rule, hence rule index 0 for every path.
        buildRulePath(rootPosition(root, pool, subtable.records, lookups, listed.element), pool,
                      subtable.records, lookups, further, subtable.lookahead, subtable.backtrack,
                      coverageElements, coverageElements, subtableIndex, 0);
    }
    return root;
}

// Builds a separate tree for each rule and class run, then merges them. Rules of one class start
// with the same glyphs, and in a shared tree their overlapping class ranges would not be split
// against each other.
uint32_t buildTreeGsubType6Format2(const ChainingContextFormat2& subtable, const std::vector<Lookup>& lookups,
                                   int32_t subtableIndex, LookupTreePool& pool) {
    std::vector<uint32_t> ruleTrees;
    for (const GlyphByIndex& listed : listGlyphsByIndex(subtable.coverage, false)) {
        if (pool.full()) break;
        // Split the element into runs of one input class.
        std::vector<std::pair<GlyphSetElement, std::optional<uint16_t>>> pieces;
        const GlyphSetElement& e = listed.element;
        if (subtable.inputClasses.format != 2) {
            pieces.push_back({e, std::nullopt});
        } else if (!e.isRange) {
            pieces.push_back({e, classOf(subtable.inputClasses, e.first)});
        } else {
            uint32_t runStart = e.first;
            auto runClass = classOf(subtable.inputClasses, e.first);
            // Same run cutting as in getInputTree, here by class. Element [40, 46) with classes 1
            // for 40 to 42 and 2 for 43 to 50 gives [40, 43) in class 1 and [43, 46) in class 2.
            for (uint32_t g = uint32_t(e.first) + 1; g <= e.end; ++g) {
                const auto cls = g < e.end ? classOf(subtable.inputClasses, uint16_t(g)) : std::nullopt;
                if (g < e.end && cls == runClass) continue;
                pieces.push_back({*GlyphSetElement::range(runStart, g), runClass});
                runStart = g;
                runClass = cls;
            }
        }
        for (const auto& [piece, cls] : pieces) {
            // Glyphs without a class, or whose class has no rule set, start no rule.
            if (!cls || *cls >= subtable.classSets.size() || !subtable.classSets[*cls]) continue;
            const std::vector<ChainSubRule>& rules = *subtable.classSets[*cls];
            for (size_t i = 0; i < rules.size(); ++i) {
                const ChainSubRule& rule = rules[i];
                const uint32_t tree = pool.newTree();
                ruleTrees.push_back(tree);
                auto metas = rootPosition(tree, pool, rule.records, lookups, piece);
                for (size_t k = 0; k < rule.input.size(); ++k)
                    metas = processInputPosition(classGlyphs(subtable.inputClasses, rule.input[k]),
                                                 int(k + 1), metas, pool, rule.records, lookups);
                for (uint16_t c : rule.lookahead)
                    metas =
                        processContextPosition(classGlyphs(subtable.lookaheadClasses, c), metas, pool, true);
                for (uint16_t c : rule.backtrack)
                    metas =
                        processContextPosition(classGlyphs(subtable.backtrackClasses, c), metas, pool, false);
                completeRule(metas, pool, int32_t(rule.input.size() + 1), subtableIndex, int32_t(i),
                             int32_t(rule.backtrack.size()), int32_t(rule.lookahead.size()));
            }
        }
    }
    return mergeTrees(ruleTrees, pool);
}

// Handles one input glyph at a time with its substitute taken straight from the subtable by
// coverage index, so no lookup records are involved. Each glyph gets its own context path, because
// the result at the end of it differs.
uint32_t buildTreeGsubType8Format1(const ReverseChainSingleSubst& subtable, int32_t subtableIndex,
                                   LookupTreePool& pool) {
    const uint32_t root = pool.newTree();
    for (const GlyphByIndex& listed : listGlyphsByIndex(subtable.coverage, true)) {
        if (pool.full()) break;
        const uint32_t entry = pool.newEntry();
        pool.trees[root].add(listed.element, entry);
        Substitution substitute;
        // An index past the list leaves the substitute empty, yet the path is still built and
        // stores a result.
        if (listed.index < subtable.substitutes.size()) substitute = subtable.substitutes[listed.index];
        std::vector<EntryMeta> metas{{entry, {substitute}}};
        for (const CoverageTable& c : subtable.lookahead)
            metas = processContextPosition(elementsOf(c), metas, pool, true);
        for (const CoverageTable& c : subtable.backtrack)
            metas = processContextPosition(elementsOf(c), metas, pool, false);
        completeRule(metas, pool, 1, subtableIndex, 0, int32_t(subtable.backtrack.size()),
                     int32_t(subtable.lookahead.size()));
    }
    return root;
}

} // namespace zr::font
