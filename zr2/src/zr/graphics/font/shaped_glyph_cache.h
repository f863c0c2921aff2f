#pragma once

#include "zr/graphics/font/face.h"

#include <cstdint>
#include <string_view>

namespace zr {

class Font;

// Shaped runs of up to 40 bytes and 32 glyphs, keyed by font and text, so
// that repeated ligatures and emoji are not shaped again. A fixed table of
// 256 slots probed eight at a time; nothing is evicted until clear. Fonts
// are named by address only: a destroyed font's slots are cleared through
// forgetFont. UI thread only.
class ShapedGlyphCache {
public:
    static constexpr size_t kMaxText = 40;
    static constexpr size_t kMaxGlyphs = 32;
    static constexpr size_t kSlots = 256;

    struct Record {
        float x = 0.0f; // from the run's start, not snapped
        GlyphHandle glyph = kInvalidGlyph;
        uint8_t byteOffset = 0;
    };
    struct Entry {
        float width = 0.0f;
        uint8_t glyphCount = 0;
        uint8_t byteMapValid = 0;
        Record glyphs[kMaxGlyphs];
    };

    const Entry* find(const Font* font, std::string_view text) const;
    // The slot claimed for the key (key written, entry left to fill), or none.
    Entry* insert(const Font* font, std::string_view text);
    void clear();
    void forgetFont(const Font* font);

    static ShapedGlyphCache& instance();

private:
    struct Slot {
        uint64_t hash = 0;
        char text[kMaxText];
        uint8_t length = 0;
        const Font* font = nullptr;
        Entry entry;
    };
    static uint64_t keyHash(const Font* font, std::string_view text);
    bool matches(const Slot& slot, uint64_t hash, const Font* font, std::string_view text) const;

    Slot slots[kSlots];
};

} // namespace zr
