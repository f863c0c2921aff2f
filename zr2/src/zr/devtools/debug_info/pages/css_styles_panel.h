#pragma once

#include "zr/devtools/debug_info/pages/widgetsource/item_source_css_rules.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_resource_widget.h"

namespace zr {

class CSSBoxModelView;
class ZRListView;

// The "CSS Styles" tab: a filter field, the rules that match the inspected
// widget (all rules kept open) and its box model below them.
class CSSStylesPanel : public ZRResourceWidget {
    ZR_TYPED_OBJECT(CSSStylesPanel, ZRResourceWidget)

public:
    CSSStylesPanel();
    ~CSSStylesPanel() override;

    void setWidget(ZRWidget* widget);
    // Rebuilds the rules of the same widget.
    void refresh();
    ZRWidget* getWidget() const { return inspected.get(); }

    ItemSourceCSSRules& getRulesSource() { return rulesSource; }
    ZRListView* getList() const { return list; }
    CSSBoxModelView* getBoxModelView() const { return boxModel; }

    bool onEvent(const WidgetEvent& event) override;

private:
    void rebuild();

    ItemSourceCSSRules rulesSource;
    ZRListView* list = nullptr;
    CSSBoxModelView* boxModel = nullptr;
    WidgetSafePtrT<ZRWidget> inspected;
};

} // namespace zr
