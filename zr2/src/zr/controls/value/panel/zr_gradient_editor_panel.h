/*
 * Declares a panel that owns its strip, rows, labels, fields and buttons by value and joins them
 * into one layout in the constructor. Child events arrive at onEvent, which tries handleClick or
 * handleChanged and falls back to the box layout. Owners work on the gradient through getEditor
 * and listen for the panel's Changed events.
 */
#pragma once

#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/value/zr_color_button.h"
#include "zr/controls/value/zr_gradient_editor.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"

namespace zr {

// The gradient editor strip above fields for the selected stop (position,
// opacity and midpoint in percent, colour), the gradient type and buttons
// that insert, copy, delete and reverse stops.
class ZRGradientEditorPanel : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRGradientEditorPanel, ZRBoxLayout)

public:
    // ZRGradientButton finds the panel in its popup by this ID and uses it to recognise the
    // panel's Changed events, so a panel placed in that popup must carry it.
    static constexpr ZRID kPanelId = makeZRID("gradient_editor_panel");

    ZRGradientEditorPanel();
    ~ZRGradientEditorPanel() override;

    ZRID cssTypeId() const override { return makeZRID("ZRGradientEditorPanel"); }
    std::string_view cssTypeName() const override { return "ZRGradientEditorPanel"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }

    // Overwrites the fields from the strip's selected stop, with the panel's events held
    // meanwhile.
    void syncFieldsToStrip();
    void setShowType(bool show);
    void insertStop();
    void copyStop();
    void configRow(ZRBoxLayout& row);

    ZRGradientEditor& getEditor() { return editor; }
    ZRComboBox& getTypeCombo() { return typeCombo; }
    ZRNumberEditFloat& getPositionEdit() { return positionEdit; }
    ZRNumberEditFloat& getOpacityEdit() { return opacityEdit; }
    ZRNumberEditFloat& getMidPointEdit() { return midPointEdit; }
    ZRColorButton& getColorButton() { return colorButton; }
    ZRButton& getInsertButton() { return insertButton; }
    ZRButton& getCopyButton() { return copyButton; }
    ZRButton& getDeleteButton() { return deleteButton; }
    ZRButton& getReverseButton() { return reverseButton; }
    ZRBoxLayout& getTypeRow() { return typeRow; }

    bool onEvent(const WidgetEvent& event) override;

private:
    bool validSelection() const;
    // Both handlers return false for a target they don't handle, so onEvent passes the event to
    // the base class.
    bool handleClick(const WidgetEvent& event);
    bool handleChanged(const WidgetEvent& event);

    ZRGradientEditor editor;
    ZRBoxLayout typeRow{LayoutAxis::X}, fieldsRow{LayoutAxis::X}, colorRow{LayoutAxis::X}, buttonRow{LayoutAxis::X};
    ZRLabel typeLabel, positionLabel, opacityLabel, colorLabel, midPointLabel;
    ZRComboBox typeCombo;
    ZRNumberEditFloat positionEdit, opacityEdit, midPointEdit;
    ZRColorButton colorButton;
    ZRButton insertButton, copyButton, deleteButton, reverseButton;
};

} // namespace zr
