#pragma once

#include "zr/devtools/debug_info/pages/widgetsource/item_source_css_computed.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_resource_widget.h"

namespace zr {

class CSSBoxModelView;
class ZRListView;

// The "CSS Computed" tab: the inspected widget's box model, a filter field
// and its computed CSS values with colour swatches.
class CSSComputedPanel : public ZRResourceWidget {
    ZR_TYPED_OBJECT(CSSComputedPanel, ZRResourceWidget)

public:
    CSSComputedPanel();
    ~CSSComputedPanel() override;

    void setWidget(ZRWidget* widget);
    ZRWidget* getWidget() const { return inspected.get(); }

    ItemSourceCSSComputed& getComputedSource() { return computedSource; }
    ZRListView* getList() const { return list; }
    CSSBoxModelView* getBoxModelView() const { return boxModel; }

    bool onEvent(const WidgetEvent& event) override;

private:
    ItemSourceCSSComputed computedSource;
    ZRListView* list = nullptr;
    CSSBoxModelView* boxModel = nullptr;
    WidgetSafePtrT<ZRWidget> inspected;
};

} // namespace zr
