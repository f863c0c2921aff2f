#pragma once

#include "zr/controls/compound/zr_editable_combo_box.h"
#include "zr/model/property/property_editor_base.h"
#include "zr/text/zr_edit_field.h"

#include <type_traits>

namespace zr {

namespace property_editor_detail {

// An id is only its hash: any id other than 0 shows this marker.
inline constexpr std::string_view kUnavailableId = "(unavailable)";

inline qk::ImmutableString toText(const qk::ImmutableString& value) { return value; }
inline qk::ImmutableString toText(ZRID id) {
    return id != 0 ? qk::ImmutableString::borrowStatic(kUnavailableId) : qk::ImmutableString();
}
template <class MappedT> MappedT fromText(const qk::ImmutableString& text) {
    if constexpr (std::is_same_v<MappedT, ZRID>) return makeZRID(text.view());
    else return text;
}

// A text field over a String or Id row. The field reports every change of
// its text: the plain forms write each one as an intermediate value and end
// the typing with one final write (Enter, a shortcut, the focus leaving);
// the dropdown forms pass on whether their list is still open.
template <class MappedT, class ControlT, CaretPos kCaret, bool kDropdown>
class TextPropertyEditorT : public PropertyEditorMappedBaseT<MappedT> {
public:
    static constexpr PropertyKind kEditedKind = std::is_same_v<MappedT, ZRID> ? PropertyKind::Id : PropertyKind::String;
    static constexpr bool kEditsFlagItems = false;

    TextPropertyEditorT() {
        PropertyEditorBase::setStandardControlLayout(&control, true);
        control.setFocusSelectAll(false);
        this->addChildRelative(&control, WidgetZRel::Before, nullptr);
    }

    void updateFromProperty() override {
        PropertyEditorBase::BusyScope busy(*this);
        if (std::optional<MappedT> value = this->getPropertyValue(false)) {
            control.setText(toText(*value), kCaret);
            return;
        }
        if (this->showsEffective()) {
            if (std::optional<MappedT> effective = this->getPropertyValue(true))
                control.setPlaceholderText(toText(*effective));
        }
        control.setText(qk::ImmutableString(), CaretPosBegin);
    }

    bool onEvent(const WidgetEvent& event) override {
        if constexpr (!kDropdown) entry.onEditorEvent(event);
        if (event.type != EventType::Changed || event.target != &control) return this->ZRBoxLayout::onEvent(event);
        const qk::ImmutableString typed = control.getText();
        if constexpr (std::is_same_v<MappedT, ZRID>) this->keepTypedName(typed);
        if constexpr (kDropdown) {
            this->setPropertyValue(fromText<MappedT>(typed), PropertyEditorBase::isIntermediate(event));
        } else {
            this->setPropertyValue(fromText<MappedT>(typed), true);
            entry.typed();
        }
        return true;
    }

    ControlT& getControl() { return control; }

protected:
    ControlT control;
    // After the control: it stops listening before the control goes.
    PropertyEditorBase::TextEntry entry{*this, control};
};

// The dropdown forms: suggestions from a list the caller owns.
template <class MappedT, bool kLimitToList>
class DropdownTextPropertyEditorT : public TextPropertyEditorT<MappedT, ZREditableComboBox, CaretPosEnd, true> {
public:
    DropdownTextPropertyEditorT() {
        this->control.setAutoSetText(true);
        this->control.setSendEndChangeEvent(true);
        this->control.setLimitTextToList(kLimitToList);
    }
    void setItemSource(ItemSource* source) override { this->control.setSource(source); }
};

} // namespace property_editor_detail

class PropertyEditorString
    : public property_editor_detail::TextPropertyEditorT<qk::ImmutableString, ZREditField, CaretPosBegin, false> {
    ZR_TYPED_OBJECT(PropertyEditorString, PropertyEditorMappedBaseT<qk::ImmutableString>)

public:
    PropertyEditorString() { control.addCSSClass(makeZRID("property")); }
};

class PropertyEditorId : public property_editor_detail::TextPropertyEditorT<ZRID, ZREditField, CaretPosBegin, false> {
    ZR_TYPED_OBJECT(PropertyEditorId, PropertyEditorMappedBaseT<ZRID>)

public:
    PropertyEditorId() { control.addCSSClass(makeZRID("property")); }
};

class PropertyEditorStringEditDropdown
    : public property_editor_detail::DropdownTextPropertyEditorT<qk::ImmutableString, false> {
    ZR_TYPED_OBJECT(PropertyEditorStringEditDropdown, PropertyEditorMappedBaseT<qk::ImmutableString>)

public:
    PropertyEditorStringEditDropdown() = default;
    explicit PropertyEditorStringEditDropdown(ItemSource* source) { setItemSource(source); }
};

class PropertyEditorIdEditDropdown : public property_editor_detail::DropdownTextPropertyEditorT<ZRID, true> {
    ZR_TYPED_OBJECT(PropertyEditorIdEditDropdown, PropertyEditorMappedBaseT<ZRID>)

public:
    PropertyEditorIdEditDropdown() = default;
    explicit PropertyEditorIdEditDropdown(ItemSource* source) { setItemSource(source); }
};

} // namespace zr
