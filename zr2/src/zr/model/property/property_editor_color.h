#pragma once

#include "zr/controls/value/zr_color_button.h"
#include "zr/model/property/property_editor_base.h"
#include "zr/text/zr_edit_field.h"

namespace zr {

// A Color row as hex text beside a colour button. Typed text is written, as
// an intermediate value, as soon as it reads as a colour, and the typing
// ends with one final write; the button's picker writes on every change it
// reports. Without a value the field is empty and the button black.
class PropertyEditorColor : public PropertyEditorMappedBaseT<qk::Color> {
    ZR_TYPED_OBJECT(PropertyEditorColor, PropertyEditorMappedBaseT<qk::Color>)

public:
    static constexpr PropertyKind kEditedKind = PropertyKind::Color;
    static constexpr bool kEditsFlagItems = false;
    static constexpr qk::Color kNoValueColor{0xFF000000u};

    PropertyEditorColor();
    void updateFromProperty() override;
    bool onEvent(const WidgetEvent& event) override;

    ZREditField& getField() { return field; }
    ZRColorButton& getButton() { return button; }

private:
    ZRBoxLayout row;
    ZREditField field;
    ZRColorButton button;
    TextEntry entry{*this, field};
};

// A Color row as a colour button alone.
class PropertyEditorColorSwatch : public PropertyEditorMappedBaseT<qk::Color> {
    ZR_TYPED_OBJECT(PropertyEditorColorSwatch, PropertyEditorMappedBaseT<qk::Color>)

public:
    static constexpr PropertyKind kEditedKind = PropertyKind::Color;
    static constexpr bool kEditsFlagItems = false;

    PropertyEditorColorSwatch();
    void updateFromProperty() override;
    bool onEvent(const WidgetEvent& event) override;
    ZRColorButton& getButton() { return button; }

private:
    ZRColorButton button;
};

} // namespace zr
