/*
 * Checks that font-family declarations resolve only while a process environment is up, by parsing
 * one-rule sheets and reading back the stored value. Before initialize and after finalize the
 * declaration is dropped; in between it holds the id the font manager gives for the same name. The
 * work runs on a thread of its own, which the test joins.
 */
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/fontconfig_matcher.h"
#include "zr/runtime/process_env.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/font_family_lookup.h"
#include "zr/styling/css/style_sheet.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

using namespace zr::css;

// The family a one-rule sheet declares, if it declares one.
std::optional<int64_t> declaredFamily(std::string_view body) {
    StyleSheet sheet;
    CSSParser::parse("x{" + std::string(body) + "}", sheet, nullptr, nullptr, nullptr, false, nullptr);
    // Stays empty when the parser kept no font-family declaration, which is how an unresolved
    // family shows. With several, the last one would win.
    std::optional<int64_t> family;
    for (const Declaration& d : sheet.declarations())
        if (d.property == kFontFamily) family = d.value.asInt();
    return family;
}

TEST(CssFontFamilies, SheetsResolveFamiliesWhileTheEnvironmentIsUp) {
    std::thread ui([] {
        EXPECT_FALSE(declaredFamily("font-family: monospace").has_value());
        // Fonts come from two named Debian files, never the machine's setup.
        FcConfig* config = zr::FontconfigMatcher::createConfiguration(
            {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
             "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
            R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
</fontconfig>)");
        zr::FontconfigMatcher::setConfiguration(config);
        // This gives up the caller's reference, so the matcher has to hold its own for the lookups
        // below.
        FcConfigDestroy(config);
        // An environment of its own leaves the process's one to its tests.
        zr::ProcessEnv env;
        zr::FontManager::instance().reset(); // no families cached by earlier tests
        env.initialize(nullptr, nullptr, zr::InitConfig{});
        zr::FontManager& fonts = zr::FontManager::instance();
        const uint16_t mono = fonts.resolveFontFamily("monospace");
        ASSERT_LE(mono, kLastFontFamily);
        // An unknown name is skipped in favour of the next in the list. Standing alone, as in the
        // following check, it leaves no declaration.
        EXPECT_EQ(declaredFamily("font-family: NoSuchFamilyAnywhere, monospace"), mono);
        EXPECT_EQ(declaredFamily("font-family: \"NoSuchFamilyAnywhere\""), std::nullopt);
        const uint16_t sans = fonts.resolveFontFamily("sans-serif");
        // The variable is replaced before the lookup, so var(--f) ends in the sans-serif id.
        EXPECT_EQ(declaredFamily("--f: sans-serif; font-family: var(--f)"), sans);
        env.finalize();
        zr::FontconfigMatcher::setConfiguration(nullptr);
        EXPECT_FALSE(declaredFamily("font-family: monospace").has_value());
    });
    ui.join();
}

} // namespace
