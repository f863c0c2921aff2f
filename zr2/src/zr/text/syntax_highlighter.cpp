/*
 * Takes a highlighter out of its list when destroyed, and caches one font each for bold, italic
 * and bold italic, fetched when the slot is empty or its spec differs.
 */
#include "zr/text/syntax_highlighter.h"

#include "zr/graphics/font/font_manager.h"

namespace zr {

SyntaxHighlighter::~SyntaxHighlighter() {
    if (getList() != nullptr) getList()->remove(this);
}

void SyntaxHighlighter::updateFontSpecCache(FontSpec spec) {
    const bool bold = uint32_t(spec.weight()) >= 8;
    const bool normalStyle = spec.style() == FontStyle::Normal;
    // A regular spec has no slot and leaves the cache unchanged.
    if (!bold && normalStyle) return;
    CachedFont& slot = bold ? (normalStyle ? boldFont : boldItalicFont) : italicFont;
    if (slot.font && sameFontSpec(slot.spec, spec)) return;
    slot.spec = spec;
    slot.font = FontManager::instance().getFont(spec, FontMissCreate);
}

void SyntaxHighlighter::clearFontSpecCache() {
    for (CachedFont* slot : {&boldFont, &italicFont, &boldItalicFont})
        *slot = CachedFont{};
}

} // namespace zr
