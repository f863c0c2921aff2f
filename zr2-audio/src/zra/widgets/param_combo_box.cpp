/*
 * Shows a parameter's value as text on a button and lets the user pick a step from a menu.
 * configure has to run first, since it supplies the store, minimum and step that the label and
 * menu use. Later values arrive through setValueDouble, which only updates the label, or through a
 * menu click, which also sends a Changed event.
 */
#include "zra/widgets/param_combo_box.h"

#include "zr/controls/menu/zr_menu_window.h"
#include "zr/model/menu_item.h"
#include "zr/widget/widget_event.h"
#include "zra/core/param_store.h"
#include "zra/widgets/param_property.h"
#include "zraudio/widgets/widget_menu.h"

#include <cmath>

namespace zra {

namespace {
// Texts the store formats are cut to this many bytes (and a zero).
constexpr unsigned long kTextBuffer = 128;
} // namespace

ParamComboBox::ParamComboBox() : root(std::make_unique<zr::MenuItemSource>()) {
    setIsFocusable(false);
}

ParamComboBox::~ParamComboBox() = default;

zr::WidgetTypeProperties& ParamComboBox::staticTypeProperties() {
    static zr::WidgetTypeProperties properties =
        withParamProperty<ParamComboBox>(zr::ZRButton::staticTypeProperties());
    return properties;
}

void ParamComboBox::onInflate(const zr::InflateInfo& info) {
    paramId = paramIdFromNode(info, paramId);
    zr::ZRButton::onInflate(info);
}

void ParamComboBox::configure(const ParamStore* s, uint32_t index) {
    store = s;
    paramIndex = index;
    if (store == nullptr || index >= store->count()) return;
    const ParamDef& def = store->def(index);
    minimum = def.minValue;
    // steps counts intervals, not values: a range of 0 to 1 with 4 steps gives a width of 0.25 and
    // five items. With 0 steps the menu gets one item, the minimum.
    step = def.steps > 0 ? (def.maxValue - def.minValue) / float(def.steps) : 1.0f;
    // Items added beforehand are kept, and repeated calls add no duplicates.
    if (root->getNumChildren(root->getRootIndex()) == 0) {
        for (uint32_t n = 0; n <= def.steps; ++n) {
            char text[kTextBuffer] = {};
            store->formatValue(index, minimum + float(n) * step, text, sizeof(text));
            addItem(qk::ImmutableString(text), n);
        }
    }
    refreshLabel();
}

void ParamComboBox::addItem(const qk::ImmutableString& text, uint32_t n, zr::MenuItemSource* submenu) {
    zr::MenuItemSource* into = submenu != nullptr ? submenu : root.get();
    into->addMenuItem(new zr::MenuItem(text, zr::ZRID(kStepIdBase + n), 0));
}

zr::MenuItemSource* ParamComboBox::addSubmenu(const qk::ImmutableString& text, zr::MenuItemSource* parent) {
    // The vector owns the submenu; held by pointer, it keeps its address as the vector grows.
    submenus.push_back(std::make_unique<zr::MenuItemSource>());
    zr::MenuItemSource* sub = submenus.back().get();
    (parent != nullptr ? parent : root.get())->addMenuItem(new zr::MenuItem(text, sub));
    return sub;
}

int ParamComboBox::itemCount() const {
    return root->getNumChildren(root->getRootIndex());
}

void ParamComboBox::setValueDouble(double v) {
    // The text test lets a first value through even when it equals the initial 0.0, so the label
    // still gets filled.
    if (v == value && !getText().empty()) return;
    value = v;
    refreshLabel();
}

void ParamComboBox::refreshLabel() {
    if (store == nullptr || paramIndex >= store->count()) return;
    char text[kTextBuffer] = {};
    store->formatValue(paramIndex, float(value), text, sizeof(text));
    setText(qk::ImmutableString(text));
}

void ParamComboBox::openMenu() {
    int selected = -1;
    // A range of zero width makes step 0; the test avoids dividing by it and leaves nothing
    // selected.
    if (step > 0.0f) selected = int(std::lround((value - minimum) / step));
    if (selected >= itemCount()) selected = -1;
    zr::showWidgetMenu(new zr::ZRMenuWindow(this, zr::makeZRID("param-combo-menu"), 0), root.get(),
                       {0, getRect().h}, selected);
}

bool ParamComboBox::onEvent(const zr::WidgetEvent& event) {
    if (event.type == zr::EventType::Click) {
        if (event.target == this) {
            openMenu();
            return true;
        }
        const uint32_t id = zr::menuClickItemId(event);
        if (id >= kStepIdBase) {
            // With a minimum of 0 and a width of 0.25, id kStepIdBase + 3 gives 0.75. The value is
            // stored before the event goes out, so listeners read the new one.
            value = double(minimum) + double(id - kStepIdBase) * double(step);
            refreshLabel();
            zr::WidgetEvent changed(zr::EventType::Changed);
            invokeEvent(changed);
            return true;
        }
    }
    return zr::ZRButton::onEvent(event);
}

} // namespace zra
