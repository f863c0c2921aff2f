/*
 * Finds highlighted ranges by offset and keeps one font per palette style, made on first use.
 * setPalette sizes the font slots, so getFont gives null until it has run.
 */
#include "zr/graphics/font/syntax_style_highlighter.h"

#include "zr/graphics/font/font_manager.h"

#include <algorithm>

namespace zr {

void SyntaxStyleHighlighter::setPalette(const StylePalette* p) {
    if (p == palette) return;
    fonts.clear();
    palette = p;
    if (palette != nullptr) fonts.resize(palette->styles.size());
}

Font* SyntaxStyleHighlighter::getFont(int style, FontSpec base) {
    if (style < 0 || size_t(style) >= fonts.size()) return nullptr;
    FontPtr& slot = fonts[size_t(style)];
    // A filled slot is returned whatever base is passed, so a new base needs resetFonts first.
    if (slot) return slot.get();
    const SyntaxStyle& s = palette != nullptr && size_t(style) < palette->styles.size()
                               ? palette->styles[size_t(style)]
                               : StylePalette::ms_emptyStyle;
    FontSpec spec = s.toFontSpec();
    spec.replaceUndefined(base);
    slot = FontManager::instance().getFont(spec, FontMissAll);
    return slot.get();
}

int SyntaxStyleHighlighter::findStartIndex(int offset) const {
    // Needs ranges sorted by end. With ends 3, 7 and 12, offset 7 gives index 1.
    const auto it = std::partition_point(ranges.begin(), ranges.end(),
                                         [offset](const StyledTextRange& r) { return r.end < offset; });
    return int(it - ranges.begin());
}

void SyntaxStyleHighlighter::clear() {
    ranges.clear();
    fonts.clear();
    palette = nullptr;
}

void SyntaxStyleHighlighter::resetFonts() {
    for (FontPtr& f : fonts)
        f.reset();
}

} // namespace zr
