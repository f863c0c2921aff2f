/*
 * Loads the framework's theme sheet into a style context and copies two custom properties into a
 * root style. Installing adjusts the font metrics first, then reads and parses the sheet, hands it
 * to the context and sets the flag that makes later calls return at once. The root style step is
 * separate: it reads a variable table and leaves a field as it was when its property is absent or
 * of the wrong kind.
 */
#include "zr/styling/css/theme_sheet.h"

#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_environment.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace zr::css {

namespace {

void useThemeMetrics(StyleContext& ctx) {
    if (ctx.baseFontSize == 12 && ctx.dpi == 96 && ctx.exRatio == 0.5f && ctx.chRatio == 0.5f) return;
    ctx.baseFontSize = 12;
    ctx.dpi = 96;
    ctx.exRatio = 0.5f;
    ctx.chRatio = 0.5f;
    ctx.rebuildVariables();
}

} // namespace

bool installDefaultStyleSheet(StyleContext* ctx) {
    const StyleEnvironment& env = styleEnvironment();
    if (ctx == nullptr && env.currentContext != nullptr) ctx = env.currentContext();
    if (ctx == nullptr) return false;
    if (ctx->defaultSheetInstalled) return true;
    // Runs before the read, so a failed read leaves the new metrics in place; the flag stays unset
    // then, and a later call tries again.
    useThemeMetrics(*ctx);
    std::string buffer;
    std::string_view text;
    if (env.readFile == nullptr || !env.readFile(kThemeSheetPath, buffer, text) || text.empty()) return false;
    auto sheet = std::make_unique<StyleSheet>();
    CSSParser::parse(text, *sheet, ctx, nullptr, nullptr, false, nullptr);
    ctx->addProvider(sheet.release(), kPriorityTheme, true);
    ctx->defaultSheetInstalled = true;
    return true;
}

void applyRootStyleVariables(RootStyle& rootStyle, const CSSVariables& variables) {
    if (const CSSVariables::Entry* focus = variables.find(cssId("--focus-border"))) {
        CSSValue value = focus->value;
        if (value.kind == ValueKind::VarRef) {
            const CSSVariables::Entry* target = variables.find(value.payload);
            value = target != nullptr ? target->value : CSSValue::invalid();
        }
        // A target that is itself a var() is not a Color, so a longer chain leaves the border
        // colour unchanged.
        if (value.kind == ValueKind::Color) rootStyle.focusBorderColor = qk::Color(value.payload);
    }
    if (const CSSVariables::Entry* opacity = variables.find(cssId("--disabled-opacity"))) {
        const float v = opacity->value.isNumeric() ? opacity->value.numeric() : NAN;
        if (!std::isnan(v)) rootStyle.disabledOpacity = std::clamp(v, 0.0f, 1.0f);
    }
}

} // namespace zr::css
