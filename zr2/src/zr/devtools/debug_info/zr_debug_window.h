#pragma once

#include "zr/containers/dock/zr_dock_window.h"
#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/widget/css_style_root.h"

namespace zr {

class PageWidgetTree;
class ZRButton;

// "Debug Info", the developer inspector: a dock window of tool pages in
// tabs, led by two toggle buttons (arm widget picking; pin above other
// windows). Its subtree has its own style context holding only the debug
// sheet, so the host's theme never leaks in.
class ZRDebugWindow : public ZRDockWindow {
    ZR_TYPED_OBJECT(ZRDebugWindow, ZRDockWindow)

public:
    ZRDebugWindow();
    ~ZRDebugWindow() override;

    std::string_view cssTypeName() const override { return "ZRDebugWindow"; }

    // Appends a page behind the built-in ones.
    void addTabPage(const qk::ImmutableString& title, ZRWidget* page);

    ZRTabContainer& tabs() { return tabContainer; }
    ZRButton* inspectLatch() const { return inspectButton; }
    ZRButton* pinLatch() const { return pinButton; }
    PageWidgetTree* getWidgetTreePage() const { return widgetTreePage; }

    bool invokeCSSUpdatesInternal(const css::ComputedStyle* parentStyle, FontSpec parentCssFont,
                                  float letterSpacing = 0, float lineHeight = 0, uint8_t textTransform = 0,
                                  float wordSpacing = 0) override;
    void publishCSSRootStyle() override { styleRoot.publishRootStyle(*this); }
    bool onEvent(const WidgetEvent& event) override;

private:
    ZRButton* addLatch(std::string_view id, std::string_view cssClass, std::string_view tooltip,
                       ZRWidget* before);

    CSSStyleRoot styleRoot;
    ZRTabContainer tabContainer;
    // The inspect latch's page.
    PageWidgetTree* widgetTreePage = nullptr;
    ZRButton* inspectButton = nullptr;
    ZRButton* pinButton = nullptr;
};

} // namespace zr
