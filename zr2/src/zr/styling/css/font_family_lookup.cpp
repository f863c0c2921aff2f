/*
 * Holds one process-wide set of font family callbacks and forwards each query to the matching one;
 * a callback left null answers kUnknownFontFamily, so callers need no check of their own.
 */
#include "zr/styling/css/font_family_lookup.h"

namespace zr::css {

namespace {
FontFamilyLookup g_lookup;
} // namespace

void setFontFamilyLookup(const FontFamilyLookup& lookup) {
    g_lookup = lookup;
}

uint16_t resolveFontFamilyName(std::string_view name) {
    return g_lookup.byName ? g_lookup.byName(name) : kUnknownFontFamily;
}

uint16_t resolveFontFamilyHash(uint32_t nameHash) {
    return g_lookup.byHash ? g_lookup.byHash(nameHash) : kUnknownFontFamily;
}

uint16_t defaultFontFamily() {
    return g_lookup.defaultFamily ? g_lookup.defaultFamily() : kUnknownFontFamily;
}

} // namespace zr::css
