/*
 * Shows one colour in a swatch and edits it through a popup colour picker. A click opens the
 * picker with the current colour and options, or closes it if open; the picker's Changed events
 * are caught in onEvent and stored through setColorInternal. The swatch holds the colour and is
 * written with the button's events held, so listeners get a single Changed from the button itself.
 * changeInProgress remembers whether the picker's last change was still under way.
 */
#include "zr/controls/value/zr_color_button.h"

#include "zr/controls/value/color_picker_popup.h"
#include "zr/controls/value/design_units.h"
#include "zr/controls/value/zr_color_picker.h"
#include "zr/controls/value/node_numbers.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/widget/inflate_info.h"

namespace zr {

ZRColorButton::ZRColorButton() {
    addCSSClass(makeZRID("flat"));
    swatch.setGravity(Gravity::All);
    swatch.addCSSClass(makeZRID("border"));
    setTextAlign(TextAlign::Left);
    getLayout().addChildRelative(&swatch, WidgetZRel::Before, nullptr);
}

ZRColorButton::~ZRColorButton() {
    popup = nullptr;
    // The swatch is a member and must be out of the layout before it is destroyed.
    if (ZRWidget* parent = swatch.getParent()) parent->removeChild(&swatch);
}

WidgetTypeProperties& ZRColorButton::staticTypeProperties() {
    // Built once, on first use, starting from ZRButton's properties. The property objects are
    // static and so outlive this lambda.
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRColorButton";
        using B = ZRColorButton;
        WidgetTypeProperties built(ZRButton::staticTypeProperties());
        static auto colorProp = makeProperty("color", &B::setColor, &B::getColor, kOwner);
        describeLayoutProperty(built, colorProp, "Color", "");
        static auto opacity = makeProperty("show-opacity", &B::setShowOpacity, &B::getShowOpacity, kOwner);
        describeLayoutProperty(built, opacity, "Show Opacity", "Show or hide the opacity slider in the popup picker.");
        static auto hex = makeProperty("show-hex", &B::setShowHex, &B::getShowHex, kOwner);
        describeLayoutProperty(built, hex, "Show Hex", "Show or hide the hex color edit field in the popup picker.");
        static auto upper = makeProperty("hex-uppercase", &B::setHexUppercase, &B::getHexUppercase, kOwner);
        describeLayoutProperty(built, upper, "Hex Uppercase", "Use uppercase hex digits in the hex field.");
        return built;
    }();
    return properties;
}

void ZRColorButton::sendChanged() {
    WidgetEvent changed(EventType::Changed);
    changed.inProgress = changeInProgress;
    invokeEvent(changed);
}

// For colours set from code: the event goes out with inProgress at its default, whatever the
// picker last reported.
void ZRColorButton::setColorHsv(const qk::ColorHSVA& c) {
    if (sameHsva(c, swatch.getColorHsv())) return;
    const bool wasHeld = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, true);
    swatch.setColorHsv(c);
    setFlag(wflag::kEventsSuspended, wasHeld);
    WidgetEvent changed(EventType::Changed);
    invokeEvent(changed);
}

// For colours from the picker: force sends Changed even for an equal colour, and the event carries
// changeInProgress.
void ZRColorButton::setColorInternal(const qk::ColorHSVA& c, bool force) {
    if (!force && sameHsva(c, swatch.getColorHsv())) return;
    const bool wasHeld = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, true);
    swatch.setColorHsv(qk::ColorHSVA(qk::Color(c)));
    setFlag(wflag::kEventsSuspended, wasHeld);
    sendChanged();
}

bool ZRColorButton::onEvent(const WidgetEvent& event) {
    bool pressedOutside = false;
    // Comes before the click test, so a press that closes the picker also cancels its click, which
    // could otherwise open it again.
    if (closeColorPickerPopupOnEvent(popup.get(), event, pressedOutside)) {
        if (pressedOutside) setCancelClick(true);
        return true;
    }
    if (event.type == EventType::Click && (event.target == this || isAncestorOf(event.target))) {
        if (ZRPopupWindow* open = popup.get()) open->close();
        else popup = openColorPickerPopup(this, getColor(), {showOpacity, showHex, hexUppercase});
        return true;
    }
    if (event.type == EventType::Changed && event.target != nullptr &&
        event.target->getID() == makeZRID(kColorPickerId)) {
        auto* picker = typedCast<ZRColorPicker>(event.target);
        if (picker == nullptr) return false;
        // When a drag ends, the last event may repeat the colour with inProgress false. The flag
        // change forces it through, so listeners learn that the drag is over.
        const bool flagChanged = event.inProgress != changeInProgress;
        changeInProgress = event.inProgress;
        setColorInternal(picker->getColorHsv(), flagChanged);
        return true;
    }
    return ZRButton::onEvent(event);
}

void ZRColorButton::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // The current values serve as fallbacks.
        showOpacity = node->getValueBool("show-opacity", showOpacity, logger);
        showHex = node->getValueBool("show-hex", showHex, logger);
        hexUppercase = node->getValueBool("hex-uppercase", hexUppercase, logger);
        // Goes through setColor, so a colour that differs sends Changed during inflation.
        if (const auto c = node_numbers::readColor(node, "color", logger)) setColor(*c);
    }
    ZRButton::onInflate(info);
}

PreferredSize ZRColorButton::onCalculatePreferredContentSize(SizeConstraints) {
    PreferredSize size;
    size.prefWidth = designUnitsToPxInt(dimConv(), 40);
    size.prefHeight = designUnitsToPxInt(dimConv(), 20);
    size.maxWidth = size.maxHeight = 10000;
    return size;
}

} // namespace zr
