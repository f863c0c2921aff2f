#include "zr/graphics/font/font_platform.h"

namespace zr {

FontRendererI* createPlatformFontRenderer() { return nullptr; }
std::string platformGenericFamilyName(std::string_view) { return {}; }
bool platformFontListHasAllFaces() { return false; }

} // namespace zr
