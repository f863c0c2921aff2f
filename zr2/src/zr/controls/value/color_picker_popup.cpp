/*
 * Builds a popup around one colour picker and shows it below the opener, then leaves it to the
 * caller to pass events to the second function, which decides whether they close it. Neither
 * function keeps state; the returned popup pointer is the only link between them.
 */
#include "zr/controls/value/color_picker_popup.h"

#include "zr/containers/zr_popup_window.h"
#include "zr/controls/value/design_units.h"
#include "zr/controls/value/zr_color_picker.h"

namespace zr {

ZRPopupWindow* openColorPickerPopup(ZRWidget* opener, qk::Color color, const ColorPickerPopupOptions& options) {
    if (opener == nullptr) return nullptr;
    auto* popup = new ZRPopupWindow(opener, 0);
    auto* picker = new ZRColorPicker();
    picker->setID(makeZRID(kColorPickerId));
    picker->setShowOpacity(options.showOpacity);
    picker->setShowHex(options.showHex);
    picker->setHexUppercase(options.hexUppercase);
    picker->setColor(color);
    picker->setGravity(Gravity::All);
    picker->addCSSClass(makeZRID("category-toolbar"));
    popup->addChildRelative(picker, WidgetZRel::Before, nullptr);
    PopupAlignment alignment(Align::Bottom);
    // The gap of 2 design units is converted with the opener's scale.
    const int16_t margin = int16_t(designUnitsToPxInt(opener->dimConv(), 2));
    alignment.targetPadding.top = margin;
    alignment.targetPadding.bottom = margin;
    popup->show(alignment);
    return popup;
}

bool closeColorPickerPopupOnEvent(ZRPopupWindow* popup, const WidgetEvent& event, bool& pressedOutside) {
    // Cleared before any return, so the caller never reads an old value, even with a null popup.
    pressedOutside = false;
    if (popup == nullptr) return false;
    if (event.type == EventType::MouseDown) {
        // Presses on the popup or anything inside it leave it open; a press without a target
        // counts as outside.
        if (event.target == popup || (event.target != nullptr && popup->isAncestorOf(event.target))) return false;
        popup->close();
        pressedOutside = true;
        return true;
    }
    // The shortcut's id travels in the event's value. pressedOutside stays false here, which lets
    // the caller tell the two ways of closing apart.
    if (event.type == EventType::Shortcut && ZRID(uint32_t(event.value)) == makeZRID("close")) {
        popup->close();
        return true;
    }
    return false;
}

} // namespace zr
