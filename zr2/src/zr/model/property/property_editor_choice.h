#pragma once

#include "qk/container/small_vector.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_check_box.h"
#include "zr/controls/zr_switch.h"
#include "zr/model/property/item_source_enum_v.h"
#include "zr/model/property/property_editor_base.h"

#include <span>

namespace zr {

namespace property_editor_detail {

// A check box or switch over a Bool row; every toggle is written at once.
template <class ControlT, bool kWithWidth>
class BoolPropertyEditorT : public PropertyEditorMappedBaseT<bool> {
public:
    static constexpr PropertyKind kEditedKind = PropertyKind::Bool;
    static constexpr bool kEditsFlagItems = false;

    BoolPropertyEditorT() {
        setStandardControlLayout(&control, kWithWidth);
        addChildRelative(&control, WidgetZRel::Before, nullptr);
    }
    void updateFromProperty() override {
        BusyScope busy(*this);
        control.setValue(getPropertyValue(false).value_or(false) ? 1 : 0);
    }
    bool onEvent(const WidgetEvent& event) override {
        if (event.type != EventType::Changed || event.target != &control) return ZRBoxLayout::onEvent(event);
        setPropertyValue(control.getValue() != 0, false);
        return true;
    }
    ControlT& getControl() { return control; }

protected:
    ControlT control;
};

} // namespace property_editor_detail

class PropertyEditorBoolCheckbox : public property_editor_detail::BoolPropertyEditorT<ZRCheckBox, true> {
    ZR_TYPED_OBJECT(PropertyEditorBoolCheckbox, PropertyEditorMappedBaseT<bool>)
};

class PropertyEditorBoolToggleSwitch : public property_editor_detail::BoolPropertyEditorT<ZRSwitch, false> {
    ZR_TYPED_OBJECT(PropertyEditorBoolToggleSwitch, PropertyEditorMappedBaseT<bool>)
};

// One keyword of a flags property: checking sets all the keyword's bits,
// unchecking clears them.
class PropertyEditorFlagItemCheckbox : public PropertyEditorFlagItemBase {
    ZR_TYPED_OBJECT(PropertyEditorFlagItemCheckbox, PropertyEditorFlagItemBase)

public:
    PropertyEditorFlagItemCheckbox();
    void updateFromProperty() override;
    bool onEvent(const WidgetEvent& event) override;
    ZRCheckBox& getControl() { return control; }

private:
    ZRCheckBox control;
};

// An Enum row as a combo box listing its keywords; hidden keywords are
// hidden rows, so list row i is always enumeration index i.
class PropertyEditorEnumDropdown : public PropertyEditorEnumBase {
    ZR_TYPED_OBJECT(PropertyEditorEnumDropdown, PropertyEditorEnumBase)

public:
    PropertyEditorEnumDropdown();
    ~PropertyEditorEnumDropdown() override;
    void onPropertyAssigned() override;
    void updateFromProperty() override;
    bool onEvent(const WidgetEvent& event) override;
    ZRComboBox& getControl() { return combo; }
    ItemSourceEnumV& getEnumSource() { return enumSource; }

private:
    // Before the combo box, which shows it and so must go first.
    ItemSourceEnumV enumSource;
    ZRComboBox combo;
};

// An Enum row as a row of toggle buttons, one per keyword shown in
// editors, with an icon where an icon class is given.
class PropertyEditorEnumSegmented : public PropertyEditorEnumBase {
    ZR_TYPED_OBJECT(PropertyEditorEnumSegmented, PropertyEditorEnumBase)

public:
    PropertyEditorEnumSegmented();
    explicit PropertyEditorEnumSegmented(std::span<const qk::ImmutableString> iconClasses);
    void onPropertyAssigned() override;
    void updateFromProperty() override;
    bool onEvent(const WidgetEvent& event) override;
    void buildSegments();
    std::span<ZRButton* const> getSegments() const { return {segments.begin(), segments.size()}; }

private:
    qk::SmallVector<qk::ImmutableString, 4> iconClasses;
    qk::SmallVector<ZRButton*, 4> segments;
    qk::SmallVector<int, 4> segmentIndexes;
    const void* builtFor = nullptr;
};

} // namespace zr
