/*
 * Keeps a gradient strip and the fields for its selected stop in step. An edit in a field goes
 * through handleChanged to the strip, and button clicks reach it through handleClick. A Changed
 * event from the strip runs syncFieldsToStrip and is sent on as the panel's Changed with the same
 * inProgress flag. The strip holds the gradient and the selection; the fields are views of it, in
 * percent where the stop has fractions.
 */
#include "zr/controls/value/panel/zr_gradient_editor_panel.h"

#include "zr/controls/value/design_units.h"
#include "zr/model/string_item.h"

#include <algorithm>
#include <vector>

namespace zr {

namespace {

constexpr ZRID kLinear = makeZRID("Linear"), kRadial = makeZRID("Radial");

void detach(ZRWidget* w) {
    if (ZRWidget* parent = w->getParent()) parent->removeChild(w);
}

void addAll(ZRBoxLayout& row, std::initializer_list<ZRWidget*> children) {
    for (ZRWidget* w : children) row.addChildRelative(w, WidgetZRel::Before, nullptr);
}

void setEnabled(ZRWidget& w, bool on) { w.setState(WidgetState::Disabled, !on); }

} // namespace

ZRGradientEditorPanel::ZRGradientEditorPanel() : ZRBoxLayout(LayoutAxis::Y) {
    setGravity(Gravity::All);
    // In design units, as the layout scales them.
    setSpacing(6);
    setMainAxisDistribution(LayoutDistribution::Preferred);
    setCrossAxisSize(CrossAxisSize(2));
    const std::pair<ZRLabel*, const char*> labels[] = {{&typeLabel, "Type:"},
                                                       {&positionLabel, "Position:"},
                                                       {&opacityLabel, "Opacity:"},
                                                       {&colorLabel, "Colour:"},
                                                       {&midPointLabel, "Mid Point:"}};
    for (auto [label, text] : labels) label->setText(qk::ImmutableString(text));
    // Item order matters: index 0 is linear and 1 is radial in syncFieldsToStrip and
    // handleChanged.
    typeCombo.getItems().addStringItem(new StringItem(qk::ImmutableString("Linear"), kLinear));
    typeCombo.getItems().addStringItem(new StringItem(qk::ImmutableString("Radial"), kRadial));
    typeCombo.setValue(0);
    typeCombo.setGravity(Gravity::LeftRight);
    for (ZRNumberEditFloat* edit : {&positionEdit, &opacityEdit, &midPointEdit}) {
        // In percent, so 0 to 100 here stands for 0.0 to 1.0 in the stop.
        edit->setClamp({0.0, 100.0});
        edit->setDigits(0);
    }
    colorButton.setShowOpacity(false);
    colorButton.setShowHex(true);
    const std::pair<ZRButton*, const char*> buttons[] = {
        {&insertButton, "Insert"}, {&copyButton, "Copy"}, {&deleteButton, "Delete"}, {&reverseButton, "Reverse"}};
    for (auto [button, text] : buttons) button->setText(qk::ImmutableString(text));
    editor.setGravity(Gravity::LeftRight);
    for (ZRBoxLayout* row : {&typeRow, &fieldsRow, &colorRow, &buttonRow}) configRow(*row);
    addAll(typeRow, {&typeLabel, &typeCombo});
    addAll(fieldsRow, {&positionLabel, &positionEdit, &opacityLabel, &opacityEdit, &midPointLabel, &midPointEdit});
    addAll(colorRow, {&colorLabel, &colorButton});
    addAll(buttonRow, {&insertButton, &copyButton, &deleteButton, &reverseButton});
    addAll(*this, {&editor, &typeRow, &fieldsRow, &colorRow, &buttonRow});
    // Runs last, when the fields are configured, so the starting state matches the strip, with the
    // stop fields disabled if nothing is selected.
    syncFieldsToStrip();
}

// The children are members of this panel, so they are unlinked here, rows after their contents,
// before the members are destroyed.
ZRGradientEditorPanel::~ZRGradientEditorPanel() {
    for (ZRWidget* w : std::initializer_list<ZRWidget*>{
             &reverseButton, &deleteButton, &copyButton, &insertButton, &colorButton, &midPointEdit, &opacityEdit,
             &positionEdit, &typeCombo, &midPointLabel, &colorLabel, &opacityLabel, &positionLabel, &typeLabel,
             &buttonRow, &colorRow, &fieldsRow, &typeRow, &editor})
        detach(w);
}

void ZRGradientEditorPanel::configRow(ZRBoxLayout& row) {
    row.setAxis(LayoutAxis::X);
    row.setGravity(Gravity::LeftRight);
    row.setSpacing(6);
}

// The selected index may be negative or past the end, so code that indexes the stops tests this
// first.
bool ZRGradientEditorPanel::validSelection() const {
    const int s = editor.getSelectedIndex();
    return s >= 0 && s < editor.getGradient().count();
}

void ZRGradientEditorPanel::syncFieldsToStrip() {
    const bool wasHeld = getFlag(wflag::kEventsSuspended);
    // colorButton.setColor sends Changed when the colour differs; without the hold, handleChanged
    // would write it back to the strip as an edit.
    setFlag(wflag::kEventsSuspended, true);
    const qk::Gradient& g = editor.getGradient();
    const int s = editor.getSelectedIndex();
    const bool valid = validSelection();
    typeCombo.setValue(g.type == qk::GradientType::Radial ? 1 : 0);
    setEnabled(positionEdit, valid);
    setEnabled(opacityEdit, valid);
    setEnabled(colorButton, valid);
    // A midpoint lies between a stop and the next one, so the last stop has none to edit.
    setEnabled(midPointEdit, valid && s + 1 < g.count());
    if (valid) {
        const qk::GradientStop& stop = g.stops[size_t(s)];
        positionEdit.internalSetValueT(stop.position * 100.0, false, false);
        // An alpha of 51 gives 51 / 255 * 100 = 20 percent.
        opacityEdit.internalSetValueT(stop.color.a() / 255.0 * 100.0, false, false);
        midPointEdit.internalSetValueT(stop.midpoint * 100.0, false, false);
        // The colour button shows the colour without its alpha, which opacityEdit carries.
        qk::Color opaque = stop.color;
        opaque.setA(255);
        colorButton.setColor(opaque);
    }
    setFlag(wflag::kEventsSuspended, wasHeld);
}

// Hiding the row also makes the gradient linear; showing it again does not bring back a radial
// type.
void ZRGradientEditorPanel::setShowType(bool show) {
    if (!show) editor.setType(qk::GradientType::Linear);
    typeRow.setVisibility(show ? Visibility::Visible : Visibility::Gone);
}

void ZRGradientEditorPanel::insertStop() {
    const qk::Gradient& g = editor.getGradient();
    const int s = editor.getSelectedIndex();
    float position = 0.5f;
    if (validSelection()) {
        const float here = g.stops[size_t(s)].position;
        // Halfway to the next stop: 0.2 and 0.6 give 0.4. After the last stop it steps 0.1 on,
        // held at 1.0, so 0.95 gives 1.0. With no selection the position stays 0.5.
        position = s + 1 < g.count() ? (here + g.stops[size_t(s + 1)].position) / 2 : std::clamp(here + 0.1f, 0.0f, 1.0f);
    }
    editor.addStop(position);
}

void ZRGradientEditorPanel::copyStop() {
    if (!validSelection()) {
        editor.addStop(0.5f);
        return;
    }
    // Taken by value before addStop changes the list. The copy is asked for 0.05 further on, and
    // its colour is set through the index addStop returns.
    const qk::GradientStop stop = editor.getGradient().stops[size_t(editor.getSelectedIndex())];
    const int added = editor.addStop(std::clamp(stop.position + 0.05f, 0.0f, 1.0f));
    editor.setStopColor(added, stop.color);
}

bool ZRGradientEditorPanel::handleClick(const WidgetEvent& event) {
    if (event.target == &insertButton) insertStop();
    else if (event.target == &copyButton) copyStop();
    else if (event.target == &deleteButton) editor.removeSelected();
    else if (event.target == &reverseButton) editor.reverse();
    else return false;
    return true;
}

bool ZRGradientEditorPanel::handleChanged(const WidgetEvent& event) {
    const int s = editor.getSelectedIndex();
    // Only the strip's event leaves the panel as a new Changed; field events just update the
    // strip.
    if (event.target == &editor) {
        syncFieldsToStrip();
        WidgetEvent changed(EventType::Changed);
        changed.inProgress = event.inProgress;
        invokeEvent(changed);
    } else if (event.target == &typeCombo) {
        editor.setType(typeCombo.getValue() == 1 ? qk::GradientType::Radial : qk::GradientType::Linear);
    } else if (event.target == &positionEdit) {
        editor.setStopPosition(s, float(positionEdit.getValueT() * 0.01));
    } else if (event.target == &opacityEdit) {
        if (validSelection())
            editor.setStopColor(s, editor.getGradient().stops[size_t(s)].color.withAlphaF(float(opacityEdit.getValueT() * 0.01)));
    } else if (event.target == &midPointEdit) {
        editor.setStopMidpoint(s, float(midPointEdit.getValueT() * 0.01));
    } else if (event.target == &colorButton) {
        // The button leaves opacity out, so alpha comes from the opacity field: 20 percent gives
        // 0.2.
        editor.setStopColor(s, colorButton.getColor().withAlphaF(float(opacityEdit.getValueT() * 0.01)));
    } else {
        return false;
    }
    return true;
}

bool ZRGradientEditorPanel::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Click && handleClick(event)) return true;
    if (event.type == EventType::Changed && handleChanged(event)) return true;
    return ZRBoxLayout::onEvent(event);
}

} // namespace zr
