#pragma once

#include "zr/text/text_select_area.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A plain container whose text widgets select across each other's borders:
// while active it is the selection area of its subtree.
class ZRTextSelectArea : public ZRWidget, public TextSelectArea {
    ZR_TYPED_OBJECT(ZRTextSelectArea, ZRWidget)
    ZR_IMPLEMENTS_INTERFACE(ZRTextSelectArea, TextSelectArea)

public:
    ZRTextSelectArea();
    ~ZRTextSelectArea() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRTextSelectArea"; }

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onProcessAfterChildren() override;
    void onInflate(const InflateInfo& info) override;
    MouseCursor onGetMouseCursor() override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    ZRWidget* getTextSelectAreaWidget() override { return this; }

    bool isSelectAreaActive() const { return selectAreaActive; }
    // Switching off detaches every source; they rejoin on the next process
    // pass after it is switched on again.
    void setSelectAreaActive(bool active);

private:
    bool selectAreaActive = true;
};

} // namespace zr
