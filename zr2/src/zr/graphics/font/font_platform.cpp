#include "zr/graphics/font/font_platform.h"

#include "zr/graphics/font/font_renderer_freetype.h"
#include "zr/graphics/font/fontconfig_matcher.h"

namespace zr {

FontRendererI* createPlatformFontRenderer() { return new FontRendererFreeType; }

std::string platformGenericFamilyName(std::string_view generic) { return FontconfigMatcher::genericFamily(generic); }

bool platformFontListHasAllFaces() { return false; }

} // namespace zr
