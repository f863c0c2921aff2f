#pragma once

#include "zr/graphics/font/glyph_row.h"
#include "zr/text/text_format_builder.h"

#include <array>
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
    void push(const TextFormatStyle& style, int32_t kind) {
        entries.push_back({style, kind});
        count(kind, 1);
    }
    // Removes the nearest open entry of `kind` and all above it; false when
    // none is open. A kind with no open entry is answered without a search,
    // so closing tags that match nothing cost nothing however deep the stack.
    bool close(int32_t kind) {
        if (kind >= 0 && kind < kCountedKinds && open[size_t(kind)] == 0) return false;
        for (size_t i = entries.size(); i-- > 1;) {
            if (entries[i].kind == kind) {
                for (size_t j = i; j < entries.size(); ++j)
                    count(entries[j].kind, -1);
                entries.resize(i);
                return true;
            }
        }
        return false;
    }

private:
    static constexpr int32_t kCountedKinds = 8;
    void count(int32_t kind, int delta) {
        if (kind >= 0 && kind < kCountedKinds) open[size_t(kind)] += delta;
    }

    std::vector<Entry, TempArenaAllocator<Entry>> entries;
    std::array<int32_t, kCountedKinds> open{};
};

} // namespace zr
