/*
 * Sets up a number edit from the row's metadata when a property is assigned, and later shows the
 * property's value in it. The value shown is the property's own if there is one, then the
 * effective one as a placeholder where that is enabled, then the metadata's empty value, and last
 * an empty field over 0.
 */
#include "zr/model/property/property_editor_number.h"

#include "zr/model/property/property_tree_item_source.h"

namespace zr::property_editor_detail {

template <class ValueT, class EditT> void NumberPropertyEditorT<ValueT, EditT>::onPropertyAssigned() {
    PropertyEditorBase::BusyScope busy(*this);
    // All four settings start at defaults and are applied even without a property, so a reused
    // editor drops the limits of its previous row.
    typename EditT::Clamp clamp;
    std::optional<qk::RangeT<ValueT>> dragRange;
    std::optional<ValueT> empty;
    int digits = -1;
    if (this->rowContext.property != nullptr && this->itemSource != nullptr) {
        const PropertyMetadata metadata = this->itemSource->getMetadataForNode(this->getTreeNode());
        clamp.min = metadata.template getClampMin<ValueT>(this->rowContext);
        clamp.max = metadata.template getClampMax<ValueT>(this->rowContext);
        if (auto range = metadata.template getSliderRange<ValueT>(this->rowContext))
            dragRange = qk::RangeT<ValueT>(range->first, range->second);
        empty = metadata.template getEmptyValue<ValueT>();
        // The -1 remains when the metadata gives no digit count, which keeps that case distinct
        // from a count of 0.
        if (metadata.hasNumDecimalDigits) digits = metadata.numDecimalDigits;
    }
    edit.setClamp(clamp);
    edit.setDragRange(dragRange);
    edit.setEmptyValue(empty);
    edit.setDigits(digits);
}

template <class ValueT, class EditT> void NumberPropertyEditorT<ValueT, EditT>::updateFromProperty() {
    PropertyEditorBase::BusyScope busy(*this);
    if (std::optional<ValueT> value = this->getPropertyValue(false)) {
        edit.setValueT(*value);
        return;
    }
    if (this->showsEffective()) {
        if (std::optional<ValueT> effective = this->getPropertyValue(true)) {
            char text[EditT::kMaxTextBytes + 1] = {};
            edit.valueToString(qk::CharBufTarget{sizeof text, nullptr, text}, *effective);
            edit.internalSetValueT(*effective, false, false);
            // The text is cleared after the number is set, so the edit holds the effective number
            // while its field looks empty and the placeholder shows it.
            edit.setText(qk::ImmutableString());
            edit.setPlaceholderText(qk::ImmutableString(text));
            return;
        }
    }
    if (std::optional<ValueT> empty = edit.getEmptyValue()) edit.setValueT(*empty);
    else {
        // The number is reset first, so an earlier row's value does not linger behind the empty
        // field.
        edit.setValueT(ValueT(0));
        edit.internalSetValueAsEmpty(false);
    }
}

// The member bodies above are visible only here, so another value and edit pairing needs its own
// line or it will not link.
template class NumberPropertyEditorT<int, ZRNumberEditInt>;
template class NumberPropertyEditorT<double, ZRNumberEditFloat>;

} // namespace zr::property_editor_detail
