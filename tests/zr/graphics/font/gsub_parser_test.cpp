/*
 * Tests the GSUB parser in two ways: a whole real font is compared with an independent reading by
 * fontTools, and small tables built in memory probe single rules and damaged input. For the
 * comparison, both sides are turned into the same text, with coverages and classes expanded to
 * single glyphs so that different encodings of the same content look alike. The built tables go
 * through the Bytes helper, which writes big-endian fields and patches offsets once their targets
 * are known. Those tests check that out-of-range parts are dropped while the readable rest is
 * kept.
 */
#include "zr/graphics/font/gsub_parser.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zr::font {
namespace {

using namespace gsub;

const char* const kFiraCode = "/usr/share/fonts/truetype/firacode/FiraCode-Regular.ttf";

// Big-endian table bytes built field by field; offsets are patched in later.
struct Bytes {
    std::vector<uint8_t> b;
    // Returns the position of the field just written, so that an offset written as 0 can be filled
    // in later with set16. Only the low 16 bits of the value are kept.
    size_t u16(uint32_t v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
        return b.size() - 2;
    }
    void u32(uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    // A tag must have four characters, as exactly four bytes are copied.
    void tag(const char* t) { b.insert(b.end(), t, t + 4); }
    // Overwrites a field that already exists and leaves the size alone, so positions noted earlier
    // stay valid.
    void set16(size_t at, uint32_t v) {
        b[at] = uint8_t(v >> 8);
        b[at + 1] = uint8_t(v);
    }
    size_t size() const { return b.size(); }
};

// GSUB image from the GSUB file of a real font, through FreeType-free file reading.
std::vector<uint8_t> readGsub(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // These readers index the file without a check, so the test for a 12-byte header stands before
    // the first call.
    auto u16 = [&](size_t p) { return size_t((file[p] << 8) | file[p + 1]); };
    auto u32 = [&](size_t p) { return (u16(p) << 16) | u16(p + 2); };
    if (file.size() < 12) return {};
    for (size_t i = 0, n = u16(4); i < n; ++i) {
        // The table directory follows the 12-byte font header with 16 bytes per table: the tag at
        // 0, the offset from the start of the file at 8 and the length at 12.
        const size_t rec = 12 + 16 * i;
        if (std::string(file.begin() + long(rec), file.begin() + long(rec) + 4) == "GSUB")
            return {file.begin() + long(u32(rec + 8)), file.begin() + long(u32(rec + 8) + u32(rec + 12))};
    }
    return {};
}

// Lists the covered glyphs in ascending order, whether the table stores them one by one or as
// ranges.
std::string glyphList(const CoverageTable& c) {
    std::vector<unsigned> g(c.glyphs.begin(), c.glyphs.end());
    // The counter is wider than 16 bits: with a range ending at 0xFFFF, a 16-bit counter would
    // wrap to 0 and the loop would not end.
    for (const CoverageRange& r : c.ranges)
        for (unsigned x = r.start; x <= r.end; ++x)
            g.push_back(x);
    std::sort(g.begin(), g.end());
    std::string out;
    for (unsigned x : g)
        out.append(out.empty() ? "" : " ").append(std::to_string(x));
    return out;
}

std::string joined(const std::vector<uint16_t>& v) {
    std::string out;
    for (uint16_t x : v)
        out.append(out.empty() ? "" : " ").append(std::to_string(x));
    return out;
}

// Writes each record as position:lookup, such as 0:3 for lookup 3 applied at input position 0.
std::string records(const std::vector<SubstitutionLookupRecord>& rs) {
    std::string out;
    for (const auto& r : rs)
        out.append(out.empty() ? "" : " ")
            .append(std::to_string(r.sequenceIndex))
            .append(":")
            .append(std::to_string(r.lookupListIndex));
    return out;
}

// Writes each glyph as glyph:class. A range from 10 to 11 with class 1 becomes 10:1 11:1, so how
// the ranges are split does not show.
std::string classes(const ClassDefTable& cd) {
    std::string out;
    for (const ClassDefRange& r : cd.ranges)
        for (unsigned g = r.start; g <= r.end; ++g)
            out.append(out.empty() ? "" : " ").append(std::to_string(g)).append(":").append(std::to_string(r.classValue));
    return out;
}

std::string coverages(const std::vector<CoverageTable>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i)
        out += (i ? " / " : "") + glyphList(list[i]);
    return out;
}

void dumpRules(std::ostream& os, const std::vector<RuleSet>& sets) {
    for (size_t j = 0; j < sets.size(); ++j) {
        // Absent sets print nothing, but the index still counts them, so a set keeps the number by
        // which the font refers to it.
        if (!sets[j]) continue;
        for (size_t k = 0; k < sets[j]->size(); ++k) {
            const ChainSubRule& r = (*sets[j])[k];
            os << "    set " << j << " rule " << k << " | " << joined(r.backtrack) << " | " << joined(r.input)
               << " | " << joined(r.lookahead) << " | " << records(r.records) << "\n";
        }
    }
}

// The same text form as gsub_dump.py prints from fontTools' reading.
std::string dump(const std::vector<Lookup>& lookups, const std::vector<uint16_t>& calt) {
    std::ostringstream os;
    os << "calt";
    for (uint16_t i : calt)
        os << " " << i;
    os << "\n";
    for (size_t i = 0; i < lookups.size(); ++i) {
        const Lookup& l = lookups[i];
        os << "lookup " << i << " type " << l.type << "\n";
        for (const SubstitutionTable& s : l.singles) {
            // The map orders the pairs by glyph, so the printed order does not depend on how the
            // coverage is stored.
            std::map<unsigned, unsigned> mapping;
            unsigned index = 0;
            auto add = [&](unsigned g, unsigned coverageIndex) {
                // Format 1 adds one delta modulo 65536: glyph 10 with delta 5 becomes 15. Format 2
                // looks the substitute up by coverage index, and an index past the list adds no
                // mapping.
                if (s.format == 1) mapping[g] = (g + unsigned(s.deltaGlyphId)) & 0xFFFF;
                if (s.format == 2 && coverageIndex < s.substitutes.size())
                    mapping[g] = s.substitutes[coverageIndex];
            };
            // A glyph in a plain list has its place in the list as coverage index.
            for (uint16_t g : s.coverage.glyphs)
                add(g, index++);
            // A range brings its own first index: with a range from 20 to 22 starting at index 5,
            // glyph 21 has index 6.
            for (const CoverageRange& r : s.coverage.ranges)
                for (unsigned g = r.start; g <= r.end; ++g)
                    add(g, r.startCoverageIndex + g - r.start);
            os << "  single";
            for (auto [a, b] : mapping)
                os << " " << a << ">" << b;
            os << "\n";
        }
        for (const auto& s : l.chainFormat1) {
            os << "  chain1 " << glyphList(s.coverage) << "\n";
            dumpRules(os, s.ruleSets);
        }
        for (const auto& s : l.chainFormat2) {
            os << "  chain2 " << glyphList(s.coverage) << " | " << classes(s.backtrackClasses) << " | "
               << classes(s.inputClasses) << " | " << classes(s.lookaheadClasses) << "\n";
            dumpRules(os, s.classSets);
        }
        for (const auto& s : l.chainFormat3)
            os << "  chain3 " << coverages(s.backtrack) << " | " << coverages(s.input) << " | "
               << coverages(s.lookahead) << " | " << records(s.records) << "\n";
    }
    return os.str();
}

// The folder of this source file, where the dump script lives.
std::string testDirectory() {
    // Taken from the path that the compiler saw, so the source tree must still be there when the
    // test runs.
    const std::string file = __FILE__;
    return file.substr(0, file.find_last_of('/'));
}

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.append(buffer, n);
    // A failed command gives an empty string even if it printed something, so a half-finished dump
    // is never compared.
    return pclose(pipe) == 0 ? out : std::string();
}

