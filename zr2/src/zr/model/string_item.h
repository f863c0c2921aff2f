#pragma once

#include "qk/container/list_backend.h"
#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"
#include "zr/model/item_flag_bits.h"
#include "zr/model/item_source_array_list.h"
#include "zr/object/zr_value.h"

#include <cstdint>

namespace zr {

// The data of one row of a list of texts.
struct StringItemData : ItemFlagBits {
    // A text of exactly "-" makes the item a separator; any other text
    // makes it an ordinary row again.
    void setStringFromResource(const qk::ImmutableString& text) {
        string = text;
        setFlag(Separator, string == "-");
    }
    qk::ImmutableString getString() const { return string; }

    qk::ImmutableString string;
    // A second text for owners that need one; the source never reads it.
    qk::ImmutableString auxText;
    ZRValue tag;
    ZRID id = 0;
    ZRID image = 0;
    ItemSource* subSource = nullptr; // not owned
};

// A string item with its own sub-items, which it owns.
class StringItem : public StringItemData {
public:
    StringItem() = default;
    StringItem(const qk::ImmutableString& text, ZRID itemId, uint32_t itemFlags = 0) {
        string = text;
        id = itemId;
        flags = itemFlags;
    }
    // Copies the row's data, not its children or place: a copy is a fresh
    // row, which is what whole-row property writes need.
    StringItem(const StringItem& other) : StringItemData(other) {}
    StringItem& operator=(const StringItem& other) {
        if (this != &other) StringItemData::operator=(other);
        return *this;
    }
    virtual ~StringItem() = default;

    qk::ListAutoDeleteOf<StringItem> children;
    StringItem* parent = nullptr;
};

// The plain list of texts behind the "items" of combo boxes, list boxes and
// tree views. One column; rows report their item flags.
class StringItemSource : public ItemSourceArrayListT<StringItem> {
    ZR_TYPED_OBJECT(StringItemSource, ItemSourceArrayListT<StringItem>)

public:
    StringItemSource() = default;
    ~StringItemSource() override;

    uint32_t getFlags(const ItemIndex& index) override;
    // Refuses ChildrenUnknown: only a source may say its children are not
    // known yet.
    bool setItemFlag(const ItemIndex& index, uint32_t flags, bool on) override;

    // Appends a top-level item; invalid (item not taken) when refused.
    ItemIndex addStringItem(StringItem* item, bool silent = false) { return addItem(getRootIndex(), item, silent); }
};

} // namespace zr
