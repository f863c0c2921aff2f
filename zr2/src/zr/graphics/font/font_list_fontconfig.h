#pragma once

#include "zr/graphics/font/platform_font_list.h"

namespace zr {

// The platform side of the font list over fontconfig and FreeType: faces
// and families of the installed fonts, quasi-monospace measurement, and a
// watch for changes of fontconfig's font set.
class FontListFontconfig {
public:
    static PlatformFontList::Faces getAvailableFaces(const PlatformFontList::Cancel& cancel);
    static PlatformFontList::Families getAvailableFamilyNames(const PlatformFontList::Cancel& cancel);
    static std::vector<qk::ImmutableString> measureQuasiMono(const PlatformFontList::Families& families,
                                                             const PlatformFontList::Cancel& cancel);
    // fontconfig's weight, slant and width to our classes.
    static FaceProperties convertProperties(int weight, int slant, int width);
    // How often the font set is checked for changes.
    static constexpr uint32_t kWatchIntervalMs = 5000;
};

} // namespace zr
