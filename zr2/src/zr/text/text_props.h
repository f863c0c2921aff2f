#pragma once

#include "qk/math/color.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_spec.h"

#include <cstdint>
#include <vector>

namespace zr {

// The paint-time style stack: font spec, colour and underline carried from
// fragment to fragment so that tags can change the text after them.
class TextProps {
public:
    struct Data {
        FontSpec spec;
        qk::Color color{0xFF000000u};
        bool underline = false;
        FontPtr font;
    };

    void reset(FontSpec spec, qk::Color color);
    Data* push();
    // An unmatched pop does nothing.
    void Pop();
    Data& current() { return count == 0 ? baseState : items[count - 1]; }
    // The font of the current state's spec.
    FontPtr getFont();

    uint32_t count = 0;
    std::vector<Data> items;
    Data baseState;
    FontSpec cachedSpec;
    FontPtr currentFont;
};

} // namespace zr
