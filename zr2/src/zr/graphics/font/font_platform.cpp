/*
 * Ties the font manager to FreeType, fontconfig and the platform font list, which supply its
 * renderer, its generic family names and word of whether every face is known.
 */
#include "zr/graphics/font/font_platform.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_renderer_freetype.h"
#include "zr/graphics/font/fontconfig_matcher.h"
#include "zr/graphics/font/platform_font_list.h"
#include "zr/runtime/zr_system.h"

namespace zr {

FontRendererI* createPlatformFontRenderer() {
    return new FontRendererFreeType;
}

std::string platformGenericFamilyName(std::string_view generic) {
    // Only a manager that loads faces through fontconfig asks it for names.
    const qk::LinkList& renderers = FontManager::instance().priv.renderers;
    // Searches the shared manager's list, whichever manager is asking; one FreeType renderer is
    // enough, and with none the name stays empty.
    for (const qk::Link* link = renderers.getHead(); link != nullptr; link = link->getNext())
        if (dynamic_cast<const FontRendererFreeType*>(static_cast<const FontRendererI*>(link)) != nullptr)
            return FontconfigMatcher::genericFamily(generic);
    return {};
}

bool platformFontListHasAllFaces() {
    return ZRSystem::getPlatformFontList().state == PlatformFontList::FetchedWithFaces;
}

} // namespace zr
