/*
 * Holds one HSLA colour behind a wheel, ten number fields and a hex field, and keeps them in step.
 * An edit in a child arrives in onEvent, which turns it into HSLA, stores it, rewrites the
 * children through pushFields and then sends the picker's own Changed event. Since rewritten
 * children may send Changed themselves, pushFields holds the picker's events suspended meanwhile.
 * The stored HSLA stays unrounded, while the number fields show whole numbers derived from it.
 */
#include "zr/controls/value/zr_hsl_color_picker.h"

#include "zr/controls/value/design_units.h"
#include "zr/controls/value/number_edit_math.h"

#include <cmath>

namespace zr {

namespace {

// Greys, black and white have no hue of their own, so the converted hue gives way to the one
// passed in. Typing 128, 128, 128 into the RGB fields after a blue leaves blue's hue in place.
qk::ColorHSLA keepingHue(qk::ColorHSLA c, float hue) {
    if (ZRHslColorWheel::isHueUndefined(c)) c.hue = hue;
    return c;
}

struct FieldSpec {
    const char* label;
    int high;
    int row;
};
// The order must follow enum Field, since one index picks the entry here, the label, the edit and
// the number in pushFields. The last member is the index into rows; rows[3] is left to the hex
// field and the button.
constexpr FieldSpec kFields[] = {{"R:", 255, 0}, {"G:", 255, 0}, {"B:", 255, 0}, {"H:", 360, 1}, {"S:", 100, 1},
                                 {"L:", 100, 1}, {"C:", 100, 2}, {"M:", 100, 2}, {"Y:", 100, 2}, {"K:", 100, 2}};

} // namespace

void ZRHslColorPicker::addField(ZRBoxLayout& layout, ZRLabel& label, const qk::ImmutableString& text,
                                ZRNumberEditInt& edit, int min, int max) {
    label.setText(text);
    edit.setClamp({min, max});
    edit.setDigits(0);
    edit.setGravity(Gravity::LeftRight);
    layout.addChildRelative(&label, WidgetZRel::Before, nullptr);
    layout.addChildRelative(&edit, WidgetZRel::Before, nullptr);
}

ZRHslColorPicker::ZRHslColorPicker() : ZRBoxLayout(LayoutAxis::X) {
    // Gaps in design units: the layout scales them, at whatever scale the
    // picker comes to be shown.
    setGravity(Gravity::All);
    setSpacing(10);
    wheel.setGravity(Gravity::All);
    fieldsColumn.setGravity(Gravity::All);
    fieldsColumn.setSpacing(6);
    fieldsColumn.setMainAxisDistribution(LayoutDistribution::Preferred);
    fieldsColumn.setCrossAxisSize(CrossAxisSize::Available);
    addChildRelative(&wheel, WidgetZRel::Before, nullptr);
    addChildRelative(&fieldsColumn, WidgetZRel::Before, nullptr);
    for (ZRBoxLayout& row : rows) {
        row.setSpacing(6);
        fieldsColumn.addChildRelative(&row, WidgetZRel::Before, nullptr);
    }
    for (int i = 0; i < kFieldCount; ++i)
        addField(rows[kFields[i].row], labels[i], qk::ImmutableString(kFields[i].label), fields[i], 0, kFields[i].high);
    labels[kFieldCount].setText(qk::ImmutableString("#:"));
    hexField.setShowAlpha(false);
    hexField.setGravity(Gravity::LeftRight);
    eyedropperButton.setText(qk::ImmutableString("Eyedropper"));
    eyedropperButton.setState(WidgetState::Disabled, true);
    for (ZRWidget* w : {static_cast<ZRWidget*>(&labels[kFieldCount]), static_cast<ZRWidget*>(&hexField),
                        static_cast<ZRWidget*>(&eyedropperButton)})
        rows[3].addChildRelative(w, WidgetZRel::Before, nullptr);
    // The wheel's starting colour replaces the member's initial black: hue 0, saturation 1 and
    // lightness 0.5 show as H 0, S 100, L 50.
    hsla = wheel.getColorHsl();
    pushFields();
}

// The children are members, so they are destroyed before the ZRBoxLayout base. They are taken out
// of their parents first, the contents before the rows and the rows before their column, so that
// no parent is left listing a destroyed child.
ZRHslColorPicker::~ZRHslColorPicker() {
    for (ZRWidget* w : {static_cast<ZRWidget*>(&eyedropperButton), static_cast<ZRWidget*>(&hexField)})
        if (ZRWidget* parent = w->getParent()) parent->removeChild(w);
    for (int i = kFieldCount; i >= 0; --i) {
        if (i < kFieldCount && fields[i].getParent() != nullptr) fields[i].getParent()->removeChild(&fields[i]);
        if (labels[i].getParent() != nullptr) labels[i].getParent()->removeChild(&labels[i]);
    }
    for (int i = 3; i >= 0; --i)
        if (rows[i].getParent() != nullptr) rows[i].getParent()->removeChild(&rows[i]);
    for (ZRWidget* w : {static_cast<ZRWidget*>(&fieldsColumn), static_cast<ZRWidget*>(&wheel)})
        if (w->getParent() == this) removeChild(w);
}

void ZRHslColorPicker::changed(bool inProgress) {
    WidgetEvent event(EventType::Changed);
    event.inProgress = inProgress;
    invokeEvent(event);
}

void ZRHslColorPicker::setColor(qk::Color c) { applyColor(qk::ColorHSLA(c), true); }

// Unlike setColor, this does not call changed, and it stores the hue as given even for a grey.
void ZRHslColorPicker::setColorHsl(const qk::ColorHSLA& c) {
    hsla = c;
    pushFields();
}

// The colour is stored first, the children follow and the event comes last, so a listener reading
// the picker during Changed finds the fields up to date.
void ZRHslColorPicker::applyColor(qk::ColorHSLA c, bool keepHue) {
    hsla = keepHue ? keepingHue(c, hsla.hue) : c;
    pushFields();
    changed(false);
}

void ZRHslColorPicker::pushFields() {
    // The former flag is put back at the end instead of being cleared, so a caller that had
    // already suspended events keeps them suspended.
    const bool wasHeld = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, true);
    const qk::Color c(hsla);
    const qk::ColorCMYK cmyk(c);
    wheel.setColorHsl(hsla);
    // Fractions become the ranges of kFields: a hue of 0.25 shows as 90, a saturation of 0.5 as
    // 50. The entries must stay in the order of enum Field.
    const int values[kFieldCount] = {c.r(),
                                     c.g(),
                                     c.b(),
                                     number_edit::roundToInt(hsla.hue * 360),
                                     number_edit::roundToInt(hsla.saturation * 100),
                                     number_edit::roundToInt(hsla.lightness * 100),
                                     number_edit::roundToInt(cmyk.cyan * 100),
                                     number_edit::roundToInt(cmyk.magenta * 100),
                                     number_edit::roundToInt(cmyk.yellow * 100),
                                     number_edit::roundToInt(cmyk.black * 100)};
    for (int i = 0; i < kFieldCount; ++i)
        fields[i].internalSetValueT(values[i], false, false);
    hexField.setColor(c);
    setFlag(wflag::kEventsSuspended, wasHeld);
}

