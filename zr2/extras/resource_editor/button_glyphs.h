#pragma once

#include "qk/container/hash_table.h"
#include "zr/file/zr_id.h"
#include "zr/graphics/font/font_spec.h"

namespace zr {

struct ButtonGlyph {
    FontSpec font;
    char text[4] = {};
};

// The icon-font glyphs of the editor's buttons, by id: each a font of the
// icon family at size 17 and the glyph's UTF-8 text.
class ButtonGlyphs : public qk::HashTableAutoDeleteOf<ButtonGlyph> {
public:
    static constexpr float kSize = 17.0f;
    static constexpr int kCount = 12;
    // The ids, in table order: align left, right, centre, arrows left,
    // right, up, down, bold, italic, strike-through, link, minus.
    static const ZRID kIds[kCount];

    ButtonGlyphs();
};

} // namespace zr
