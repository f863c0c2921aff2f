#pragma once

#include "zr/widget/css_style_root.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A plain widget that wraps its subtree in a style context of its own, so a
// resource file can give any subtree its own sheets. :root matches it even
// below a parent.
class ZRCSSRootWidget : public ZRWidget {
    ZR_TYPED_OBJECT(ZRCSSRootWidget, ZRWidget)

public:
    ZRCSSRootWidget();
    ~ZRCSSRootWidget() override;

    std::string_view cssTypeName() const override { return "ZRCSSRootWidget"; }
    CSSStyleRoot& styleRoot() { return root; }

    bool loadCSS(std::string_view path, css::StyleProviderPriority priority) {
        return root.loadCSS(*this, path, priority);
    }
    bool loadCSSFromString(std::string_view text, css::StyleProviderPriority priority) {
        return root.loadCSSFromString(*this, text, priority);
    }
    void setInheritCSS(bool on) { root.setInheritCSS(*this, on); }

    // Follows the outer context before the subtree's CSS pass.
    bool invokeCSSUpdatesInternal(const css::ComputedStyle* parentStyle, FontSpec parentCssFont,
                                  float letterSpacing = 0, float lineHeight = 0, uint8_t textTransform = 0,
                                  float wordSpacing = 0) override;
    void publishCSSRootStyle() override { root.publishRootStyle(*this); }

private:
    CSSStyleRoot root;
};

} // namespace zr
