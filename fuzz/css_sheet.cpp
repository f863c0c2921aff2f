// Feeds arbitrary text to the CSS parser as a whole style sheet, with a
// style context and an import resolver that hands back slices of the same
// input, then reads back everything the compiled sheet indexes.
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

std::string_view gInput;

bool resolveSlice(void*, std::string_view url, qk::ImmutableString& out) {
    if (url.empty() || gInput.empty()) return false;
    const size_t start = size_t(static_cast<unsigned char>(url[0])) % gInput.size();
    out = qk::ImmutableString(gInput.substr(start, 512));
    return true;
}

void readBack(const zr::css::StyleSheet& sheet) {
    using namespace zr::css;
    for (const CSSRule& rule : sheet.rules()) {
        if (rule.selector >= sheet.selectors().size()) abort();
        if (size_t(rule.firstDeclaration) + rule.declarationCount > sheet.declarations().size()) abort();
        for (const SelectorPart& part : sheet.subjectParts(rule))
            if (part.kind() == kPartAttribute && part.payload >= sheet.attrMatchers().size()) abort();
        if (rule.media & 0x8000) sheet.getMediaOrList(rule.media & 0x7FFF);
    }
    for (const Declaration& d : sheet.declarations()) {
        if (d.value.kind == ValueKind::Calc) sheet.getCalcExpr(uint16_t(d.value.payload));
        if (d.value.kind == ValueKind::Integer) {
            const uint16_t index = uint16_t(d.value.payload);
            sheet.getShadowList(index);
            sheet.getTransitionList(index);
            sheet.getAnimationList(index);
            sheet.getFilterList(index);
            sheet.getFontFeatureList(index);
            sheet.getBackgroundLayerList(index);
            if (const GradientSpec* g = sheet.getGradient(index))
                sheet.getGradientStops(g->firstStop, g->stopCount);
        }
    }
    for (size_t i = 0; i < sheet.keyframeRules().size(); ++i)
        sheet.getKeyframeStops(uint16_t(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gInput = std::string_view(reinterpret_cast<const char*>(data), size);
    zr::css::StyleContext context;
    zr::css::StyleSheet sheet;
    zr::css::CSSParseInfo info;
    zr::css::CSSParser::parse(gInput, sheet, &context, &resolveSlice, nullptr, false, &info);
    readBack(sheet);
    // The context takes the sheet's custom properties in, and every declared
    // value is resolved against them.
    context.addProvider(&sheet, zr::css::kPriorityApp, false);
    context.setColorScheme(zr::css::ColorScheme::Dark);
    context.setReducedMotion(true);
    for (size_t i = 0; i < sheet.declarations().size(); ++i) {
        const zr::css::Declaration& d = sheet.declarations()[i];
        context.resolvedDeclValue(0, sheet, i, d.value, zr::css::PropertyID(d.property));
    }
    context.removeProvider(&sheet);
    return 0;
}
