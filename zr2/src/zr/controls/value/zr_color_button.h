#pragma once

#include "zr/controls/value/zr_color_swatch.h"
#include "zr/controls/zr_button.h"

namespace zr {

// A flat button whose whole content is a colour swatch. A click opens the
// colour picker below it with the button's options; the picker's changes
// become the button's colour and its Changed events.
class ZRColorButton : public ZRButton {
    ZR_TYPED_OBJECT(ZRColorButton, ZRButton)

public:
    ZRColorButton();
    ~ZRColorButton() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRColorButton"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }

    // Both send one Changed event when the colour differs.
    void setColor(qk::Color c) { setColorHsv(qk::ColorHSVA(c)); }
    void setColorHsv(const qk::ColorHSVA& c);
    void setColorInternal(const qk::ColorHSVA& c, bool force);
    qk::Color getColor() const { return swatch.getColor(); }
    const qk::ColorHSVA& getColorHsv() const { return swatch.getColorHsv(); }
    void setShowOpacity(bool on) { showOpacity = on; }
    bool getShowOpacity() const { return showOpacity; }
    void setShowHex(bool on) { showHex = on; }
    bool getShowHex() const { return showHex; }
    void setHexUppercase(bool on) { hexUppercase = on; }
    bool getHexUppercase() const { return hexUppercase; }
    ZRColorSwatch& getSwatch() { return swatch; }
    ZRPopupWindow* getPopup() const { return popup.get(); }

    bool onEvent(const WidgetEvent& event) override;
    void onInflate(const InflateInfo& info) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

private:
    void sendChanged();

    ZRColorSwatch swatch;
    WidgetSafePtrT<ZRPopupWindow> popup;
    bool showOpacity = true;
    bool showHex = false;
    bool hexUppercase = true;
    bool changeInProgress = false;
};

} // namespace zr
