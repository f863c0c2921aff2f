#pragma once

// Start-up shared by the benches that race GTK 3 on the tests' Xvfb: the
// display for GTK, and our fonts taken from one file, as GTK's are.

#include "vg/util/fons_atlas.h"
#include "x_server.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_renderer_freetype.h"
#include "zr/graphics/font/fontconfig_matcher.h"
#include "zr/runtime/process_env.h"

#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace bench {

// GTK opened on the tests' own Xvfb; false (and said) when there is none.
inline bool startGtkOnXvfb() {
    auto& x = detached::test::XServer::shared();
    if (!x.isRunning()) {
        std::fprintf(stderr, "no Xvfb\n");
        return false;
    }
    setenv("DISPLAY", x.display(), 1);
    gtk_init(nullptr, nullptr);
    return true;
}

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
