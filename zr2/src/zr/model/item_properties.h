#pragma once

#include "zr/model/menu_item.h"
#include "zr/model/string_item.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/property_nested_array.h"

#include <cstdint>
#include <type_traits>

namespace zr {

// Bit 0 of a property's hints: the value names an image, so editors offer
// the known images.
constexpr uint32_t kImageIdHint = 0x01;

// The members of string and menu items that item-list properties reach:
// "text", "id", "image", (menu items: "shortcut", "widget"), "selectable",
// "checked", "check-kind", "disabled" and the nested list "submenu".
template <> struct RegisterTypeT<StringItem> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
    template <class Site> static void registerPropertiesAt(MultiPropertyBase& parent);
};
template <> struct RegisterTypeT<MenuItem> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
    template <class Site> static void registerPropertiesAt(MultiPropertyBase& parent);
};

namespace item_properties_detail {

// The flag accessors live in the shared flag base; the wrappers give the
// bindings the item itself as their owner.
template <class Item> struct ItemAccess {
    static void setText(Item& item, const qk::ImmutableString& text) { item.setStringFromResource(text); }
    static qk::ImmutableString getText(const Item& item) { return item.getString(); }
    static void setSelectable(Item& item, bool on) { item.setIsSelectable(on); }
    static bool getSelectable(const Item& item) { return item.isSelectable(); }
    static void setChecked(Item& item, bool on) { item.setIsChecked(on); }
    static bool getChecked(const Item& item) { return item.isChecked(); }
    static void setCheckKind(Item& item, ItemCheckKind kind) { item.setCheckKind(kind); }
    static ItemCheckKind getCheckKind(const Item& item) { return item.getCheckKind(); }
    static void setDisabled(Item& item, bool on) { item.setIsDisabled(on); }
    static bool getDisabled(const Item& item) { return item.isDisabled(); }
};

// The members of an item, one set per list that holds items (Site names
// it), so that a member's parent link names a list of the site's own class.
// Each acts on its item in place. Menu items add their shortcut text and
// row widget after the image.
template <class Item, class Site> void registerItemMembers(MultiPropertyBase& parent, const char* owner) {
    using A = ItemAccess<Item>;
    static auto text = makeSubProperty<Item&>("text", &A::setText, &A::getText, owner);
    static auto id = makeSubProperty<Item&>("id", &Item::id, owner);
    static auto image = makeSubProperty<Item&>("image", &Item::image, owner);
    image.hints |= kImageIdHint;
    static auto selectable =
        makeSubProperty<Item&>("selectable", &A::setSelectable, &A::getSelectable, owner);
    static auto checked = makeSubProperty<Item&>("checked", &A::setChecked, &A::getChecked, owner);
    static auto checkKind = makeSubProperty<Item&>("check-kind", &A::setCheckKind, &A::getCheckKind, owner);
    static auto disabled = makeSubProperty<Item&>("disabled", &A::setDisabled, &A::getDisabled, owner);
    static PropertyNestedArrayT<Item> submenu("submenu", &Item::children, owner);
    if constexpr (std::is_same_v<Item, MenuItem>) {
        static auto shortcut = makeSubProperty<Item&>("shortcut", &Item::shortcutText, owner);
        static auto widget = makeSubProperty<Item&>("widget", &Item::widgetResource, owner);
        attachSubProperties(parent, {&text, &id, &image, &shortcut, &widget, &selectable, &checked,
                                     &checkKind, &disabled, &submenu});
    } else {
        attachSubProperties(parent,
                            {&text, &id, &image, &selectable, &checked, &checkKind, &disabled, &submenu});
    }
}

} // namespace item_properties_detail

template <class Site> void RegisterTypeT<StringItem>::registerPropertiesAt(MultiPropertyBase& parent) {
    item_properties_detail::registerItemMembers<StringItem, Site>(parent, "StringItem");
}
inline void RegisterTypeT<StringItem>::registerProperties(MultiPropertyBase& parent) {
    registerPropertiesAt<void>(parent);
}
template <class Site> void RegisterTypeT<MenuItem>::registerPropertiesAt(MultiPropertyBase& parent) {
    item_properties_detail::registerItemMembers<MenuItem, Site>(parent, "MenuItem");
}
inline void RegisterTypeT<MenuItem>::registerProperties(MultiPropertyBase& parent) {
    registerPropertiesAt<void>(parent);
}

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
