/*
 * Connects style sheets to the font manager through three plain functions: family by name, by name
 * hash, and the default family. Clearing installs an empty lookup, so the style code then holds
 * none of these pointers.
 */
#include "zr/runtime/css_font_families.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/styling/css/font_family_lookup.h"

namespace zr {

namespace {

uint16_t familyByName(std::string_view name) {
    return FontManager::instance().resolveFontFamily(name);
}

uint16_t familyByHash(uint32_t nameHash) {
    return FontManager::instance().resolveFontFamilyByHash(nameHash);
}

uint16_t defaultFamily() {
    return FontManager::instance().getDefaultFontSpec().family;
}

} // namespace

void installCssFontFamilies() {
    css::setFontFamilyLookup({&familyByName, &familyByHash, &defaultFamily});
}

void clearCssFontFamilies() {
    css::setFontFamilyLookup({});
}

} // namespace zr
