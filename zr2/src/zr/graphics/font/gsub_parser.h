#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Records read from an OpenType GSUB table: what the contextual-alternates
// ('calt') lookups need. Values are in host order.
namespace zr::font::gsub {

struct CoverageRange {
    uint16_t start = 0;
    uint16_t end = 0; // inclusive
    uint16_t startCoverageIndex = 0;
};

struct CoverageTable {
    uint16_t format = 0;               // 0 when nothing could be read
    std::vector<uint16_t> glyphs;      // format 1
    std::vector<CoverageRange> ranges; // format 2
};

struct ClassDefRange {
    uint16_t start = 0;
    uint16_t end = 0; // inclusive
    uint16_t classValue = 0;
};

struct ClassDefTable {
    uint16_t format = 0; // 2 once either format was read
    std::vector<ClassDefRange> ranges;
};

struct SubstitutionTable {
    uint16_t format = 0;
    CoverageTable coverage;
    int16_t deltaGlyphId = 0;          // format 1
    std::vector<uint16_t> substitutes; // format 2, by coverage index
};

struct SubstitutionLookupRecord {
    uint16_t sequenceIndex = 0;
    uint16_t lookupListIndex = 0;
};

// A ChainSubRule or ChainSubClassRule: glyph ids in format 1, classes in format 2.
struct ChainSubRule {
    std::vector<uint16_t> backtrack; // table order: nearest the input first
    std::vector<uint16_t> input;     // second and later input positions
    std::vector<uint16_t> lookahead;
    std::vector<SubstitutionLookupRecord> records;
};

using RuleSet = std::optional<std::vector<ChainSubRule>>;

struct ChainingContextFormat1 {
    CoverageTable coverage;
    std::vector<RuleSet> ruleSets; // by coverage index of the first input glyph
};

struct ChainingContextFormat2 {
    CoverageTable coverage;
    ClassDefTable backtrackClasses, inputClasses, lookaheadClasses;
    std::vector<RuleSet> classSets; // by input class of the first input glyph
};

struct ChainingContextFormat3 {
    std::vector<CoverageTable> backtrack, input, lookahead;
    std::vector<SubstitutionLookupRecord> records;
};

struct ReverseChainSingleSubst {
    CoverageTable coverage;
    std::vector<CoverageTable> backtrack, lookahead;
    std::vector<uint16_t> substitutes;
};

struct Lookup {
    uint16_t type = 0; // for an extension lookup, the type it wraps
    std::vector<SubstitutionTable> singles;
    std::vector<ChainingContextFormat1> chainFormat1;
    std::vector<ChainingContextFormat2> chainFormat2;
    std::vector<ChainingContextFormat3> chainFormat3;
    std::vector<ReverseChainSingleSubst> reverse;
};

} // namespace zr::font::gsub

namespace zr::font {

// Reads a GSUB table image without ever reading outside it: whatever does
// not lie inside is dropped, and the records keep what could be read.
class GsubParser {
public:
    // Every lookup of the LookupList (at its index) and the sorted distinct
    // lookup indices that 'calt' features name; both empty without any.
    static void parseCaltLookups(const uint8_t* data, size_t length, std::vector<gsub::Lookup>& lookups,
                                 std::vector<uint16_t>& caltLookupIndices);
    static gsub::Lookup parseLookup(const uint8_t* data, size_t length, size_t position);
    static gsub::CoverageTable parseCoverageTable(const uint8_t* data, size_t length, size_t position);
    static gsub::ClassDefTable parseClassDefTable(const uint8_t* data, size_t length, size_t position);
    static gsub::SubstitutionTable parseSubstitutionTable(const uint8_t* data, size_t length,
                                                          size_t position);
};

// False (the rule partly filled) when the rule does not fit the table.
bool parseChainSubRule(const uint8_t* data, size_t length, size_t position, gsub::ChainSubRule& rule);

} // namespace zr::font
