#pragma once

#include "qk/container/list_backend.h"
#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"
#include "zr/resource/property/enum_info.h"

#include <cstdint>

namespace zr {

enum class ItemCheckKind : uint8_t { None = 0, Checkmark = 1, Radio = 2 };

template <> struct EnumInfoDef<ItemCheckKind> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "none"}, {0, 1, "checkmark"}, {0, 2, "radio"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

// One row of a list of texts: a text with an id, an image, state flags and
// its own sub-items, which it owns.
class StringItem {
public:
    enum Flags : uint32_t {
        NotSelectable = 0x01,
        Separator = 0x02,
        Checked = 0x04,
        Checkable = 0x08,
        Radio = 0x10,
        Disabled = 0x20,
        Hidden = 0x40,
        NoValueChange = 0x80,
    };

    StringItem(const qk::ImmutableString& text, ZRID id, uint32_t flags = 0) : text(text), id(id), flags(flags) {}
    StringItem(const StringItem&) = delete;
    StringItem& operator=(const StringItem&) = delete;
    virtual ~StringItem() = default;

    bool getFlag(uint32_t flag) const { return (flags & flag) != 0; }
    void setFlag(uint32_t flag, bool on) { flags = on ? flags | flag : flags & ~flag; }
    // A radio mark is a check mark of the radio shape: both bits are set.
    ItemCheckKind getCheckKind() const {
        if (!getFlag(Checkable)) return ItemCheckKind::None;
        return getFlag(Radio) ? ItemCheckKind::Radio : ItemCheckKind::Checkmark;
    }
    void setCheckKind(ItemCheckKind kind) {
        setFlag(Checkable, kind == ItemCheckKind::Checkmark || kind == ItemCheckKind::Radio);
        setFlag(Radio, kind == ItemCheckKind::Radio);
    }
    // Takes ownership; false (the item not taken) when the list cannot grow.
    bool addSubItem(StringItem* item) {
        if (!subItems.add(item)) return false;
        item->parent = this;
        return true;
    }

    qk::ImmutableString text;
    ZRID id = 0;
    ZRID imageId = 0;
    uint32_t flags = 0;
    qk::ListAutoDeleteOf<StringItem> subItems;
    StringItem* parent = nullptr;
};

// A menu row: a string item that may also carry a shortcut text and the
// resource text of a widget shown in its place.
class MenuItem : public StringItem {
public:
    MenuItem(const qk::ImmutableString& text, ZRID id, uint32_t flags = 0) : StringItem(text, id, flags) {}

    // The text as a resource writes it.
    void setStringFromResource(const qk::ImmutableString& resourceText) { text = resourceText; }

    qk::ImmutableString widgetResource;
    qk::ImmutableString shortcut;
};

// The top-level items of a list; it owns them.
class StringItemSource {
public:
    // The new item's index, or -1 when it was refused (and not taken).
    int addItem(StringItem* item) {
        if (!items.add(item)) return -1;
        return items.getCount() - 1;
    }
    int getCount() const { return items.getCount(); }
    StringItem* getItem(int index) const { return items.get(index); }

private:
    qk::ListAutoDeleteOf<StringItem> items;
};

class MenuItemSource : public StringItemSource {};

} // namespace zr
