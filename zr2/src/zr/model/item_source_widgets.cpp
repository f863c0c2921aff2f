// The cell widgets and inline editors a source offers by default.

#include "zr/controls/zr_check_box.h"
#include "zr/controls/value/zr_color_button.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/controls/zr_separator.h"
#include "zr/model/item_source.h"
#include "zr/model/zr_simple_layout_item_widget.h"
#include "zr/text/zr_edit_field.h"
#include "zr/text/zr_text_area.h"

#include <cstdlib>

namespace zr {

// Any separator passed as reuse is returned untouched. Otherwise a new one is made, and reuse is
// neither changed nor deleted, so the caller still has to deal with it.
ZRWidget* createRowSeparator(ZRWidget* reuse) {
    if (typedCast<ZRSeparator>(reuse) != nullptr) return reuse;
    auto* separator = new ZRSeparator();
    separator->setGravity(Gravity::LeftRight);
    separator->setUseParentAxis(false);
    separator->setAxis(LayoutAxis::Y);
    return separator;
}

// Picks one of three cells: a separator, a layout for items with an image or a sub-source, or a
// plain text area. A reuse widget is taken only when its type fits the cell needed.
ZRWidget* ItemSource::createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer*,
                                       int& columnSpan) {
    if (index.isValid() && (getFlags(index) & ItemFlags::Separator) != 0) {
        // The separator is made for column 0 alone; the other columns of the row get null.
        // columnSpan is written only on this path, otherwise the caller's value stands.
        if (column != 0) return nullptr;
        columnSpan = 0;
        return createRowSeparator(reuse);
    }
    const qk::ImmutableString text = index.isValid() ? getValue(index, column).getAsString() : qk::ImmutableString();
    const bool hasSub = index.isValid() && getSubSource(index) != nullptr;
    const ZRID image = index.isValid() ? getImage(index, column) : 0;
    if (hasSub || image != 0) {
        if (auto* simple = typedCast<ZRSimpleLayoutItemWidget>(reuse)) {
            simple->update(image, text, hasSub);
            return simple;
        }
        return new ZRSimpleLayoutItemWidget(image, text, hasSub);
    }
    auto* area = typedCast<ZRTextArea>(reuse);
    // These settings are made once, on creation; a reused area only gets new text and keeps the
    // settings it has.
    if (area == nullptr) {
        area = new ZRTextArea();
        area->setTextAlign(TextAlign::Left);
        area->setAlignByDirection(true);
        area->setSqueezable(true);
        area->setOverflowEllipsis(true);
        area->setTextSelectable(false);
    }
    area->setText(text);
    return area;
}

// Null means the cell can't be edited. The editor follows the type of the value the cell holds
// now. Types without a case, Uint64 among them, are edited as text, which commitEditorValue turns
// back.
ZRWidget* ItemSource::createEditorWidget(const ItemIndex& index, int column, ItemSourceViewer*) {
    if ((getCapabilities() & Editing) == 0) return nullptr;
    if (index.isValid() && (getFlags(index) & (ItemFlags::Separator | ItemFlags::Disabled)) != 0) return nullptr;
    ColumnParameters params;
    getColumnParams(column, params);
    if ((params.flags & (ColumnParameters::Hidden | ColumnParameters::ReadOnly)) != 0) return nullptr;
    const ZRValue value = getValue(index, column);
    switch (value.getType()) {
    case ZRValue::Double: {
        auto* edit = new ZRNumberEditFloat();
        edit->setDraggable(false);
        edit->setValueDouble(value.getDouble());
        edit->setFocusSelectAll(true);
        return edit;
    }
    case ZRValue::Bool: {
        auto* box = new ZRCheckBox();
        box->setValue(value.getBool() ? 1 : 0);
        return box;
    }
    case ZRValue::Int: {
        auto* edit = new ZRNumberEditInt();
        edit->setDraggable(false);
        edit->setValue(value.getInt());
        edit->setFocusSelectAll(true);
        return edit;
    }
    case ZRValue::Color: {
        auto* button = new ZRColorButton();
        button->setColor(value.getColor());
        return button;
    }
    default: {
        auto* field = new ZREditField();
        field->setText(value.getAsString());
        field->setFocusSelectAll(true);
        return field;
    }
    }
}

namespace {

// Reads a whole text as an unsigned number; false for anything else.
bool parseUint64(std::string_view text, uint64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = uint64_t(c - '0');
        // Tests before multiplying, as v * 10 + digit could wrap. With v at 1844674407370955161 a
        // digit of 5 gives exactly UINT64_MAX and passes, while for 6 the limit drops to
        // 1844674407370955160 and the text is refused.
        if (v > (UINT64_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    out = v;
    return true;
}

} // namespace

// The cell's present type is read first because a Uint64 is edited in a plain text field, and the
// switch below has no case that gives it back as a number. A null editor or unreadable number
// returns false without calling setValue.
bool ItemSource::commitEditorValue(const ItemIndex& index, int column, ZRWidget* editor) {
    if (editor == nullptr) return false;
    const ZRValue::Type kind = getValue(index, column).getType();
    ZRValue value;
    if (auto* button = typedCast<ZRColorButton>(editor)) {
        value.setColor(button->getColor());
    } else if (kind == ZRValue::Uint64) {
        uint64_t number = 0;
        if (!parseUint64(editor->getText().view(), number)) return false;
        value.setUint64(number);
    } else {
        switch (editor->getSyncType()) {
        case ZRValue::Double: value.setDouble(editor->getValueDouble()); break;
        case ZRValue::Bool: value.setBool(editor->getValue() != 0); break;
        case ZRValue::Int: value.setInt(editor->getValue()); break;
        default: value.setString(editor->getText()); break;
        }
    }
    return setValue(index, column, value);
}

} // namespace zr
