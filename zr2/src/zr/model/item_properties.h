#pragma once

#include "zr/model/menu_item.h"
#include "zr/model/string_item.h"
#include "zr/resource/property/property_t.h"

namespace zr {

// The members of string and menu items that item-list properties reach:
// "text", "id", "image", "selectable", "checked", "check-kind", "disabled".
template <> struct RegisterTypeT<StringItem> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
};
template <> struct RegisterTypeT<MenuItem> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
};

// The top-level items of a source as an item-list property sees them.
template <class Source> auto* topLevelItemsOf(Source& source) { return &source.getRootItem().children; }

// Writes one top-level item whole and tells the source's viewers.
template <class Source, class Item> void writeTopLevelItem(Source& source, int row, const Item& item) {
    auto& list = source.getRootItem().children;
    if (row < 0 || row >= list.getCount()) return;
    *list.get(row) = item;
    source.invokeAfterItemDataChanged(source.getIndexChild(row, source.getRootIndex()));
}

} // namespace zr
