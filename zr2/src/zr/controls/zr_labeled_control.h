#pragma once

#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// Any control paired with a text label in one box layout; presses on the
// label go to the control, and the value is the control's. The control is
// the layout's child other than the label.
class ZRLabeledControl : public ZRWidget {
    ZR_TYPED_OBJECT(ZRLabeledControl, ZRWidget)

public:
    ZRLabeledControl();
    ~ZRLabeledControl() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRLabeledControl"; }
    ZRValue::Type getSyncType() const override { return ZRValue::String; }

    bool onEvent(const WidgetEvent& event) override;
    void onHoverChanged(bool hovered, bool hoverHidden) override;
    void onInflate(const InflateInfo& info) override;
    ZRWidget* getContentRoot() override { return &layout; }
    void setAxis(LayoutAxis axis) override { layout.setAxis(axis); }
    LayoutAxis getAxis() const override { return layout.getAxis(); }
    void setValue(int v) override;
    int getValue() const override;
    void setText(const qk::ImmutableString& text) override { label.setText(text); }
    qk::ImmutableString getText() const override { return label.getText(); }
    void setTextAlign(TextAlign align) override { label.setTextAlign(align); }
    TextAlign getTextAlign() const override { return label.getTextAlign(); }
    bool getTooltip(TooltipContent* content) const override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

    void setReverseLayoutOrder(bool on) { layout.setReverseLayoutOrder(on); }
    bool getReverseLayoutOrder() const { return layout.getReverseLayoutOrder(); }
    void setSqueezable(bool on) { label.setSqueezable(on); }
    bool getSqueezable() const { return label.getSqueezable(); }
    void setShowOverflowTooltip(bool on) { label.setShowOverflowTooltip(on); }
    bool getShowOverflowTooltip() const { return label.getShowOverflowTooltip(); }
    bool getDoesTextFit() const;
    // The control, or null when the layout holds only the label (or a
    // nested labeled control).
    ZRWidget* getClickTarget() const;

    ZRLabel& getLabel() { return label; }
    ZRBoxLayout& getLayout() { return layout; }

private:
    void mirrorPress(ZRWidget* control, const WidgetEvent& event);

protected:
    ZRBoxLayout layout;
    ZRLabel label;
};

} // namespace zr
