/*
 * Lists the computed style values of one widget as a flat two-column table, property and value.
 * Collecting copies the values out of the widget and drops those the filter rejects, and the cell
 * methods then read only these stored rows. The cells are built with the helpers that the
 * matched-rules tree also uses.
 */
#include "zr/devtools/debug_info/pages/widgetsource/item_source_css_computed.h"

#include "zr/controls/zr_label.h"
#include "zr/devtools/debug_info/pages/widgetsource/item_source_css_rules.h"
#include "zr/styling/css_paint/css_widget_inspection.h"

namespace zr {

ItemSourceCSSComputed::~ItemSourceCSSComputed() {
    invokeBeforeSourceDelete();
}

// The filter is read only here, so text given to setFilter shows after the next call. Entries are
// collected before the reset starts, so only the swap of rows lies between the two notifications.
void ItemSourceCSSComputed::setWidget(ZRWidget* widget) {
    std::vector<css::CSSComputedEntry> entries;
    if (widget != nullptr) css::cssCollectComputed(*widget, entries);
    invokeBeforeSourceReset();
    items.clear();
    items.reserve(entries.size());
    for (const css::CSSComputedEntry& e : entries) {
        if (!cssInspectTextContains(e.name, filter) && !cssInspectTextContains(e.text, filter)) continue;
        items.push_back(CSSComputedRow{qk::ImmutableString(e.name), e.text, e.isColor != 0, e.color});
    }
    itemsChanged();
    invokeAfterSourceReset();
}

void ItemSourceCSSComputed::getColumnParams(int column, ColumnParameters& params) {
    if (column == 0) {
        params.name = qk::ImmutableString("Property");
        params.setExpand(true);
    } else if (column == 1) {
        params.name = qk::ImmutableString("Value");
    }
}

ZRValue ItemSourceCSSComputed::getValue(const ItemIndex& index, int column) {
    const CSSComputedRow* row = itemOf(index);
    if (row == nullptr) return {};
    return ZRValue(qk::ImmutableString(column == 0 ? row->name : row->value));
}

// Only a label can be recycled; a colour value gets a new box each time, whatever reuse holds.
ZRWidget* ItemSourceCSSComputed::createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse,
                                                  ItemSourceViewer*, int&) {
    const CSSComputedRow* row = itemOf(index);
    if (row == nullptr) return nullptr;
    if (column == 0) return cssRulesMakeLabel(reuse, row->name, "css-inspect-prop", false);
    if (row->isColor) return cssMakeColourCell(row->value, row->color, false);
    return cssRulesMakeLabel(reuse, row->value, "css-inspect-value", false);
}

} // namespace zr
