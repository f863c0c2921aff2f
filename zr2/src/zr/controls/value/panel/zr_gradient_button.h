#pragma once

#include "zr/containers/zr_popup_window.h"
#include "zr/controls/value/zr_gradient_editor.h"
#include "zr/controls/zr_button.h"

namespace zr {

// A flat button showing a gradient; a click opens the gradient editor panel
// below it, whose changes come back as the button's gradient and Changed
// events.
class ZRGradientButton : public ZRButton {
    ZR_TYPED_OBJECT(ZRGradientButton, ZRButton)

public:
    ZRGradientButton();
    ~ZRGradientButton() override;

    ZRValue::Type getSyncType() const override { return ZRValue::Null; }

    void setGradient(const qk::Gradient& g);
    const qk::Gradient& getGradient() const { return swatch.getGradient(); }
    void setShowType(bool on) { showType = on; }
    bool getShowType() const { return showType; }
    void openPopup();
    ZRPopupWindow* getPopup() const { return popup.get(); }

    bool onEvent(const WidgetEvent& event) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

private:
    ZRGradientSwatch swatch;
    WidgetSafePtrT<ZRPopupWindow> popup;
    bool showType = true;
};

} // namespace zr
