#include "zr/widget/zr_css_root_widget.h"

namespace zr {

ZRCSSRootWidget::ZRCSSRootWidget() {
    setFlag(wflag::kStyleRoot, true);
    // A root without a parent is never given its type by an insertion.
    getCSSNode().typeHash = cssTypeId();
}

ZRCSSRootWidget::~ZRCSSRootWidget() {
    deleteAllChildren();
    root.release();
}

bool ZRCSSRootWidget::invokeCSSUpdatesInternal(const css::ComputedStyle* parentStyle, FontSpec parentCssFont,
                                               float letterSpacing, float lineHeight, uint8_t textTransform,
                                               float wordSpacing) {
    root.syncFromOuter(*this);
    return ZRWidget::invokeCSSUpdatesInternal(parentStyle, parentCssFont, letterSpacing, lineHeight,
                                              textTransform, wordSpacing);
}

} // namespace zr
