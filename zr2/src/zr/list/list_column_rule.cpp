/*
 * Turns the CSS rule settings of a widget's current state into a gap rule in pixels; the column
 * and row variants differ only in the style fields they pass on.
 */
#include "zr/list/list_column_rule.h"

#include "zr/styling/css/computed_style.h"

namespace zr {

namespace {
ZRBoxLayout::GapRule ruleFrom(const ZRWidget& w, uint32_t kind, float width, qk::Color color) {
    // Written as !(width > 0) so that a NaN width gives the empty rule too.
    if (kind == css::kKwNone || kind == css::kKwHidden || !(width > 0) || color.a() == 0) return {};
    return {roundPx(double(width) * w.childUIScale()), color};
}
} // namespace

ZRBoxLayout::GapRule resolveColumnRule(const ZRWidget& w) {
    const css::ComputedStyle* style = w.cssStyleForState(w.getAutoState());
    if (style == nullptr) return {};
    return ruleFrom(w, style->columnRuleStyle, style->columnRuleWidth, style->columnRuleColor);
}

ZRBoxLayout::GapRule resolveRowRule(const ZRWidget& w) {
    const css::ComputedStyle* style = w.cssStyleForState(w.getAutoState());
    if (style == nullptr) return {};
    return ruleFrom(w, style->rowRuleStyle, style->rowRuleWidth, style->rowRuleColor);
}

} // namespace zr
