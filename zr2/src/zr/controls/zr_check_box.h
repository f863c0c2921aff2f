#pragma once

#include "zr/controls/zr_labeled_control.h"
#include "zr/controls/zr_toggle_button.h"

namespace zr {

// A labeled control over a check mark: a click on the mark or the label
// flips it, and the mark's events reach owners as the check box's own.
class ZRCheckBox : public ZRLabeledControl {
    ZR_TYPED_OBJECT(ZRCheckBox, ZRLabeledControl)

public:
    ZRCheckBox();
    ~ZRCheckBox() override;

    std::string_view cssTypeName() const override { return "ZRCheckBox"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Bool; }
    bool onEvent(const WidgetEvent& event) override;

    ZRCheckmark& getCheckmark() { return mark; }

private:
    bool resend(const WidgetEvent& event);

    ZRCheckmark mark;
    uint8_t resending = 0;
};

// A check box whose mark only a click can switch on, never off; switching
// it on switches the rest of its group off.
class ZRRadioButton : public ZRCheckBox {
    ZR_TYPED_OBJECT(ZRRadioButton, ZRCheckBox)

public:
    ZRRadioButton() { getCheckmark().setClickOnOnly(true); }
    std::string_view cssTypeName() const override { return "ZRRadioButton"; }
};

} // namespace zr
