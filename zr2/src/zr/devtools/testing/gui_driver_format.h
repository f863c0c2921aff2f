#pragma once

#include "qk/math/rect.h"

#include <cstdint>
#include <string>

namespace zr {
class ZRWidget;
}

namespace zr::gui_driver {

// The widget's rectangle in the pixels of the viewport that shows it.
qk::RectT<int> viewportRect(const ZRWidget& widget);
// The state word the answers report: the derived state inside a context,
// else the stored bits.
uint32_t stateWord(const ZRWidget& widget);
// The names of the state bits set, joined by the separator.
std::string stateNames(uint32_t state, const char* separator);
// The CSS class ids, "#%08x" each, joined by ".".
std::string classIdText(const ZRWidget& widget);

// The widget's value as it holds it: a widget of double values (its sync
// type) in the shortest digits that read back the same, any other its
// integer.
std::string valueText(const ZRWidget& widget);
// "type=... id=... text=... rect=..." on one line, "none" for null.
std::string formatWidgetInfo(const ZRWidget* widget);
// The widget as a JSON object, "null" for null.
void widgetJson(std::string& out, const ZRWidget* widget);
// Classes, pseudo-classes, matched and inherited rules and computed values
// as a JSON object, "null" for null.
void stylesJson(std::string& out, const ZRWidget* widget);
// One indented line per widget of the subtree.
void dumpWidgetTree(const ZRWidget& widget, std::string& out, int depth);

} // namespace zr::gui_driver
