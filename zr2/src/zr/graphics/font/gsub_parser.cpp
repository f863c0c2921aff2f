/*
 * Walks the offsets of a GSUB image and copies what it finds into host-order records.
 * parseCaltLookups goes from the feature list to the lookup list, parseLookup picks a reader for
 * each subtable by type and format, and those readers share the coverage, class and rule parsers.
 * Offsets count from the table that holds them, so the functions take an absolute position and add
 * offsets to it. Nothing is kept between calls.
 */
#include "zr/graphics/font/gsub_parser.h"

#include <algorithm>

namespace zr::font {

using namespace gsub;

namespace {

// Bounds-checked big-endian reads over one table image.
struct Reader {
    const uint8_t* data;
    size_t length;

    // The subtraction runs only once pos <= length holds, so it cannot wrap, and no sum of pos and
    // bytes is formed that could. With length 10, two bytes fit at 8 but not at 9.
    bool fits(size_t pos, size_t bytes) const { return pos <= length && bytes <= length - pos; }
    // Neither read checks bounds; the caller must have covered the bytes with fits.
    uint16_t u16(size_t pos) const { return uint16_t((data[pos] << 8) | data[pos + 1]); }
    uint32_t u32(size_t pos) const { return (uint32_t(u16(pos)) << 16) | u16(pos + 2); }

    // A count at pos followed by that many u16 values; pos moves past them.
    bool countedU16(size_t& pos, std::vector<uint16_t>& out) const {
        // A failure leaves both pos and out as they were, since out is resized only after the
        // whole list is known to fit.
        if (!fits(pos, 2)) return false;
        const size_t n = u16(pos);
        if (!fits(pos + 2, 2 * n)) return false;
        out.resize(n);
        for (size_t i = 0; i < n; ++i)
            out[i] = u16(pos + 2 + 2 * i);
        pos += 2 + 2 * n;
        return true;
    }

    // A counted list of coverage offsets relative to base.
    bool coverages(size_t base, size_t& pos, std::vector<CoverageTable>& out) const {
        std::vector<uint16_t> offsets;
        if (!countedU16(pos, offsets)) return false;
        out.reserve(offsets.size());
        // A coverage that cannot be read is still added, as an empty table, so an index in the
        // list keeps matching its position in the glyph sequence.
        for (uint16_t o : offsets)
            out.push_back(GsubParser::parseCoverageTable(data, length, base + o));
        return true;
    }

    bool records(size_t& pos, std::vector<SubstitutionLookupRecord>& out) const {
        if (!fits(pos, 2)) return false;
        const size_t n = u16(pos);
        if (!fits(pos + 2, 4 * n)) return false;
        out.resize(n);
        for (size_t i = 0; i < n; ++i)
            out[i] = {u16(pos + 2 + 4 * i), u16(pos + 4 + 4 * i)};
        pos += 2 + 4 * n;
        return true;
    }

