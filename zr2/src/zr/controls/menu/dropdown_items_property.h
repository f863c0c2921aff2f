#pragma once

#include "zr/layout/layout_properties.h"
#include "zr/model/item_properties.h"
#include "zr/model/string_item.h"
#include "zr/resource/property/property_array.h"

namespace zr {

// The reflected "items" list of a dropdown widget: its own string items,
// written through the source so that the selection and the text follow.
template <class Owner> void addDropdownItemsProperty(WidgetTypeProperties& props, const char* ownerClass) {
    static auto list = makeArrayProperty<StringItem, Owner>(
        "items", [](Owner* box, int row, const StringItem& item) { writeTopLevelItem(box->getItems(), row, item); },
        [](Owner* box) { return topLevelItemsOf(box->getItems()); }, ownerClass);
    list.appendHook = [](Owner* box) { return box->getItems().addStringItem(new StringItem()).isValid(); };
    list.itemName = qk::ImmutableString("item");
    describeLayoutProperty(props, list, "Items", "List items.");
}

} // namespace zr