int ZRHslColorPicker::fieldIndex(const ZRWidget* target) const {
    for (int i = 0; i < kFieldCount; ++i)
        if (target == &fields[i]) return i;
    return -1;
}

bool ZRHslColorPicker::onEvent(const WidgetEvent& event) {
    if (event.type != EventType::Changed) return ZRBoxLayout::onEvent(event);
    const auto value = [this](Field f) { return fields[f].getValueT(); };
    if (event.target == &wheel) {
        // The wheel has already kept the hue where the colour has none, so its HSLA is taken as it
        // is. Its drag flag is passed on, so listeners can tell a drag step from a final colour.
        hsla = wheel.getColorHsl();
        pushFields();
        changed(event.inProgress);
        return true;
    }
    if (event.target == &hexField) {
        applyColor(qk::ColorHSLA(hexField.getColor()), true);
        return true;
    }
    const int index = fieldIndex(event.target);
    if (index < 0) return ZRBoxLayout::onEvent(event);
    // The enum order groups the fields: R to B, H to L, then C to K. A group is read whole, as the
    // edited field already holds its new number and its neighbours the current ones.
    if (index <= B) {
        const qk::Color c(uint8_t(value(R)), uint8_t(value(G)), uint8_t(value(B)), 255);
        applyColor(qk::ColorHSLA(c), true);
    } else if (index <= L) {
        // A typed hue must count even when the colour is grey, hence false for keepHue: H 180, S
        // 0, L 50 is stored as 0.5, 0, 0.5.
        applyColor({float(value(H)) / 360, float(value(S)) * 0.01f, float(value(L)) * 0.01f, 1.0f}, false);
    } else {
        const qk::Color c(qk::ColorCMYK(value(C) * 0.01f, value(M) * 0.01f, value(Y) * 0.01f, value(K) * 0.01f, 1));
        applyColor(qk::ColorHSLA(c), true);
    }
    return true;
}

} // namespace zr
