#pragma once

#include "zr/controls/value/zr_number_edit.h"
#include "zr/model/property/property_editor_base.h"

namespace zr {

namespace property_editor_detail {

// A number edit over an Int or Float row, with clamp, drag range, empty
// value and decimals from the row's metadata. Drags and key steps write
// intermediate values and one final value at the end of the gesture;
// typed text is written when the edit commits it.
template <class ValueT, class EditT>
class NumberPropertyEditorT : public PropertyEditorMappedBaseT<ValueT> {
public:
    static constexpr PropertyKind kEditedKind = std::is_same_v<ValueT, int> ? PropertyKind::Int : PropertyKind::Float;
    static constexpr bool kEditsFlagItems = false;

    NumberPropertyEditorT() {
        PropertyEditorBase::setStandardControlLayout(&edit, true);
        edit.addCSSClass(makeZRID("property"));
        edit.setFocusSelectAll(false);
        edit.setDragClamp(false);
        this->addChildRelative(&edit, WidgetZRel::Before, nullptr);
    }

    void onPropertyAssigned() override;
    void updateFromProperty() override;
    bool onEvent(const WidgetEvent& event) override {
        if (event.type != EventType::Changed || event.target != &edit) return this->ZRBoxLayout::onEvent(event);
        this->setPropertyValue(edit.getValueT(), PropertyEditorBase::isIntermediate(event));
        return true;
    }

    EditT& getEdit() { return edit; }

protected:
    EditT edit;
};

extern template class NumberPropertyEditorT<int, ZRNumberEditInt>;
extern template class NumberPropertyEditorT<double, ZRNumberEditFloat>;

} // namespace property_editor_detail

class PropertyEditorFloatingPoint : public property_editor_detail::NumberPropertyEditorT<double, ZRNumberEditFloat> {
    ZR_TYPED_OBJECT(PropertyEditorFloatingPoint, PropertyEditorMappedBaseT<double>)
};

class PropertyEditorInteger : public property_editor_detail::NumberPropertyEditorT<int, ZRNumberEditInt> {
    ZR_TYPED_OBJECT(PropertyEditorInteger, PropertyEditorMappedBaseT<int>)
};

} // namespace zr
