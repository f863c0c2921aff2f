#include "zr/controls/zr_button.h"

#include "zr/widget/widget_event.h"

namespace zr {

ZRButton::ZRButton() { addChildRelative(&label, WidgetZRel::Before, nullptr); }

ZRButton::~ZRButton() {
    if (label.getParent() == this) removeChild(&label);
}

void ZRButton::setValue(int v) {
    if (v == value) return;
    value = v;
    WidgetEvent e(EventType::Changed);
    e.target = this;
    invokeEvent(e);
}

bool ZRButton::onEvent(const WidgetEvent& event) {
    if (event.type != EventType::Click || !toggleMode || event.target != this) return false;
    setValue(value != 0 ? 0 : 1);
    return true;
}

} // namespace zr
