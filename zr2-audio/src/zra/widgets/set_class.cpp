/*
 * Brings one CSS class on a widget to the wanted state; a null widget or class id 0 changes
 * nothing.
 */
#include "zra/widgets/set_class.h"

#include "zr/widget/zr_widget.h"

namespace zra {

void setClass(zr::ZRWidget* widget, zr::ZRID classId, bool on) {
    if (widget == nullptr || classId == 0) return;
    const bool has = widget->getCSSNode().hasClass(classId);
    if (on && !has) widget->addCSSClass(classId);
    else if (!on && has) widget->removeCSSClass(classId);
}

} // namespace zra
