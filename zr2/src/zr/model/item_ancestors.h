#pragma once

#include "zr/model/item_source.h"
#include "zr/model/temp_std_allocator.h"

#include <algorithm>

namespace zr {

// The ancestors of one item, read from its source on the first question
// only: testing many items against it answers as ItemSource::isAncestor
// would without climbing the source for each of them.
class ItemAncestors {
public:
    explicit ItemAncestors(const ItemIndex& item) : item(item) {}

    // Whether a is an ancestor of the item.
    bool has(const ItemIndex& a) {
        if (!a.isValid() || !item.isValid() || a.source != item.source) return false;
        if (!read) {
            for (ItemIndex p = item.source->getIndexParent(item); p.isValid(); p = p.source->getIndexParent(p))
                chain.push_back(p);
            read = true;
        }
        return std::find(chain.begin(), chain.end(), a) != chain.end();
    }

private:
    ItemIndex item;
    TempVector<ItemIndex> chain;
    bool read = false;
};

} // namespace zr
