#pragma once

// Our fonts taken from one file, as the peers' are, for benches that race
// another toolkit's text.

#include "vg/util/fons_atlas.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_renderer_freetype.h"
#include "zr/graphics/font/fontconfig_matcher.h"
#include "zr/runtime/process_env.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace bench {

// Our fonts from fontFile alone, drawn through FreeType into an atlas that
// the process environment uses until the returned atlas goes.
inline std::unique_ptr<::FonsAtlas> useOnlyFontFile(const char* fontFile) {
    FcConfig* config = zr::FontconfigMatcher::createConfiguration({fontFile});
    zr::FontconfigMatcher::setConfiguration(config);
    FcConfigDestroy(config);
    zr::FontManager::instance().addRenderer(new zr::FontRendererFreeType);
    auto atlas = std::make_unique<::FonsAtlas>(2048, 2048, 4096, ::FonsAtlas::A8);
    zr::ProcessEnv::ms_processEnv.textureAtlas = atlas.get();
    return atlas;
}

} // namespace bench
