#pragma once

#include "zr/graphics/font/glyph_row.h"
#include "zr/text/text_format_builder.h"

#include <vector>

namespace zr {

// Open tags of a tag-based dialect. The base entry (kind 0, no style) is
// never removed; the top entry is the look in force. Lives in the thread's
// scratch arena for the length of one parse.
class TextFormatStack {
public:
    struct Entry {
        TextFormatStyle style;
        int32_t kind = 0;
    };

    TextFormatStack() {
        entries.reserve(16);
        entries.push_back({});
    }
    const TextFormatStyle& top() const { return entries.back().style; }
    void push(const TextFormatStyle& style, int32_t kind) { entries.push_back({style, kind}); }
    // Removes the nearest open entry of `kind` and all above it; false when
    // none is open.
    bool close(int32_t kind) {
        for (size_t i = entries.size(); i-- > 1;) {
            if (entries[i].kind == kind) {
                entries.resize(i);
                return true;
            }
        }
        return false;
    }

private:
    std::vector<Entry, TempArenaAllocator<Entry>> entries;
};

} // namespace zr