TEST(GsubParser, LigatureFontRecordsMatchFontToolsReading) {
    const std::vector<uint8_t> table = readGsub(kFiraCode);
    // The font itself is required: without it this check fails, whereas a missing python3 or
    // fontTools only skips the test.
    ASSERT_FALSE(table.empty());
    const std::string expected =
        run("/usr/bin/python3 " + testDirectory() + "/gsub_dump.py " + kFiraCode + " 2>/dev/null");
    if (expected.empty()) GTEST_SKIP() << "python3 with fontTools is not available";
    std::vector<Lookup> lookups;
    std::vector<uint16_t> calt;
    GsubParser::parseCaltLookups(table.data(), table.size(), lookups, calt);
    EXPECT_EQ(calt.size(), 101u);
    const std::string ours = dump(lookups, calt);
    // Compared line by line so that a difference is shown where it starts.
    std::istringstream a(ours), b(expected);
    std::string la, lb;
    int line = 0;
    // The expected text drives the loop, so a shorter dump fails inside it and a longer one is
    // caught by the check after it.
    while (std::getline(b, lb)) {
        ++line;
        ASSERT_TRUE(std::getline(a, la)) << "ours ends before line " << line;
        ASSERT_EQ(la, lb) << "line " << line;
    }
    EXPECT_FALSE(std::getline(a, la)) << "ours has more lines";
}

