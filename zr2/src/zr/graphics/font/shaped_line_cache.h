#pragma once

#include "zr/graphics/font/shaped_line.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace zr {

class Font;
struct TextPaintConfig;

// Shaped lines by font, text and the config fields that shaping reads, so
// that a label drawn every frame is shaped once. Emptied whole when it holds
// kMaxLines; lines longer than kMaxText bytes are shaped again every time.
// A returned line stays valid until the next call. UI thread only.
class ShapedLineCache {
public:
    static constexpr size_t kMaxLines = 4096;
    static constexpr size_t kMaxText = 4096; // a text area lays out 4096-byte pieces

    const ShapedLine& get(const TextPaintConfig& config, std::string_view text);
    void clear();
    void forgetFont(const Font* font);
    size_t size() const { return lines.size(); }

    static ShapedLineCache& instance();

private:
    struct Entry {
        const Font* font = nullptr;
        ShapedLine line;
    };
    std::unordered_map<std::string, Entry> lines;
    std::string key; // reused between lookups
    ShapedLine uncached;
};

} // namespace zr
