/*
 * Keeps a control and a program variable equal in both directions. showValue copies the variable
 * into the control, and the Changed handler copies the control's value back and informs the
 * binding list, which holds a callback to show the variable again.
 */
#include "zr/devtools/debug_info/pages/bind_widget.h"

#include "qk/math/easing.h"
#include "zr/controls/compound/zr_easing_select.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/controls/value/zr_number_edit_slider.h"
#include "zr/controls/zr_check_box.h"
#include "zr/resource/property/binding_list.h"
#include "zr/widget/widget_event.h"

#include <cstdint>
#include <type_traits>

namespace zr {

namespace {

template <typename V> void showValue(ZRWidget& widget, const V& variable) {
    // Events are suspended so that showing a value is not taken for a user's change. Restoring the
    // earlier flag keeps a suspension made by the caller in force.
    const bool wasSuspended = widget.getFlag(wflag::kEventsSuspended);
    widget.setFlag(wflag::kEventsSuspended, true);
    if constexpr (std::is_floating_point_v<V>)
        widget.setValueDouble(double(variable));
    else
        widget.setValue(int(variable));
    widget.setFlag(wflag::kEventsSuspended, wasSuspended);
}

// The conversion to V narrows without a check: 70000 read into an unsigned short becomes 4464.
template <typename V> V readValue(const ZRWidget& widget) {
    if constexpr (std::is_same_v<V, bool>)
        return widget.getValue() != 0;
    else if constexpr (std::is_floating_point_v<V>)
        return V(widget.getValueDouble());
    else
        return V(widget.getValue());
}

} // namespace

template <typename V, typename W>
void bindWidget(W* widget, V& variable, qk::Function<void(ZRWidget*)> onChange, BindingList* list) {
    if (widget == nullptr) return;
    if (list != nullptr) list->deleteEntry(widget);
    ZRWidget* self = widget;
    // The handler and the list entry keep plain pointers, so the variable and the list must
    // outlive the control's handler, and the control its list entry.
    V* target = &variable;
    showValue(*self, *target);
    self->addEventHandler(
        [target, list, onChange](ZRWidget* w, const WidgetEvent& event) {
            // Changed events that come from another widget, such as a child, are left to other
            // handlers.
            if (event.type != EventType::Changed || event.target != w) return false;
            // Has to run before the write, while the variable still holds its old value.
            if (list != nullptr) list->beforeValueChange(w, target);
            *target = readValue<V>(*w);
            if (onChange) onChange(w);
            if (ZRWidget* parent = w->getParent()) parent->invalidate();
            if (list != nullptr) list->valueChanged(w, target);
            return true;
        },
        uint64_t(reinterpret_cast<uintptr_t>(target)));
    if (list != nullptr) list->addEntry(self, target, [self, target] { showValue(*self, *target); });
}

template <typename V, typename W> void bindWidget(W* widget, V& variable, BindingList* list) {
    bindWidget<V, W>(widget, variable, [](ZRWidget* w) { w->invalidate(); }, list);
}

#define ZR_BIND_WIDGET(V, W)                                                                                 \
    template void bindWidget<V, W>(W*, V&, qk::Function<void(ZRWidget*)>, BindingList*);                   \
    template void bindWidget<V, W>(W*, V&, BindingList*);

// The templates are defined in a source file, so a pair used elsewhere needs a line here or it
// fails to link.
ZR_BIND_WIDGET(unsigned short, ZRNumberEditInt)
ZR_BIND_WIDGET(int, ZRNumberEditInt)
ZR_BIND_WIDGET(bool, ZRCheckBox)
ZR_BIND_WIDGET(double, ZRNumberEditSlider)
ZR_BIND_WIDGET(double, ZRNumberEditFloat)
ZR_BIND_WIDGET(qk::Easing, ZREasingSelect)
ZR_BIND_WIDGET(bool, ZRWidget)

#undef ZR_BIND_WIDGET

} // namespace zr
