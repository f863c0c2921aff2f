/*
 * Describes the shared members of string and menu items to the property system under resource
 * names such as "text" and "check-kind". Each registerProperties call runs one template, which
 * builds the sub-properties for its item type and attaches them to the given parent. Values then
 * pass through the ItemAccess wrappers or, for id and image, straight to the member.
 */
#include "zr/model/item_properties.h"

#include "zr/resource/property/property_detail.h"

namespace zr {

namespace {

// The flag accessors live in the shared flag base; the wrappers give the
// bindings the item itself as their owner.
template <class Item> struct ItemAccess {
    static void setText(Item& item, const qk::ImmutableString& text) { item.setStringFromResource(text); }
    static qk::ImmutableString getText(const Item& item) { return item.getString(); }
    // The item stores the opposite bit, so switching this on clears NotSelectable: flags 0x05
    // become 0x04.
    static void setSelectable(Item& item, bool on) { item.setIsSelectable(on); }
    static bool getSelectable(const Item& item) { return item.isSelectable(); }
    static void setChecked(Item& item, bool on) { item.setIsChecked(on); }
    static bool getChecked(const Item& item) { return item.isChecked(); }
    // One value drives two bits: Radio sets Checkable and Radio (0x18), None clears both, and
    // Checked is untouched.
    static void setCheckKind(Item& item, ItemCheckKind kind) { item.setCheckKind(kind); }
    static ItemCheckKind getCheckKind(const Item& item) { return item.getCheckKind(); }
    static void setDisabled(Item& item, bool on) { item.setIsDisabled(on); }
    static bool getDisabled(const Item& item) { return item.isDisabled(); }
};

// Both item kinds share these members, so one registration serves both;
// each kind keeps its own static sub-properties.
template <class Item> void registerItemMembers(MultiPropertyBase& parent, const char* owner) {
    using A = ItemAccess<Item>;
    // Static because the parent is handed the objects themselves, which must outlive this call. A
    // second call for the same item type reuses them, with the owner name of the first.
    static auto text = makeSubProperty<Item>("text", &A::setText, &A::getText, owner);
    static auto id = makeSubProperty<Item>("id", &Item::id, owner);
    static auto image = makeSubProperty<Item>("image", &Item::image, owner);
    static auto selectable = makeSubProperty<Item>("selectable", &A::setSelectable, &A::getSelectable, owner);
    static auto checked = makeSubProperty<Item>("checked", &A::setChecked, &A::getChecked, owner);
    static auto checkKind = makeSubProperty<Item>("check-kind", &A::setCheckKind, &A::getCheckKind, owner);
    static auto disabled = makeSubProperty<Item>("disabled", &A::setDisabled, &A::getDisabled, owner);
    // The casts give the list one element type, since the sub-properties differ in theirs.
    for (PropertyBase* member : {static_cast<PropertyBase*>(&text), static_cast<PropertyBase*>(&id),
                                 static_cast<PropertyBase*>(&image), static_cast<PropertyBase*>(&selectable),
                                 static_cast<PropertyBase*>(&checked), static_cast<PropertyBase*>(&checkKind),
                                 static_cast<PropertyBase*>(&disabled)})
        attachSubProperty(parent, *member);
}

} // namespace

void RegisterTypeT<StringItem>::registerProperties(MultiPropertyBase& parent) {
    registerItemMembers<StringItem>(parent, "StringItem");
}

void RegisterTypeT<MenuItem>::registerProperties(MultiPropertyBase& parent) {
    registerItemMembers<MenuItem>(parent, "MenuItem");
}

} // namespace zr
