/*
 * Returns a shaped line from a map keyed by a byte string, shaping it on a miss. get builds the
 * key from the font's address, the shaping settings and the text, and each entry also records its
 * font so that forgetFont can find it.
 */
#include "zr/graphics/font/shaped_line_cache.h"

#include "zr/graphics/font/line_shaper.h"
#include "zr/graphics/font/text_paint_config.h"
#include "zr/styling/css/style_sheet.h"

#include <cstring>

namespace zr {

namespace {

template <typename T> void appendBytes(std::string& key, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    key.append(bytes, sizeof(T));
}

} // namespace

ShapedLineCache& ShapedLineCache::instance() {
    static ShapedLineCache cache;
    return cache;
}

const ShapedLine& ShapedLineCache::get(const TextPaintConfig& config, std::string_view text) {
    if (text.size() > kMaxText) {
        font::shapeLine(config, text, uncached);
        return uncached;
    }
    const Font* font = config.font.get();
    key.clear();
    appendBytes(key, font);
    appendBytes(key, config.letterSpacing);
    appendBytes(key, config.wordSpacing);
    // Lines differing only in other flags share an entry. A setting that shaping comes to read
    // must join the key, or lines shaped differently would be mixed up.
    appendBytes(key, config.flags & (NoKerning | MissingAsSpace));
    appendBytes(key, config.tabSize);
    appendBytes(key, config.ligatures);
    const uint8_t features = config.fontFeatures != nullptr ? config.fontFeatureCount : 0;
    // The count tells where the features end and the text begins, so two different settings cannot
    // give one key.
    appendBytes(key, features);
    for (uint8_t i = 0; i < features; ++i) {
        appendBytes(key, config.fontFeatures[i].tag);
        appendBytes(key, config.fontFeatures[i].value);
    }
    key.append(text);
    if (const auto it = lines.find(key); it != lines.end()) return it->second.line;
    if (lines.size() >= kMaxLines) lines.clear();
    Entry& entry = lines[key];
    entry.font = font;
    font::shapeLine(config, text, entry.line);
    return entry.line;
}

void ShapedLineCache::clear() {
    lines.clear();
}

void ShapedLineCache::forgetFont(const Font* font) {
    std::erase_if(lines, [font](const auto& item) { return item.second.font == font; });
}

} // namespace zr
