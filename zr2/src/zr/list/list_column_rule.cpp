#include "zr/list/list_column_rule.h"

#include "zr/styling/css/computed_style.h"

namespace zr {

ZRBoxLayout::GapRule resolveColumnRule(const ZRWidget& w) {
    const css::ComputedStyle* style = w.cssStyleForState(w.getAutoState());
    if (style == nullptr) return {};
    const uint32_t kind = style->columnRuleStyle;
    if (kind == css::kKwNone || kind == css::kKwHidden || !(style->columnRuleWidth > 0) ||
        style->columnRuleColor.a() == 0)
        return {};
    return {roundPx(double(style->columnRuleWidth) * w.childUIScale()), style->columnRuleColor};
}

} // namespace zr