    // Rule sets behind a list of n offsets at listPos, relative to base.
    std::vector<RuleSet> ruleSets(size_t base, size_t listPos, size_t n) const {
        // Every slot starts as an empty optional. The caller must have checked that n offsets fit
        // at listPos.
        std::vector<RuleSet> sets(n);
        for (size_t j = 0; j < n; ++j) {
            const size_t o = u16(listPos + 2 * j);
            const size_t set = base + o;
            // Offset 0 means no set for this index. The slot stays empty but keeps its place,
            // because sets are found by coverage index or class.
            if (o == 0 || !fits(set, 2)) continue;
            const size_t rules = u16(set);
            if (!fits(set + 2, 2 * rules)) continue;
            std::vector<ChainSubRule> list;
            list.reserve(rules);
            for (size_t k = 0; k < rules; ++k) {
                ChainSubRule rule;
                // Rule offsets count from the set, not from base. The rule is a fresh local, so a
                // partly filled one is dropped whole, and the rest keep table order, which matters
                // because the first matching rule wins.
                if (parseChainSubRule(data, length, set + u16(set + 2 + 2 * k), rule))
                    list.push_back(std::move(rule));
            }
            sets[j] = std::move(list);
        }
        return sets;
    }
};

// Appends a range, joining it to the previous one when it continues it with the same class.
void appendClassRange(std::vector<ClassDefRange>& ranges, ClassDefRange range) {
    // The sum is wider than 16 bits, so a range ending at 0xFFFF never joins one starting at 0.
    // Ranges 5-7 and 8-9 of class 2 become 5-9.
    if (!ranges.empty() && ranges.back().end + 1u == range.start &&
        ranges.back().classValue == range.classValue)
        ranges.back().end = range.end;
    else
        ranges.push_back(range);
}

bool readChainFormat3(const Reader& r, size_t s, ChainingContextFormat3& out) {
    // Skips the format field. The lists lie one after another, each call moving pos to the start
    // of the next, so the order of the chain is the table layout.
    size_t pos = s + 2;
    return r.coverages(s, pos, out.backtrack) && r.coverages(s, pos, out.input) &&
           r.coverages(s, pos, out.lookahead) && r.records(pos, out.records);
}

bool readChainFormat2(const Reader& r, size_t s, ChainingContextFormat2& out) {
    // Twelve bytes hold the format, four offsets and the set count; the set offsets follow
    // directly.
    if (!r.fits(s, 12)) return false;
    out.coverage = GsubParser::parseCoverageTable(r.data, r.length, s + r.u16(s + 2));
    out.backtrackClasses = GsubParser::parseClassDefTable(r.data, r.length, s + r.u16(s + 4));
    out.inputClasses = GsubParser::parseClassDefTable(r.data, r.length, s + r.u16(s + 6));
    out.lookaheadClasses = GsubParser::parseClassDefTable(r.data, r.length, s + r.u16(s + 8));
    const size_t n = r.u16(s + 10);
    if (!r.fits(s + 12, 2 * n)) return false;
    out.classSets = r.ruleSets(s, s + 12, n);
    return true;
}

bool readChainFormat1(const Reader& r, size_t s, ChainingContextFormat1& out) {
    if (!r.fits(s, 6)) return false;
    out.coverage = GsubParser::parseCoverageTable(r.data, r.length, s + r.u16(s + 2));
    const size_t n = r.u16(s + 4);
    if (!r.fits(s + 6, 2 * n)) return false;
    out.ruleSets = r.ruleSets(s, s + 6, n);
    return true;
}

// Relies on the caller having checked four bytes at s, which cover the coverage offset read ahead
// of the check below.
bool readReverse(const Reader& r, size_t s, ReverseChainSingleSubst& out) {
    out.coverage = GsubParser::parseCoverageTable(r.data, r.length, s + r.u16(s + 2));
    size_t pos = s + 4;
    return r.fits(s, 6) && r.coverages(s, pos, out.backtrack) && r.coverages(s, pos, out.lookahead) &&
           r.countedU16(pos, out.substitutes);
}

} // namespace

void GsubParser::parseCaltLookups(const uint8_t* data, size_t length, std::vector<Lookup>& lookups,
                                  std::vector<uint16_t>& caltLookupIndices) {
    lookups.clear();
    caltLookupIndices.clear();
    const Reader r{data, length};
    // The ten bytes cover the feature list offset at 6 and the lookup list offset at 8, so both
    // can be read unchecked later.
    if (data == nullptr || length < 10 || r.u16(0) != 1) return;
    const size_t features = r.u16(6);
    if (!r.fits(features, 2)) return;
    const size_t featureCount = r.u16(features);
    if (featureCount == 0 || !r.fits(features + 2, 6 * featureCount)) return;
    for (size_t i = 0; i < featureCount; ++i) {
        const size_t record = features + 2 + 6 * i;
        // There can be several 'calt' records, for different scripts or languages, so the loop
        // goes on after a match and gathers the lookups of all of them.
        if (data[record] != 'c' || data[record + 1] != 'a' || data[record + 2] != 'l' ||
            data[record + 3] != 't')
            continue;
        const size_t feature = features + r.u16(record + 4);
        if (!r.fits(feature, 4)) continue;
        const size_t k = r.u16(feature + 2);
        if (k == 0 || !r.fits(feature + 4, 2 * k)) continue;
        for (size_t j = 0; j < k; ++j)
            caltLookupIndices.push_back(r.u16(feature + 4 + 2 * j));
    }
    // std::unique drops only equal neighbours, so the sort must come first: 7, 3, 7 becomes 3, 7.
    // Lookup list order is also the order in which OpenType applies lookups.
    std::sort(caltLookupIndices.begin(), caltLookupIndices.end());
    caltLookupIndices.erase(std::unique(caltLookupIndices.begin(), caltLookupIndices.end()),
                            caltLookupIndices.end());
    if (caltLookupIndices.empty()) return;
    const size_t list = r.u16(8);
    // A return from here on leaves the indices filled and lookups empty. Indices are not compared
    // with the lookup count either, so their user has to check the range.
    if (!r.fits(list, 2)) return;
    const size_t count = r.u16(list);
    if (!r.fits(list + 2, 2 * count)) return;
    lookups.reserve(count);
    // Lookups that 'calt' does not name are parsed too, because chaining records refer to others
    // by list index. An unreadable one still adds an entry, keeping later indices right.
    for (size_t i = 0; i < count; ++i)
        lookups.push_back(parseLookup(data, length, list + r.u16(list + 2 + 2 * i)));
}

Lookup GsubParser::parseLookup(const uint8_t* data, size_t length, size_t p) {
    Lookup lookup;
    const Reader r{data, length};
    if (!r.fits(p, 6)) return lookup;
    const uint16_t ownType = r.u16(p);
    const size_t count = r.u16(p + 4);
    lookup.type = ownType;
    if (!r.fits(p + 6, 2 * count)) return lookup;
    // Type 7 is an extension that wraps another type. The first subtable decides the type for the
    // whole lookup; if its eight bytes do not fit, the type stays 7 and the switch below takes
    // nothing.
    if (ownType == 7 && count > 0) {
        const size_t e = p + r.u16(p + 6);
        if (r.fits(e, 8)) lookup.type = r.u16(e + 2);
    }
    for (size_t i = 0; i < count; ++i) {
        size_t s = p + r.u16(p + 6 + 2 * i);
        if (ownType == 7 && r.fits(s, 8)) {
            // The 32-bit offset counts from the extension subtable itself, not from the lookup.
            s += r.u32(s + 4);
            if (s > length) continue;
        }
        if (!r.fits(s, 4)) continue;
        const uint16_t format = r.u16(s);
        switch (lookup.type) {
        case 1:
            lookup.singles.push_back(parseSubstitutionTable(data, length, s));
            break;
        case 6:
            if (format == 3) {
                ChainingContextFormat3 table;
                // Filled as a local and moved in only on success, so a half-read subtable never
                // shows up in the lookup.
                if (readChainFormat3(r, s, table)) lookup.chainFormat3.push_back(std::move(table));
            } else if (format == 2) {
                ChainingContextFormat2 table;
                if (readChainFormat2(r, s, table)) lookup.chainFormat2.push_back(std::move(table));
            } else if (format == 1) {
                ChainingContextFormat1 table;
                if (readChainFormat1(r, s, table)) lookup.chainFormat1.push_back(std::move(table));
            }
            break;
        case 8:
            if (format == 1) {
                ReverseChainSingleSubst table;
                if (readReverse(r, s, table)) lookup.reverse.push_back(std::move(table));
            }
            break;
        default:
            break;
        }
    }
    return lookup;
}

SubstitutionTable GsubParser::parseSubstitutionTable(const uint8_t* data, size_t length, size_t p) {
    SubstitutionTable table;
    const Reader r{data, length};
    if (!r.fits(p, 6)) return table;
    table.format = r.u16(p);
    table.coverage = parseCoverageTable(data, length, p + r.u16(p + 2));
    if (table.format == 1) {
        // The 16 bits are reread as signed: 0xFFFE becomes -2.
        table.deltaGlyphId = int16_t(r.u16(p + 4));
    } else if (table.format == 2) {
        size_t pos = p + 4;
        if (!r.countedU16(pos, table.substitutes)) table.substitutes.clear();
    }
    return table;
}

CoverageTable GsubParser::parseCoverageTable(const uint8_t* data, size_t length, size_t p) {
    CoverageTable table;
    const Reader r{data, length};
    if (!r.fits(p, 4)) return table;
    table.format = r.u16(p);
    const size_t count = r.u16(p + 2);
    // An empty table keeps its format, as does one whose array runs past the end, so a nonzero
    // format does not promise any entries.
    if (count == 0) return table;
    if (table.format == 1 && r.fits(p + 4, 2 * count)) {
        table.glyphs.resize(count);
        for (size_t i = 0; i < count; ++i)
            table.glyphs[i] = r.u16(p + 4 + 2 * i);
    } else if (table.format == 2 && r.fits(p + 4, 6 * count)) {
        table.ranges.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const size_t q = p + 4 + 6 * i;
            table.ranges[i] = {r.u16(q), r.u16(q + 2), r.u16(q + 4)};
        }
    }
    return table;
}

