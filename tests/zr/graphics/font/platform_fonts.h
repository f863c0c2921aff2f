#pragma once

#include "font_test_support.h"
#include "zr/graphics/font/font_renderer_freetype.h"
#include "zr/graphics/font/fontconfig_matcher.h"

#include <fontconfig/fontconfig.h>
#include <string>
#include <vector>

namespace zr::test {

inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
inline const std::string kNotoSans = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
inline const std::string kNotoSansMono = "/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf";
inline const std::string kNotoArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
inline const std::string kNotoHebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";
inline const std::string kNotoDevanagari = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";
inline const std::string kNotoThai = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf";
inline const std::string kNotoEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
inline const std::string kNanumGothic = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
inline const std::string kFiraCode = "/usr/share/fonts/truetype/firacode/FiraCode-Regular.ttf";

// The generic names point at fixed families so that matching never depends
// on the machine's own fontconfig setup.
inline constexpr const char* kAliases = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias><family>system-ui</family><prefer><family>Noto Sans</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias><family>emoji</family><prefer><family>Noto Color Emoji</family></prefer></alias>
</fontconfig>)";

// Points fontconfig at the named font files (and any extra ones) and gives
// the font manager a FreeType renderer over them (the manager owns it).
inline FontRendererFreeType* installFixedFonts(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> files{kDejaVuSans,     kDejaVuSansMono, kNotoSans,  kNotoSansMono, kNotoArabic,
                                   kNotoHebrew,     kNotoDevanagari, kNotoEmoji, kFiraCode};
    files.insert(files.end(), extra.begin(), extra.end());
    FcConfig* config = FontconfigMatcher::createConfiguration(files, kAliases);
    FontconfigMatcher::setConfiguration(config);
    FcConfigDestroy(config);
    auto* renderer = new FontRendererFreeType;
    FontManager::instance().addRenderer(renderer);
    return renderer;
}

// A font manager with the FreeType renderer over a fontconfig
// configuration of named Debian font files.
class PlatformFontFixture : public FontFixture {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        renderer = installFixedFonts(extraFonts);
    }
    void TearDown() override {
        FontFixture::TearDown();
        FontconfigMatcher::setConfiguration(nullptr);
    }
    FontPtr font(std::string_view family, float size) {
        FaceSpec spec;
        spec.setFontFamily(family);
        return manager().getFont(spec, size, FontMissCreate);
    }

    FontRendererFreeType* renderer = nullptr;
    std::vector<std::string> extraFonts; // set before SetUp
};

} // namespace zr::test
