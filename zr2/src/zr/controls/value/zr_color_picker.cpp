/*
 * Combines a saturation and value area, hue and opacity sliders and a hex field into one colour
 * picker. The colour lives in hsva: onEvent merges a child's Changed event into it, then
 * storeAndSync writes the result back to the children and sends the picker's own Changed. Holding
 * HSV lets the hue survive black and grey, which have none as a qk::Color. While opacity is
 * hidden, the setters keep alpha at 1.
 */
#include "zr/controls/value/zr_color_picker.h"

#include "zr/controls/value/design_units.h"
#include "zr/controls/value/node_numbers.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/widget/inflate_info.h"

namespace zr {

namespace {

// Below this, value counts as black and saturation as grey.
constexpr float kNoChannel = 1.0f / 255.0f;

// Alpha is left out; callers compare it themselves.
bool sameHsv(const qk::ColorHSVA& a, const qk::ColorHSVA& b) {
    return a.hue == b.hue && a.saturation == b.saturation && a.value == b.value;
}

void setUpLayout(ZRBoxLayout& layout, int spacing) {
    layout.setGravity(Gravity::All);
    layout.setMainAxisDistribution(LayoutDistribution::Gravity);
    layout.setCrossAxisSize(CrossAxisSize::Available);
    layout.setSpacing(spacing);
}

} // namespace

ZRColorPicker::ZRColorPicker() {
    const qk::DimensionConverter conv = dimConv();
    setUpLayout(outerLayout, designUnitsToPxInt(conv, 6));
    setUpLayout(innerLayout, designUnitsToPxInt(conv, 10));
    outerLayout.setOuterRect(getPaddingRect());
    svSelector.setGravity(Gravity::All);
    hueSlider.setGravity(Gravity::TopBottom);
    opacitySlider.setGravity(Gravity::TopBottom);
    hexField.setGravity(Gravity::LeftRight);
    for (ZRWidget* w : {static_cast<ZRWidget*>(&svSelector), static_cast<ZRWidget*>(&hueSlider),
                        static_cast<ZRWidget*>(&opacitySlider)})
        innerLayout.addChildRelative(w, WidgetZRel::Before, nullptr);
    outerLayout.addChildRelative(&innerLayout, WidgetZRel::Before, nullptr);
    outerLayout.addChildRelative(&hexField, WidgetZRel::Before, nullptr);
    addChildRelative(&outerLayout, WidgetZRel::Before, nullptr);
    hexField.setVisibility(Visibility::Gone);
    syncChildrenToColor();
}

ZRColorPicker::~ZRColorPicker() {
    // The children are members, so they are unlinked before they are destroyed, the layouts after
    // their contents.
    for (ZRWidget* w : {static_cast<ZRWidget*>(&hexField), static_cast<ZRWidget*>(&opacitySlider),
                        static_cast<ZRWidget*>(&hueSlider), static_cast<ZRWidget*>(&svSelector),
                        static_cast<ZRWidget*>(&innerLayout), static_cast<ZRWidget*>(&outerLayout)})
        if (ZRWidget* parent = w->getParent()) parent->removeChild(w);
}

WidgetTypeProperties& ZRColorPicker::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRColorPicker";
        using P = ZRColorPicker;
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto colorProp = makeProperty("color", &P::setColor, &P::getColor, kOwner);
        describeLayoutProperty(built, colorProp, "Color", "");
        static auto opacity = makeProperty("show-opacity", &P::setShowOpacity, &P::getShowOpacity, kOwner);
        describeLayoutProperty(built, opacity, "Show Opacity", "Show or hide the opacity slider.");
        static auto hex = makeProperty("show-hex", &P::setShowHex, &P::getShowHex, kOwner);
        describeLayoutProperty(built, hex, "Show Hex", "Show or hide the hex color edit field.");
        static auto upper = makeProperty("hex-uppercase", &P::setHexUppercase, &P::getHexUppercase, kOwner);
        describeLayoutProperty(built, upper, "Hex Uppercase", "Use uppercase hex digits in the hex field.");
        return built;
    }();
    return properties;
}

// Black gives no hue or saturation and grey no hue, so those come from the previous colour. With a
// blue hue, typing 808080 gives saturation 0 and keeps the blue, so raising the saturation later
// returns to blue.
qk::ColorHSVA ZRColorPicker::hsvaKeepingHue(qk::Color c, const qk::ColorHSVA& previous) {
    qk::ColorHSVA next(c);
    if (next.value < kNoChannel) {
        next.hue = previous.hue;
        next.saturation = previous.saturation;
    } else if (next.saturation < kNoChannel) {
        next.hue = previous.hue;
    }
    return next;
}