// A GSUB header, a FeatureList and a LookupList with the given lookups.
Bytes gsubWith(const std::vector<std::vector<uint16_t>>& caltFeatures, const std::vector<Bytes>& lookups) {
    // Besides the given calt features, the table gets a liga feature that refers to lookup 9. If
    // the parser took indices from other features, a 9 would turn up among the calt results.
    Bytes t;
    t.u16(1);
    t.u16(0);
    t.u16(0); // script list, never read
    const size_t featureAt = t.u16(0);
    const size_t lookupAt = t.u16(0);
    const size_t features = t.size();
    t.set16(featureAt, uint32_t(features));
    // One more than the calt features, for the liga entry; the two loops below run to <= for the
    // same reason.
    t.u16(uint32_t(caltFeatures.size() + 1));
    std::vector<size_t> offsets;
    for (size_t i = 0; i <= caltFeatures.size(); ++i) {
        t.tag(i < caltFeatures.size() ? "calt" : "liga");
        // The offset is written as 0 for now, since the feature tables come after all the records.
        offsets.push_back(t.u16(0));
    }
    for (size_t i = 0; i <= caltFeatures.size(); ++i) {
        // Feature offsets count from the start of the feature list. With one calt feature the list
        // begins at 10 and takes 2 + 2 * 6 bytes for its count and records, so the first feature
        // table gets offset 14.
        t.set16(offsets[i], uint32_t(t.size() - features));
        t.u16(0);
        const std::vector<uint16_t> ids =
            i < caltFeatures.size() ? caltFeatures[i] : std::vector<uint16_t>{9};
        t.u16(uint32_t(ids.size()));
        for (uint16_t id : ids)
            t.u16(id);
    }
    const size_t list = t.size();
    t.set16(lookupAt, uint32_t(list));
    t.u16(uint32_t(lookups.size()));
    std::vector<size_t> lookupOffsets;
    for (size_t i = 0; i < lookups.size(); ++i)
        lookupOffsets.push_back(t.u16(0));
    for (size_t i = 0; i < lookups.size(); ++i) {
        // Lookup offsets count from the start of the lookup list. Offsets inside a lookup are
        // relative to the lookup or its subtables, so its bytes can be appended unchanged.
        t.set16(lookupOffsets[i], uint32_t(t.size() - list));
        t.b.insert(t.b.end(), lookups[i].b.begin(), lookups[i].b.end());
    }
    return t;
}

// A single substitution lookup of format 1 over glyphs 10-11 with delta 5.
Bytes singleLookup() {
    Bytes l;
    l.u16(1);
    l.u16(0);
    l.u16(1);
    l.u16(8);
    l.u16(1); // subtable at 8: format 1
    l.u16(6); // coverage at 14 - 8
    // With this delta glyph 10 becomes 15 and glyph 11 becomes 16.
    l.u16(5);
    l.u16(1); // coverage format 1
    l.u16(2);
    l.u16(10);
    l.u16(11);
    return l;
}