ClassDefTable GsubParser::parseClassDefTable(const uint8_t* data, size_t length, size_t p) {
    ClassDefTable table;
    const Reader r{data, length};
    if (!r.fits(p, 4)) return table;
    table.format = r.u16(p);
    if (table.format == 2) {
        const size_t count = r.u16(p + 2);
        if (count > 0 && r.fits(p + 4, 6 * count)) {
            table.ranges.reserve(count);
            for (size_t i = 0; i < count; ++i) {
                const size_t q = p + 4 + 6 * i;
                appendClassRange(table.ranges, {r.u16(q), r.u16(q + 2), r.u16(q + 4)});
            }
        }
    } else if (table.format == 1) {
        if (!r.fits(p, 6)) return table;
        const size_t count = r.u16(p + 4);
        // On this return the format stays 1 with no ranges; it becomes 2 only once the class array
        // is known to fit.
        if (!r.fits(p + 6, 2 * count)) return table;
        table.format = 2;
        const uint32_t start = r.u16(p + 2);
        // Rewrites the class array as ranges so that users handle one form. Start 10 with classes
        // 1, 1, 0, 2 gives 10-11 class 1 and 13-13 class 2. The bound stops at glyph 0xFFFF, past
        // which the cast would wrap to 0.
        for (size_t i = 0; i < count && start + i <= 0xFFFF; ++i) {
            const uint16_t cls = r.u16(p + 6 + 2 * i);
            const auto glyph = uint16_t(start + i);
            // Class 0 is what a glyph outside every range has anyway, so it needs no entry.
            if (cls != 0) appendClassRange(table.ranges, {glyph, glyph, cls});
        }
    }
    return table;
}

bool parseChainSubRule(const uint8_t* data, size_t length, size_t p, ChainSubRule& rule) {
    const Reader r{data, length};
    if (!r.fits(p, 6)) return false;
    size_t pos = p;
    if (!r.countedU16(pos, rule.backtrack)) return false;
    if (!r.fits(pos, 2)) return false;
    const size_t inputs = r.u16(pos);
    // The stored count includes the first glyph, which the coverage or class set has already
    // matched: a count of 3 is followed by two values. The test keeps a count of 0 from wrapping.
    const size_t further = inputs > 1 ? inputs - 1 : 0;
    if (!r.fits(pos + 2, 2 * further)) return false;
    rule.input.resize(further);
    for (size_t i = 0; i < further; ++i)
        rule.input[i] = r.u16(pos + 2 + 2 * i);
    pos += 2 + 2 * further;
    return r.countedU16(pos, rule.lookahead) && r.records(pos, rule.records);
}

} // namespace zr::font
