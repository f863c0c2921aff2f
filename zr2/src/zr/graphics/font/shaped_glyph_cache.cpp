/*
 * Keeps shaped runs in a fixed open-addressed table. find and insert walk the same slots from the
 * key's hash, so a run stored through one is met by the other, and insert leaves the caller to
 * fill the entry it returns. A failed insert only costs the caller a later reshaping.
 */
#include "zr/graphics/font/shaped_glyph_cache.h"

#include <cstring>

namespace zr {

ShapedGlyphCache& ShapedGlyphCache::instance() {
    static ShapedGlyphCache cache;
    return cache;
}

uint64_t ShapedGlyphCache::keyHash(const Font* font, std::string_view text) {
    constexpr uint64_t kPrime = 1099511628211ull;
    uint64_t h = (14695981039346656037ull ^ uint64_t(reinterpret_cast<uintptr_t>(font))) * kPrime;
    for (char c : text)
        h = (h ^ uint8_t(c)) * kPrime;
    return h == 0 ? 1 : h; // 0 marks an empty slot
}

bool ShapedGlyphCache::matches(const Slot& slot, uint64_t hash, const Font* font,
                               std::string_view text) const {
    return slot.hash == hash && slot.font == font && slot.length == text.size() &&
           std::memcmp(slot.text, text.data(), text.size()) == 0;
}

const ShapedGlyphCache::Entry* ShapedGlyphCache::find(const Font* font, std::string_view text) const {
    if (text.size() > kMaxText) return nullptr;
    const uint64_t hash = keyHash(font, text);
    for (size_t probe = 0; probe < 8; ++probe) {
        const Slot& slot = slots[(hash + probe) % kSlots];
        if (slot.hash == 0) return nullptr;
        if (matches(slot, hash, font, text)) return &slot.entry;
    }
    return nullptr;
}

ShapedGlyphCache::Entry* ShapedGlyphCache::insert(const Font* font, std::string_view text) {
    if (text.size() > kMaxText) return nullptr;
    const uint64_t hash = keyHash(font, text);
    for (size_t probe = 0; probe < 8; ++probe) {
        Slot& slot = slots[(hash + probe) % kSlots];
        // A slot already holding this key is claimed again, so a caller can overwrite a stored
        // entry with a fuller one.
        if (slot.hash != 0 && !matches(slot, hash, font, text)) continue;
        slot.hash = hash;
        slot.font = font;
        // Fits a byte because kMaxText is 40.
        slot.length = uint8_t(text.size());
        std::memcpy(slot.text, text.data(), text.size());
        return &slot.entry;
    }
    return nullptr;
}

void ShapedGlyphCache::clear() {
    for (Slot& slot : slots)
        slot = Slot();
}

// After a hole, insert may claim an earlier slot for a key still stored further on; find then
// meets the earlier copy first.
void ShapedGlyphCache::forgetFont(const Font* font) {
    // Emptying a slot could cut a probe chain short; a miss only means shaping again.
    for (Slot& slot : slots)
        if (slot.hash != 0 && slot.font == font) slot = Slot();
}

} // namespace zr
