// The analyzer view's controls: one widget per setting, made from the
// settings table, and reading and writing their values.
#include "zraudio/widgets/zr_analyzer_view.h"

#include "zr/controls/value/panel/zr_gradient_button.h"
#include "zr/controls/value/zr_color_button.h"
#include "zr/controls/zr_button.h"
#include "zraudio/widgets/analyzer_overlay.h"
#include "zraudio/widgets/zr_look_picker.h"
#include "zraudio/widgets/spectrogram_colormaps.h"
#include "zraudio/widgets/zr_oscilloscope.h"
#include "zraudio/widgets/zr_value_chip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zr {

namespace {

using analyzer::ControlKind;

// Order counts: controls are made by setting number, and the overlay fills its columns in child
// order.
void append(ZRWidget* parent, ZRWidget* child) { parent->addChildRelative(child, WidgetZRel::Before, nullptr); }

ZRValueChip* makeChip(const analyzer::Control& c, void* user) {
    auto* chip = new ZRValueChip();
    chip->setLabel(c.label);
    if (c.choices != nullptr) {
        // A chip with choices gets no range, steps or formatter; its value is the index of the
        // choice.
        chip->setChoices(c.choices, c.choiceCount);
    } else {
        chip->setRange(c.minimum, c.maximum);
        chip->setSteps(c.steps);
        chip->setFormatter(c.formatter, user);
    }
    chip->menuMode = c.menu;
    // Snapped only after the range and steps or the choices are set, because they decide the
    // allowed values. The same snapped number serves as default and as first value, so a new chip
    // stands exactly at its default.
    const double v = chip->snap(c.defaultValue);
    chip->defaultValue = v;
    chip->setValueDouble(v);
    return chip;
}

ZRButton* makeToggle(const analyzer::Control& c) {
    auto* toggle = new ZRButton();
    toggle->setText(c.label);
    toggle->setToggleMode(true);
    toggle->setToggleOnMouseDown(true);
    toggle->setIsFocusable(false);
    toggle->addCSSClass(makeZRID("analyzer-toggle"));
    toggle->setValue(int(std::lround(c.defaultValue)));
    return toggle;
}

// A panel row's value widget behind its label.
ZRValueChip* labelled(const char* label, ZRWidget* value) {
    auto* chip = new ZRValueChip();
    chip->setLabel(label);
    chip->setValueWidget(value);
    return chip;
}

} // namespace

// Builds the widget for one setting and attaches it to its mode's toolbar section or panel. For
// gradient, colour and look rows the returned widget is the inner one holding the value, not the
// labelled row around it; callers that hide the row must go through its parent. The sections and
// overlays must exist before this runs.
ZRWidget* ZRAnalyzerView::makeControl(Setting k) {
    const analyzer::Control& c = analyzer::control(k);
    ZRWidget* panel = overlays[c.mode];
    ZRWidget* control = nullptr;
    switch (c.kind) {
    case ControlKind::ToolbarChip:
        control = makeChip(c, this);
        append(widgets.sections[c.mode], control);
        break;
    case ControlKind::ToolbarToggle:
        control = makeToggle(c);
        append(widgets.sections[c.mode], control);
        break;
    case ControlKind::PanelChip:
        control = makeChip(c, this);
        append(panel, control);
        break;
    case ControlKind::Gradient: {
        auto* button = new ZRGradientButton();
        button->setIsFocusable(false);
        control = button;
        append(panel, labelled(c.label, button));
        break;
    }
    case ControlKind::Colour: {
        auto* button = new ZRColorButton();
        button->setIsFocusable(false);
        // The oscilloscope's face is opaque, so it offers no opacity and starts black. The other
        // colours start fully clear, which the spectrum style reads as no colour chosen.
        const bool face = k == analyzer::ScopeFace;
        button->setShowOpacity(!face);
        button->setColor(qk::Color(face ? 0xFF000000u : 0x00FFFFFFu));
        control = button;
        append(panel, labelled(c.label, button));
        break;
    }
    case ControlKind::Look: {
        auto* picker = new ZRLookPicker(this, c.mode);
        lookSets[c.mode].picker = picker;
        // The picker's inner chip becomes the control, so reading the setting gives the chip's
        // value like any other.
        control = picker->chip;
        append(panel, labelled(c.label, picker));
        break;
    }
    }
    // The ID is the base plus the setting number, so the number can be recovered by subtracting
    // the base.
    control->setID(ZRID(analyzer::kControlIdBase + uint32_t(k)));
    // Keeps the longest panel label of each mode, counted in bytes.
    if (analyzer::isPanelRow(c)) labelChars[c.mode] = std::max(labelChars[c.mode], int(std::strlen(c.label)));
    return control;
}

