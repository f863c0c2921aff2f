#pragma once

#include "qk/math/color.h"

namespace zr {

class WidgetEvent;
class ZRPopupWindow;
class ZRWidget;

struct ColorPickerPopupOptions {
    bool showOpacity = true;
    bool showHex = false;
    bool hexUppercase = true;
};

// The id of the picker inside the popup; its Changed events reach the
// opener through the popup.
inline constexpr const char* kColorPickerId = "color_picker";

// Opens a colour picker in a popup below opener; null without an opener.
ZRPopupWindow* openColorPickerPopup(ZRWidget* opener, qk::Color color, const ColorPickerPopupOptions& options);

// Closes the popup on a press outside it (pressedOutside then set) or on the
// "close" shortcut; true when it closed it.
bool closeColorPickerPopupOnEvent(ZRPopupWindow* popup, const WidgetEvent& event, bool& pressedOutside);

} // namespace zr