TEST(GsubParser, HeadersThatDoNotFitOrHaveNoCaltGiveNothing) {
    std::vector<Lookup> lookups;
    // Starts with an entry so that the first call has to show that it clears old results even when
    // there is no table.
    std::vector<uint16_t> calt{7};
    const Bytes good = gsubWith({{0}}, {singleLookup()});
    GsubParser::parseCaltLookups(nullptr, 100, lookups, calt);
    EXPECT_TRUE(calt.empty());
    // The header takes 10 bytes, so 9 is one too few.
    GsubParser::parseCaltLookups(good.b.data(), 9, lookups, calt);
    EXPECT_TRUE(calt.empty() && lookups.empty());
    Bytes v2 = good;
    v2.set16(0, 2);
    GsubParser::parseCaltLookups(v2.b.data(), v2.size(), lookups, calt);
    EXPECT_TRUE(calt.empty() && lookups.empty());
    // Without a calt feature the lookups are not returned either, although this table contains a
    // valid one.
    const Bytes noCalt = gsubWith({}, {singleLookup()});
    GsubParser::parseCaltLookups(noCalt.b.data(), noCalt.size(), lookups, calt);
    EXPECT_TRUE(calt.empty() && lookups.empty());
    // The same vectors now receive a valid table, so the refused calls left nothing behind that
    // gets in the way.
    GsubParser::parseCaltLookups(good.b.data(), good.size(), lookups, calt);
    ASSERT_EQ(lookups.size(), 1u);
    ASSERT_EQ(lookups[0].singles.size(), 1u);
    EXPECT_EQ(lookups[0].singles[0].deltaGlyphId, 5);
    EXPECT_EQ(lookups[0].singles[0].coverage.glyphs, (std::vector<uint16_t>{10, 11}));
}

TEST(GsubParser, CaltIndicesAreSortedDistinctAndEmptyFeaturesAddNothing) {
    std::vector<Lookup> lookups;
    std::vector<uint16_t> calt;
    // Features repeat indices, in descending order, and one is empty. The table has just one
    // lookup, so 2 and 4 point past the list; they are reported all the same.
    const Bytes t = gsubWith({{4, 2}, {4, 2}, {}}, {singleLookup()});
    GsubParser::parseCaltLookups(t.b.data(), t.size(), lookups, calt);
    EXPECT_EQ(calt, (std::vector<uint16_t>{2, 4}));
    EXPECT_EQ(lookups.size(), 1u); // every lookup is read, named or not
}

TEST(GsubParser, ExtensionLookupsTakeTheWrappedTypeAndSkipOffsetsPastTheEnd) {
    Bytes l;
    // Type 7 is the extension type: each of its subtables only gives the real type and a 32-bit
    // offset, counted from that subtable's own start.
    l.u16(7);
    l.u16(0);
    l.u16(2);
    l.u16(10);
    l.u16(18); // two extension subtables
    l.u16(1);
    l.u16(6);
    l.u32(16); // first: wraps type 6 at 10 + 16 = 26
    l.u16(1);
    l.u16(6);
    l.u32(0x10000); // second: points past the end
    // Chain context format 3 at 26: no backtrack, one input coverage, no lookahead, no records.
    l.u16(3);
    l.u16(0);
    l.u16(1);
    l.u16(12);
    l.u16(0);
    l.u16(0);
    l.u16(1);
    l.u16(1);
    l.u16(42); // coverage at 26 + 12 = 38
    const Lookup lookup = GsubParser::parseLookup(l.b.data(), l.size(), 0);
    // The lookup reports the wrapped type, not 7. The second subtable is dropped without harming
    // the first.
    EXPECT_EQ(lookup.type, 6);
    ASSERT_EQ(lookup.chainFormat3.size(), 1u);
    ASSERT_EQ(lookup.chainFormat3[0].input.size(), 1u);
    EXPECT_EQ(lookup.chainFormat3[0].input[0].glyphs, (std::vector<uint16_t>{42}));
}

TEST(GsubParser, ChainFormat1KeepsReadableRulesAndAbsentSlots) {
    Bytes s;
    s.u16(1);
    s.u16(0); // coverage offset, patched
    s.u16(3);
    s.u16(0);      // slot 0: offset 0, absent
    s.u16(0xFFF0); // slot 1: past the end
    s.u16(12);     // slot 2 at 12
    s.u16(2);      // two rules
    s.u16(6);
    s.u16(0xFF00); // the second rule lies past the end
    // rule at 18: backtrack 1 [7], input 2 [8], lookahead 0, records 1 [0:3]
    s.u16(1);
    s.u16(7);
    // The count includes the first input glyph, which the coverage supplies, so only one glyph id
    // follows a count of 2.
    s.u16(2);
    s.u16(8);
    s.u16(0);
    s.u16(1);
    s.u16(0);
    s.u16(3);
    // The coverage comes right after the rule, at 34, and this position goes into the field at
    // byte 2.
    s.set16(2, uint32_t(s.size()));
    s.u16(1);
    s.u16(1);
    s.u16(5);
    Bytes l;
    l.u16(6);
    l.u16(0);
    l.u16(1);
    l.u16(8);
    // The subtable's offsets count from its own start, so putting an 8-byte lookup header in front
    // does not change them.
    l.b.insert(l.b.end(), s.b.begin(), s.b.end());
    const Lookup lookup = GsubParser::parseLookup(l.b.data(), l.size(), 0);
    ASSERT_EQ(lookup.chainFormat1.size(), 1u);
    const auto& sets = lookup.chainFormat1[0].ruleSets;
    // Unreadable slots stay in the list as empty entries. Dropping them would move slot 2 to 0 and
    // tie its rules to the wrong coverage index.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_FALSE(sets[0]);
    EXPECT_FALSE(sets[1]);
    ASSERT_TRUE(sets[2]);
    // The rule past the end is left out, and the set keeps the one that can be read.
    ASSERT_EQ(sets[2]->size(), 1u);
    EXPECT_EQ((*sets[2])[0].backtrack, (std::vector<uint16_t>{7}));
    EXPECT_EQ((*sets[2])[0].input, (std::vector<uint16_t>{8}));
    EXPECT_EQ((*sets[2])[0].records[0].lookupListIndex, 3);
}

