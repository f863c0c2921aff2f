#pragma once

#include "zr/widget/css_style_root.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_widget.h"

namespace zr {

class ZRAnalyzerStage;

// Lets the analyzer's panels float over the whole window: a child of the
// root widget that holds them, follows the style of the view they belong
// to and sends their events to it. Its empty area takes no input.
class ZRAnalyzerCardLayer : public ZRWidget {
    ZR_TYPED_OBJECT(ZRAnalyzerCardLayer, ZRWidget)

public:
    explicit ZRAnalyzerCardLayer(ZRWidget* owner);
    ~ZRAnalyzerCardLayer() override;

    bool invokeCSSUpdatesInternal(const css::ComputedStyle* parentStyle, FontSpec parentCssFont,
                                  float letterSpacing = 0, float lineHeight = 0, uint8_t textTransform = 0,
                                  float wordSpacing = 0) override;
    void publishCSSRootStyle() override { styleRoot.publishRootStyle(*this); }
    // Re-places the panels while one is shown and the view moved or the
    // window changed size.
    void onProcess(const ProcessProps& props) override;
    ZRWidget* getEventDestination() const override { return owner; }

    WidgetSafePtrT<ZRWidget> stage;
    qk::Vec2T<int> stagePosition, rootSize;
    WidgetSafePtrT<ZRWidget> owner;
    CSSStyleRoot styleRoot;
};

} // namespace zr
