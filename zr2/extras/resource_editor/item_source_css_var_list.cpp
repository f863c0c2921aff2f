/*
 * Fills a list model once, at construction, with a fixed set of CSS variable names and gives a
 * row's name as its value.
 */
#include "resource_editor/item_source_css_var_list.h"

namespace zr {

ItemSourceCSSVarList::ItemSourceCSSVarList() {
    for (const char* name : {"--app-bg", "--window-bg", "--window-title-bg", "--container-bg", "--overlay-window-bg",
                             "--edit-bg", "--text-editor-bg", "--menu-window-bg", "--accent"})
        addItem(getRootIndex(), new StringItem(qk::ImmutableString(name), makeZRID(name)), true);
    // Sorting follows the last insertion, so the names above may stand in any order.
    sort(SortOrder::Ascending, 0);
}

ZRValue ItemSourceCSSVarList::getValue(const ItemIndex& index, int) {
    const StringItem* item = index.id == ItemIndex::kRootId ? &getRootItem() : itemOf(index);
    return item != nullptr ? ZRValue(qk::ImmutableString(item->string)) : ZRValue();
}

} // namespace zr
