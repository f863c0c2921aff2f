#pragma once

#include "zr/model/item_source_array_list.h"
#include "zr/model/string_item.h"

namespace zr {

// The theme colour variables a "skin" value may name, sorted by name; each
// row's id is the hash of its name.
class ItemSourceCSSVarList : public ItemSourceArrayListT<StringItem> {
    ZR_TYPED_OBJECT(ItemSourceCSSVarList, ItemSourceArrayListT<StringItem>)

public:
    ItemSourceCSSVarList();

    ZRValue getValue(const ItemIndex& index, int column) override;
};

} // namespace zr
