#pragma once

#include "zr/controls/value/zr_hex_color_edit_field.h"
#include "zr/controls/value/zr_hsl_color_wheel.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"

namespace zr {

// One colour shown at once as an HSL wheel and as RGB, HSL and CMYK numbers
// and hex text; editing any of them rewrites all the others. The hue is
// kept when the colour entered has none.
class ZRHslColorPicker : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRHslColorPicker, ZRBoxLayout)

public:
    ZRHslColorPicker();
    ~ZRHslColorPicker() override;

    std::string_view cssTypeName() const override { return "ZRHslColorPicker"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }

    void setColor(qk::Color c);
    void setColorHsl(const qk::ColorHSLA& c);
    void applyColor(qk::ColorHSLA c, bool keepHue);
    qk::Color getColor() const { return qk::Color(hsla); }
    const qk::ColorHSLA& getColorHsl() const { return hsla; }
    void pushFields();

    // Sets the label's text and the edit's bounds, no decimals, and adds
    // both to the row.
    static void addField(ZRBoxLayout& layout, ZRLabel& label, const qk::ImmutableString& text, ZRNumberEditInt& edit,
                         int min, int max);

    enum Field { R, G, B, H, S, L, C, M, Y, K, kFieldCount };
    ZRNumberEditInt& field(Field f) { return fields[f]; }
    ZRHslColorWheel& getWheel() { return wheel; }
    ZRHexColorEditField& getHexField() { return hexField; }
    ZRButton& getEyedropperButton() { return eyedropperButton; }

    bool onEvent(const WidgetEvent& event) override;

private:
    int fieldIndex(const ZRWidget* target) const;
    void changed(bool inProgress);

    ZRHslColorWheel wheel;
    ZRBoxLayout fieldsColumn{LayoutAxis::Y};
    ZRBoxLayout rows[4] = {ZRBoxLayout(LayoutAxis::X), ZRBoxLayout(LayoutAxis::X), ZRBoxLayout(LayoutAxis::X),
                           ZRBoxLayout(LayoutAxis::X)};
    ZRLabel labels[kFieldCount + 1];
    ZRNumberEditInt fields[kFieldCount];
    ZRHexColorEditField hexField;
    ZRButton eyedropperButton;
    qk::ColorHSLA hsla{0, 0, 0, 1};
};

} // namespace zr
