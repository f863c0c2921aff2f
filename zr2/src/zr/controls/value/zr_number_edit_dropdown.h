#pragma once

#include "zr/containers/zr_popup_window.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_icon.h"
#include "zr/controls/zr_slider.h"
#include "zr/layout/zr_box_layout.h"

namespace zr {

// A popup holding one slider, below the widget it was opened for.
class ZRSliderPopup : public ZRPopupWindow {
    ZR_TYPED_OBJECT(ZRSliderPopup, ZRPopupWindow)

public:
    explicit ZRSliderPopup(ZRWidget* target);
    ~ZRSliderPopup() override;

    void setAxis(LayoutAxis axis) override;
    LayoutAxis getAxis() const override { return layout.getAxis(); }
    ZRSlider& getSlider() { return slider; }

private:
    ZRBoxLayout layout{LayoutAxis::X};
    ZRSlider slider;
};

// A double number edit with a caret button in its field; the button, a
// click into the text or Enter opens a slider below it that changes the
// value live.
class ZRNumberEditDropdown : public ZRNumberEditFloat {
    ZR_TYPED_OBJECT(ZRNumberEditDropdown, ZRNumberEditFloat)

public:
    ZRNumberEditDropdown();
    ~ZRNumberEditDropdown() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    ZRID cssTypeId() const override { return makeZRID("ZRNumberEditDropdown"); }
    std::string_view cssTypeName() const override { return "ZRNumberEditDropdown"; }

    ZRSliderPopup* openPopup();
    // Null once the popup is closing.
    ZRSliderPopup* getPopupIfOpen() const;
    void setAxis(LayoutAxis a) override { axis = a; }
    LayoutAxis getAxis() const override { return axis; }
    ZRButton& getButton() { return button; }

    bool onEvent(const WidgetEvent& event) override;
    void onFocusChanged(bool focused, FocusReason reason) override;
    void onInflate(const InflateInfo& info) override;
    void commitText(bool rewrite) override;

private:
    void closePopup();
    bool handlePress(const WidgetEvent& event);
    bool handleChanged(const WidgetEvent& event);
    void pressIntoSlider(ZRSliderPopup* popup, const WidgetEvent& event);

    ZRButton button;
    ZRIcon icon;
    WidgetSafePtrT<ZRWidget> popup;
    LayoutAxis axis = LayoutAxis::X;
};

} // namespace zr
