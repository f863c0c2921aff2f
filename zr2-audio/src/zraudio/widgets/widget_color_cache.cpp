/*
 * Lets a widget skip its CSS colour lookups until the style generation or an inherited colour
 * changes.
 */
#include "zraudio/widgets/widget_color_cache.h"

#include "zr/styling/css/style_context.h"
#include "zr/widget/zr_widget.h"

namespace zr {

bool WidgetColorCache::refresh(const ZRWidget& widget, const PaintProps& props) {
    const css::StyleContext* styles = widget.getStyleContext();
    // Without a style context the generation counts as 0, which differs from the initial -1, so
    // the first refresh still reports a change.
    const int64_t now = styles != nullptr ? int64_t(styles->getVariableGeneration()) : 0;
    if (now == generation && props.textColor == text && props.fillColor == background) return false;
    generation = now;
    text = props.textColor;
    background = props.fillColor;
    return true;
}

qk::Color cssVarColor(const ZRWidget& widget, const char* name, qk::Color fallback) {
    return widget.getCSSVarColorByHash(makeZRID(name), fallback);
}

} // namespace zr
