#pragma once

#include <cstdint>
#include <string_view>

namespace zr::css {

// How style sheets turn family names into font family handles (0 to 0xFFFD;
// above that: no family). The font manager installs its resolution here;
// until it does, no name resolves and the default family is unknown.
struct FontFamilyLookup {
    uint16_t (*byName)(std::string_view name) = nullptr;
    uint16_t (*byHash)(uint32_t nameHash) = nullptr;
    uint16_t (*defaultFamily)() = nullptr;
};

constexpr uint16_t kUnknownFontFamily = 0xFFFE;
constexpr uint16_t kLastFontFamily = 0xFFFD;

// Set before parsing starts; the parser reads it on the UI thread.
void setFontFamilyLookup(const FontFamilyLookup& lookup);
uint16_t resolveFontFamilyName(std::string_view name);
uint16_t resolveFontFamilyHash(uint32_t nameHash);
uint16_t defaultFontFamily();

} // namespace zr::css
