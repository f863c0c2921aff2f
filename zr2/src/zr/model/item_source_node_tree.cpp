/*
 * Fills the five columns of a resource node tree and builds their cell widgets, while navigation
 * comes from the linked-list base. getValue turns a node's name, value and parse position into
 * text, and createItemWidget puts that text in a label. A value that evaluates as a colour gets a
 * row with a swatch in front of the label instead. Both kinds of cell reuse the widget handed in
 * when it has the right shape.
 */
#include "zr/model/item_source_node_tree.h"

#include "zr/controls/value/zr_color_swatch.h"
#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/resource/parser/color_expr.h"
#include "zr/runtime/zr_system.h"

#include <cstdio>

namespace zr {

namespace {

ZRValue text(std::string_view s) { return ZRValue(qk::ImmutableString(s)); }

// Two ints need at most 27 bytes here, terminator included, so the buffer cannot truncate. Offset
// 12 and length 5 give "{12, 5}".
ZRValue pair(int offset, int length) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "{%d, %d}", offset, length);
    return text(buffer);
}

// The value column: a string value, or the first element of an array when
// that is a string.
ZRValue valueText(const ZRNode& node) {
    const ZRValue& value = node.getValue();
    if (value.getType() == ZRValue::String) return text(value.stringValue().view());
    if (const ZRValueArray* array = value.getType() == ZRValue::Array ? value.getArray() : nullptr) {
        const ZRValue* first = array->count() > 0 ? array->getValue(0) : nullptr;
        if (first != nullptr && first->getType() == ZRValue::String) return text(first->stringValue().view());
    }
    // Other value types, and arrays that are empty or start with something else, show as an empty
    // cell.
    return text("");
}

} // namespace

ZRLabel* reuseTreeLabel(ZRWidget* reuse, const ZRValue& value) {
    auto* label = typedCast<ZRLabel>(reuse);
    if (label == nullptr) {
        label = new ZRLabel();
        label->setSqueezable(true);
        label->setTextAlign(TextAlign::Left);
    }
    // A value that is not a string clears the text, so a reused label does not keep that of its
    // former row.
    label->setText(value.getType() == ZRValue::String ? value.stringValue() : qk::ImmutableString());
    return label;
}

ZRValue ItemSourceNodeTree::getValue(const ItemIndex& index, int column) {
    const ZRNode* node = index.isValid() ? nodeOf(index) : nullptr;
    if (node == nullptr) return {};
    const ParserPosition& at = node->getPosition();
    // The case numbers must stay in step with kNames in getColumnParams and with the column count
    // of 5.
    switch (column) {
    case 0: return text(node->getName());
    case 1: return valueText(*node);
    case 2: return text(std::to_string(at.line));
    case 3: return pair(at.nameOffset, at.nameLength);
    case 4: return pair(at.valueOffset, at.valueLength);
    default: return {};
    }
}

void ItemSourceNodeTree::getColumnParams(int column, ColumnParameters& params) {
    static const char* const kNames[] = {"Name", "Value", "ln", "t", "v"};
    // Columns outside 0 to 4 leave params untouched and keep the array access in range.
    if (column < 0 || column > 4) return;
    params.name = qk::ImmutableString(kNames[column]);
    params.setExpand(column == 0);
}

ZRWidget* ItemSourceNodeTree::createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse,
                                               ItemSourceViewer*, int&) {
    if (index.source == nullptr || index.row < 0) return nullptr;
    // Only the value column looks up its node; for the others it stays null, which skips the
    // colour evaluation and leads to the plain label.
    ZRNode* node = column == 1 ? nodeOf(index) : nullptr;
    qk::Color color;
    // Ordinary text failing to evaluate is an expected outcome here, so the null logger is passed.
    if (node == nullptr || !ColorExpr::eval(color, node, ZRSystem::getNullLogger(), 0)) {
        return reuseTreeLabel(reuse, getValue(index, column));
    }
    // A reused cell may be a plain label from a row without a colour. The casts then give null and
    // a new row is built.
    auto* row = typedCast<ZRBoxLayout>(reuse);
    ZRColorSwatch* swatch = row != nullptr ? typedCast<ZRColorSwatch>(row->getFirstChild()) : nullptr;
    ZRLabel* label = row != nullptr ? typedCast<ZRLabel>(row->getLastChild()) : nullptr;
    if (swatch == nullptr || label == nullptr) {
        row = new ZRBoxLayout(LayoutAxis::X);
        row->setMainAxisAlign(MainAxisAlign::Start);
        row->setCrossAxisSize(CrossAxisSize::Available);
        swatch = new ZRColorSwatch();
        LayoutParams params;
        params.minWidth = params.prefWidth = 40;
        params.prefHeight = 10;
        swatch->setLayoutParams(params);
        row->addChildRelative(swatch, WidgetZRel::Before, nullptr); // appends
        label = reuseTreeLabel(nullptr, {});
        // The swatch must be added first and the label last, because reuse finds them again as
        // first and last child.
        row->addChildRelative(label, WidgetZRel::Before, nullptr);
    }
    swatch->setColor(color);
    // The label passed in is not null, so it is updated in place and the returned pointer can be
    // ignored.
    reuseTreeLabel(label, getValue(index, 1));
    return row;
}

} // namespace zr
