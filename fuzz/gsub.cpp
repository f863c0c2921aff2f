// Font files are outside input: the GSUB reader, the lookup-tree builders
// and the flattened graph's search run over arbitrary table bytes.
#include "zr/graphics/font/font_ligatures.h"
#include "zr/graphics/font/gsub_parser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<zr::font::gsub::Lookup> lookups;
    std::vector<uint16_t> calt;
    zr::font::GsubParser::parseCaltLookups(data, size, lookups, calt);
    zr::font::FontLigatures ligatures(data, size, nullptr);
    // Glyph ids taken from the input's own bytes so that rules can match.
    zr::font::RangeList ranges;
    const std::string_view text("a->b != c <=> d \xC3\xA9 www");
    ligatures.findLigatureRanges(
        text, [](void*, char32_t cp) { return uint16_t(cp % 64); }, nullptr, ranges);
    return 0;
}
