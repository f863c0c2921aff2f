/*
 * Offers a colour property either as a text field with a colour button or as the button alone. In
 * the combined editor a change in one control is carried to the other: a picked colour refreshes
 * both from the property, while typed text recolours just the button. Both editors fall back to
 * kNoValueColor when the property yields no value.
 */
#include "zr/model/property/property_editor_color.h"

#include "zr/resource/property/property_value_types.h"
namespace zr {

namespace {

// Starts from default LayoutParams, so everything except the three widths is handed over at its
// default.
void setWidths(ZRWidget& widget, int minWidth, int prefWidth, int maxWidth) {
    LayoutParams params;
    params.minWidth = minWidth;
    params.prefWidth = prefWidth;
    params.maxWidth = maxWidth;
    widget.setLayoutParams(params);
}

} // namespace

PropertyEditorColor::PropertyEditorColor() : row(LayoutAxis::X) {
    setStandardControlLayout(&row, true);
    field.setGravity(Gravity::All);
    field.addCSSClass(makeZRID("property"));
    setWidths(field, 20, 70, 150);
    field.setFocusSelectAll(false);
    button.setGravity(Gravity(14));
    setWidths(button, 20, 50, 150);
    const qk::Vec2T<int> pad = dimConv().dipToPx(qk::Vec2T<int>{2, 2});
    button.setPadding(qk::EdgeInset(int16_t(pad.x), int16_t(pad.y), int16_t(pad.x), int16_t(pad.y)));
    row.addChildRelative(&field, WidgetZRel::Before, nullptr);
    row.addChildRelative(&button, WidgetZRel::Before, nullptr);
    addChildRelative(&row, WidgetZRel::Before, nullptr);
}

void PropertyEditorColor::updateFromProperty() {
    BusyScope busy(*this);
    std::optional<qk::Color> value = getPropertyValue(false);
    if (!value) {
        field.setText(qk::ImmutableString(), CaretPosBegin);
        button.setColor(kNoValueColor);
        return;
    }
    qk::ImmutableString text;
    value->toString(text);
    field.setText(text, CaretPosBegin);
    button.setColor(*value);
}

bool PropertyEditorColor::onEvent(const WidgetEvent& event) {
    // The entry sees each event first, whoever handles it afterwards, because it has to notice
    // when typing ends.
    entry.onEditorEvent(event);
    if (event.type != EventType::Changed) return ZRBoxLayout::onEvent(event);
    if (event.target == &button) {
        setPropertyValue(button.getColor(), isIntermediate(event));
        // Reading the property back brings the field's text in line with the picked colour.
        updateFromProperty();
        return true;
    }
    if (event.target != &field) return ZRBoxLayout::onEvent(event);
    qk::Color color;
    // Text that is no colour yet stays as typed and writes nothing.
    if (color.setFromString(field.getText().view())) {
        setPropertyValue(color, true);
        entry.typed();
        // Only the button is updated. Calling updateFromProperty here would replace the text while
        // it is being typed and move the caret to its start.
        BusyScope busy(*this);
        button.setColor(color);
    }
    return true;
}

PropertyEditorColorSwatch::PropertyEditorColorSwatch() {
    setStandardControlLayout(&button, true);
    button.addCSSClass(makeZRID("property-swatch"));
    addChildRelative(&button, WidgetZRel::Before, nullptr);
}

void PropertyEditorColorSwatch::updateFromProperty() {
    BusyScope busy(*this);
    button.setColor(getPropertyValue(false).value_or(PropertyEditorColor::kNoValueColor));
}

bool PropertyEditorColorSwatch::onEvent(const WidgetEvent& event) {
    if (event.type != EventType::Changed || event.target != &button) return ZRBoxLayout::onEvent(event);
    setPropertyValue(button.getColor(), isIntermediate(event));
    return true;
}

} // namespace zr