TEST(GsubParser, ClassDefinitionsBecomeCoalescedRanges) {
    Bytes c;
    c.u16(1);
    c.u16(10);
    c.u16(5);
    for (uint16_t v : {1, 1, 0, 2, 2})
        c.u16(v);
    const ClassDefTable table = GsubParser::parseClassDefTable(c.b.data(), c.size(), 0);
    // The input is format 1, a value for each glyph from 10 on, but the result is always kept as
    // ranges and says format 2. Glyphs 10 and 11 form class 1, glyph 12 has class 0 and is left
    // out, and 13 and 14 form class 2.
    EXPECT_EQ(table.format, 2);
    ASSERT_EQ(table.ranges.size(), 2u);
    EXPECT_EQ(table.ranges[0].start, 10);
    EXPECT_EQ(table.ranges[0].end, 11);
    EXPECT_EQ(table.ranges[1].start, 13);
    EXPECT_EQ(table.ranges[1].classValue, 2);

    Bytes top;
    top.u16(1);
    // Four values from 0xFFFE on would reach past the last glyph id, so only those for 0xFFFE and
    // 0xFFFF are kept.
    top.u16(0xFFFE);
    top.u16(4);
    for (uint16_t v : {1, 2, 3, 4})
        top.u16(v);
    const ClassDefTable clipped = GsubParser::parseClassDefTable(top.b.data(), top.size(), 0);
    ASSERT_EQ(clipped.ranges.size(), 2u);
    EXPECT_EQ(clipped.ranges[1].end, 0xFFFF);
}

TEST(GsubParser, TablesThatRunPastTheEndKeepWhatFits) {
    Bytes s;
    s.u16(2);
    s.u16(8);
    s.u16(6); // six substitutes announced, none present
    s.u16(0);
    s.u16(1);
    s.u16(1);
    s.u16(3);
    const SubstitutionTable single = GsubParser::parseSubstitutionTable(s.b.data(), s.size(), 0);
    EXPECT_EQ(single.format, 2);
    // Six substitutes need 12 bytes and 8 remain after the count, so the list is dropped as a
    // whole, while the coverage at offset 8 is still read.
    EXPECT_TRUE(single.substitutes.empty());
    EXPECT_EQ(single.coverage.glyphs, (std::vector<uint16_t>{3}));

    Bytes c3;
    c3.u16(3);
    c3.u16(1);
    c3.u16(9);
    const CoverageTable odd = GsubParser::parseCoverageTable(c3.b.data(), c3.size(), 0);
    // An unknown format is reported as found, but no glyphs are read for it.
    EXPECT_EQ(odd.format, 3);
    EXPECT_TRUE(odd.glyphs.empty() && odd.ranges.empty());
    // Only two bytes are left at offset 4, too few for a format and a count, so even the format
    // stays 0.
    EXPECT_EQ(GsubParser::parseCoverageTable(c3.b.data(), c3.size(), 4).format, 0);
    ChainSubRule rule;
    // Read as a rule, the table announces three backtrack glyphs, which need 6 bytes where only 4
    // are left.
    EXPECT_FALSE(parseChainSubRule(c3.b.data(), c3.size(), 0, rule));
}

} // namespace
} // namespace zr::font
