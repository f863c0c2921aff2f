#pragma once

#include "qk/container/link_list.h"
#include "qk/string/mutable_string.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>
#include <vector>

namespace zr {

class TextFragmentContent;
struct TextBlock;

enum class FragmentKind : uint8_t { Text = 0, Space = 1, Tab = 2, Break = 3 };

// One piece of a block: a word, one punctuation byte, a space, a tab, a line
// break or a tag. Positions are block pixels filled in by the layout.
struct TextFragment {
    TextFragment() = default;
    TextFragment(const TextFragment&) = delete;
    TextFragment& operator=(const TextFragment&) = delete;
    TextFragment(TextFragment&& other) noexcept;
    TextFragment& operator=(TextFragment&& other) noexcept;
    ~TextFragment();

    // Drops the content and the per-build flags, keeping the highlighter's data.
    void resetForReuse();

    float x = 0.0f;
    int16_t y = 0;
    uint32_t ofs = 0;
    uint32_t len = 0;
    uint16_t lineY = 0;
    uint16_t lineHeight = 0;
    FragmentKind kind = FragmentKind::Text;
    bool leadingWhiteSpace = false;
    bool trailingWhiteSpace = false;
    uint16_t syntaxData = 0; // 10 bits owned by syntax highlighters
    bool widthCached = false;
    uint8_t level = 0; // bidirectional level in its line; odd ones run right to left
    float cachedWidth = 0.0f;
    TextFragmentContent* content = nullptr;
};

// One line of the document, ending with the line-break bytes that ended it.
struct TextBlock : qk::Link {
    TextBlock* prevBlock() const { return static_cast<TextBlock*>(getPrev()); }
    TextBlock* nextBlock() const { return static_cast<TextBlock*>(getNext()); }
    int length() const { return int(str.size()); }

    std::vector<TextFragment> fragments;
    int32_t ypos = 0;
    int16_t height = 0;
    TextAlign align = TextAlign::Undefined;
    int32_t width = 0;
    int32_t lineNr = 0;
    qk::MutableString str;
};

// A position in the document: a block and a byte offset in it.
struct TextOfs {
    TextBlock* block = nullptr;
    int32_t ofs = 0;
    bool operator==(const TextOfs&) const = default;
};

} // namespace zr