void ZRColorPicker::sendChanged() {
    WidgetEvent changed(EventType::Changed);
    changed.inProgress = changeInProgress;
    invokeEvent(changed);
}

// hsva is replaced and the children synced before Changed goes out, so listeners read the new
// state. The caller has to work out notify, as the old colour is gone after the first line.
void ZRColorPicker::storeAndSync(const qk::ColorHSVA& c, bool notify) {
    hsva = c;
    syncChildrenToColor();
    if (notify) sendChanged();
}

void ZRColorPicker::setColor(qk::Color c) {
    // Compared as qk::Color, so a colour that converts to the same one leaves the finer hsva
    // untouched.
    if (qk::Color(hsva) == c) return;
    qk::ColorHSVA next = hsvaKeepingHue(c, hsva);
    if (!showOpacity) next.alpha = 1.0f;
    storeAndSync(next, !(sameHsv(next, hsva) && next.alpha == hsva.alpha));
}

void ZRColorPicker::setColorHsv(qk::ColorHSVA c) {
    if (!showOpacity) c.alpha = 1.0f;
    storeAndSync(c, !(sameHsv(c, hsva) && c.alpha == hsva.alpha));
}

void ZRColorPicker::colorChanged(qk::ColorHSVA c, bool force) {
    if (!showOpacity) c.alpha = 1.0f;
    // force covers a change of inProgress alone, such as the end of a drag with no new colour.
    storeAndSync(c, force || !sameHsv(c, hsva) || c.alpha != hsva.alpha);
}

void ZRColorPicker::setShowOpacity(bool on) {
    if (on == showOpacity) return;
    showOpacity = on;
    opacitySlider.setVisibility(on ? Visibility::Visible : Visibility::Gone);
    // A hidden hex field is left alone; setShowHex passes the setting on when it is shown.
    if (showHex) hexField.setShowAlpha(on);
    if (on) return;
    // The old opacity is lost: showing the slider again leaves alpha at 1. Changed is sent even if
    // alpha was already 1.
    hsva.alpha = 1.0f;
    storeAndSync(hsva, true);
}

void ZRColorPicker::setShowHex(bool on) {
    if (on == showHex) return;
    showHex = on;
    hexField.setVisibility(on ? Visibility::Visible : Visibility::Gone);
    if (!on) return;
    // The field gets no colour while hidden, so it is brought up to date here.
    hexField.setShowAlpha(showOpacity);
    hexField.setUppercase(hexUppercase);
    hexField.setColor(getColor());
}

void ZRColorPicker::setHexUppercase(bool on) {
    if (on == hexUppercase) return;
    hexUppercase = on;
    hexField.setUppercase(on);
}

void ZRColorPicker::syncChildrenToColor() {
    const bool wasHeld = getFlag(wflag::kEventsSuspended);
    // Held so that Changed events from the children aren't taken in onEvent as edits while they
    // are half synced.
    setFlag(wflag::kEventsSuspended, true);
    svSelector.setColorHsv(hsva);
    hueSlider.setFromColorHsv(hsva);
    opacitySlider.setColorHsv(hsva);
    if (showHex) hexField.setColor(getColor());
    setFlag(wflag::kEventsSuspended, wasHeld);
}

bool ZRColorPicker::onEvent(const WidgetEvent& event) {
    if (event.type != EventType::Changed) return false;
    qk::ColorHSVA next = hsva;
    if (event.target == &svSelector) {
        const qk::ColorHSVA& c = svSelector.getColorHsv();
        // The hue stays the picker's own; only saturation, value and alpha come from the selector.
        next = {hsva.hue, c.saturation, c.value, c.alpha};
    } else if (event.target == &hueSlider) {
        next.hue = hueSlider.getHue();
    } else if (event.target == &opacitySlider) {
        next.alpha = opacitySlider.getColorOpacity();
    } else if (event.target == &hexField) {
        next = hsvaKeepingHue(hexField.getColor(), hsva);
    } else {
        return false;
    }
    const bool flagChanged = event.inProgress != changeInProgress;
    changeInProgress = event.inProgress;
    colorChanged(next, flagChanged);
    return true;
}

void ZRColorPicker::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // Opacity is settled before the colour is read, so with show-opacity off the colour's
        // alpha is set to 1.
        setShowOpacity(node->getValueBool("show-opacity", showOpacity, logger));
        setShowHex(node->getValueBool("show-hex", showHex, logger));
        setHexUppercase(node->getValueBool("hex-uppercase", hexUppercase, logger));
        if (const auto c = node_numbers::readColor(node, "color", logger)) setColor(*c);
    }
    ZRWidget::onInflate(info);
}

} // namespace zr
