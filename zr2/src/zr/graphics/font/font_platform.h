#pragma once

#include <string>
#include <string_view>

namespace zr {

class FontRendererI;

// What the font manager needs of the platform's font services.

// The renderer over the platform's fonts, or null when there is none.
FontRendererI* createPlatformFontRenderer();
// Family name the platform's matcher gives a generic name such as
// "system-ui" or "monospace"; empty when it gives none.
std::string platformGenericFamilyName(std::string_view generic);
// True once the platform font list has registered every installed face.
bool platformFontListHasAllFaces();

} // namespace zr