void ZRAnalyzerView::buildControls() {
    // Raised before the first control is made and lowered once the last starting value is in
    // place, so that setting up does not count as user input.
    suppress = true;
    for (Setting k = 0; k < analyzer::kControlCount; ++k)
        controls[k] = makeControl(k);
    auto* map = static_cast<ZRValueChip*>(controls[analyzer::GramMap]);
    const int maps = spectrogram::colormapCount();
    // The number of colormaps is known only at run time, so it replaces the table's range. With
    // fewer than two maps, one step leaves the chip unstepped.
    map->setRange(0, std::max(maps - 1, 0));
    map->setSteps(maps < 2 ? 1 : maps);
    map->setMenuGradients(&ZRAnalyzerView::colormapGradientAt, this);
    // The chip starts from the size the processor already uses: 4096 gives index 2. The lower
    // bound of 1024 keeps the logarithm from going negative.
    const int n = std::max(widgets.scope->processor.getCorrelationFFTSize(), 1024);
    putValue(analyzer::ScopeCorr, std::log2(double(n) / 1024.0));
    suppress = false;
}

const qk::Gradient& ZRAnalyzerView::colormapGradientAt(void*, int i) { return spectrogram::colormapGradient(i); }

// Chips give their exact value and other widgets their integer one; a missing control reads as 0.
double ZRAnalyzerView::controlValue(Setting k) const {
    const ZRWidget* w = controls[k];
    if (auto* chip = typedCast<ZRValueChip>(w)) return chip->getValueDouble();
    return w != nullptr ? double(w->getValue()) : 0.0;
}

// Rounded, not cut, so an index stored as 1.9999 still means 2.
int ZRAnalyzerView::indexOf(Setting k) const { return int(std::lround(controlValue(k))); }

qk::Color ZRAnalyzerView::controlColour(Setting k) const {
    auto* button = typedCast<ZRColorButton>(controls[k]);
    // A control that is no colour button reads as fully clear.
    return button != nullptr ? button->getColor() : qk::Color(0u);
}

const qk::Gradient& ZRAnalyzerView::gradientOf(Setting k) const {
    // Static, so the reference returned for a control without a gradient stays valid after the
    // call.
    static const qk::Gradient none;
    auto* button = typedCast<ZRGradientButton>(controls[k]);
    return button != nullptr ? button->getGradient() : none;
}

// Sets a control from code without the change being handled as an edit. Controls other than chips
// hold integers, so the value is rounded for them. The control must exist.
void ZRAnalyzerView::putValue(Setting k, double v) {
    quietly([&] {
        if (auto* chip = typedCast<ZRValueChip>(controls[k]))
            chip->setValueDouble(v);
        else
            controls[k]->setValue(int(std::lround(v)));
    });
}

void ZRAnalyzerView::putGradient(Setting k, const qk::Gradient& g) {
    if (auto* button = typedCast<ZRGradientButton>(controls[k])) quietly([&] { button->setGradient(g); });
}

void ZRAnalyzerView::putColour(Setting k, qk::Color c) {
    if (auto* button = typedCast<ZRColorButton>(controls[k])) quietly([&] { button->setColor(c); });
}

void ZRAnalyzerView::setChipEnabled(Setting k, bool on) { controls[k]->setState(WidgetState::Disabled, !on); }

} // namespace zr
