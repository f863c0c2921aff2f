/*
 * Reads and writes the flag bits of one row; an index with id 0 or without an item reads as 0 and
 * refuses writes.
 */
#include "zr/model/string_item.h"

namespace zr {

StringItemSource::~StringItemSource() { clearItems(); }

uint32_t StringItemSource::getFlags(const ItemIndex& index) {
    const StringItem* item = index.id != 0 ? itemOf(index) : nullptr;
    return item != nullptr ? item->flags : 0;
}

bool StringItemSource::setItemFlag(const ItemIndex& index, uint32_t flags, bool on) {
    StringItem* item = index.id != 0 ? itemOf(index) : nullptr;
    if (item == nullptr || (flags & ItemFlags::ChildrenUnknown) != 0) return false;
    item->setFlag(flags, on);
    // Announced last, so getFlags already returns the new bits.
    invokeAfterItemDataChanged(index);
    return true;
}

} // namespace zr
