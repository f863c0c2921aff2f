#pragma once

#include "zr/graphics/font/flat_ligature_graph.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace zr::font {

using GlyphIdFn = uint16_t (*)(void* context, char32_t codepoint);
using RangeList = std::vector<std::pair<int32_t, int32_t>>;

// A face's contextual-alternates engine: built once from the face's GSUB
// table image (on a worker), then asked on the UI thread which byte ranges
// of a text its rules would change. One caller at a time.
class FontLigatures {
public:
    FontLigatures(const uint8_t* data, size_t length, const std::atomic<bool>* cancel);

    void findLigatureRanges(std::string_view text, GlyphIdFn glyphIdFn, void* context,
                            RangeList& ranges) const;
    // The steps of the search over glyph positions.
    void findInternalTo(std::span<uint16_t> glyphs, RangeList& ranges) const;
    void recordGlyph(int position, uint16_t glyph, int minRoot) const;
    void applyResult(const FlatResult& result, int position, int rootIndex, std::span<uint16_t> glyphs,
                     RangeList& ranges) const;

    const FlatLigatureGraph& graph() const { return graph_; }

private:
    FlatLigatureGraph graph_;
    // Search working state, kept between calls to avoid allocation.
    mutable std::vector<uint16_t> glyphBuffer;
    mutable std::vector<int32_t> byteOffsets;
    mutable std::vector<std::pair<int32_t, int32_t>> rootStates;
    mutable std::vector<int32_t> activeRoots;
    mutable int32_t asciiCache[128] = {};
    mutable bool asciiCacheReady = false;
};

} // namespace zr::font
