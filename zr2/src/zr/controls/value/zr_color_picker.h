#pragma once

#include "zr/controls/value/color_picker_parts.h"
#include "zr/controls/value/zr_hex_color_edit_field.h"
#include "zr/layout/zr_box_layout.h"

namespace zr {

// Edits one colour as hue, saturation, value and opacity: a square, a hue
// bar, an opacity bar and an optional hex field. The colour is kept as HSVA
// so that hue and saturation survive black and greys. Every change is sent
// as a Changed event that tells whether a drag goes on.
class ZRColorPicker : public ZRWidget {
    ZR_TYPED_OBJECT(ZRColorPicker, ZRWidget)

public:
    ZRColorPicker();
    ~ZRColorPicker() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRColorPicker"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }

    void setColor(qk::Color c);
    qk::Color getColor() const { return qk::Color(hsva); }
    void setColorHsv(qk::ColorHSVA c);
    const qk::ColorHSVA& getColorHsv() const { return hsva; }
    void setShowOpacity(bool on);
    bool getShowOpacity() const { return showOpacity; }
    void setShowHex(bool on);
    bool getShowHex() const { return showHex; }
    void setHexUppercase(bool on);
    bool getHexUppercase() const { return hexUppercase; }
    void syncChildrenToColor();
    void colorChanged(qk::ColorHSVA c, bool force);

    // The HSVA of a colour with hue and saturation taken from previous where
    // the colour carries none (black, greys).
    static qk::ColorHSVA hsvaKeepingHue(qk::Color c, const qk::ColorHSVA& previous);

    ZRColorSaturationValueSelector& getSaturationValueSelector() { return svSelector; }
    ZRColorHueSlider& getHueSlider() { return hueSlider; }
    ZRColorOpacitySlider& getOpacitySlider() { return opacitySlider; }
    ZRHexColorEditField& getHexField() { return hexField; }

    bool onEvent(const WidgetEvent& event) override;
    void onInflate(const InflateInfo& info) override;

private:
    void sendChanged();
    // Stores the colour, pushes it into the children and reports it.
    void storeAndSync(const qk::ColorHSVA& c, bool notify);

    qk::ColorHSVA hsva{0, 0, 0, 1};
    ZRBoxLayout outerLayout{LayoutAxis::Y};
    ZRBoxLayout innerLayout{LayoutAxis::X};
    ZRColorSaturationValueSelector svSelector;
    ZRColorHueSlider hueSlider;
    ZRColorOpacitySlider opacitySlider;
    ZRHexColorEditField hexField;
    bool showOpacity = true;
    bool showHex = false;
    bool hexUppercase = true;
    bool changeInProgress = false;
};

} // namespace zr
