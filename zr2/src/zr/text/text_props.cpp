/*
 * Keeps a stack of text styles above a base state and hands out the font for the top one, looking
 * it up again only when the spec changes.
 */
#include "zr/text/text_props.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/text/syntax_highlighter.h"

namespace zr {

void TextProps::reset(FontSpec spec, qk::Color color) {
    count = 0;
    baseState.color = color;
    baseState.underline = false;
    if (!sameFontSpec(spec, baseState.spec)) {
        baseState.spec = spec;
        baseState.font = FontPtr();
    }
}

TextProps::Data* TextProps::push() {
    if (items.size() <= count) items.resize(count + 1);
    // The reference is taken after the resize, which may move the array. Taken earlier, it could
    // dangle when the fields are copied below.
    const Data& from = current();
    Data& next = items[count];
    if (&from != &next) {
        next.spec = from.spec;
        next.color = from.color;
        next.underline = from.underline;
    }
    next.font = FontPtr();
    ++count;
    return &next;
}

void TextProps::Pop() {
    if (count > 0 && count <= items.size()) --count;
}

FontPtr TextProps::getFont() {
    Data& state = current();
    if (!sameFontSpec(state.spec, cachedSpec) || !currentFont) {
        cachedSpec = state.spec;
        if (!state.font) state.font = FontManager::instance().getFont(state.spec, FontMissAll);
        currentFont = state.font;
    }
    return currentFont;
}

} // namespace zr
