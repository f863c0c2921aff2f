#pragma once

#include "zr/controls/zr_label.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A push button. Only its value, its text label, its axis and the toggle
// mode so far: in toggle mode a click flips the value. Drawing and the
// rest of its behaviour come with the controls.
class ZRButton : public ZRWidget {
    ZR_TYPED_OBJECT(ZRButton, ZRWidget)

public:
    ZRButton();
    ~ZRButton() override;

    std::string_view cssTypeName() const override { return "ZRButton"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Bool; }

    // A change reports Changed with the button as target.
    void setValue(int v) override;
    int getValue() const override { return value; }
    void setText(const qk::ImmutableString& text) override { label.setText(text); }
    qk::ImmutableString getText() const override { return label.getText(); }
    void setAxis(LayoutAxis a) override { axis = a; }
    LayoutAxis getAxis() const override { return axis; }
    void setToggleMode(bool on) { toggleMode = on; }
    bool getToggleMode() const { return toggleMode; }
    ZRLabel& getLabel() { return label; }

    bool onEvent(const WidgetEvent& event) override;

private:
    ZRLabel label;
    LayoutAxis axis = LayoutAxis::X;
    int value = 0;
    bool toggleMode = false;
};

} // namespace zr
