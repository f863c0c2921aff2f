#pragma once

#include "zr/text/zr_edit_field.h"

namespace zr {

class ZRLookPicker;

// The one-line field a look's name is typed into: Enter saves, the close
// shortcut or leaving the field cancels. Its edits stay inside the picker.
class ZRLookNameField : public ZREditField {
    ZR_TYPED_OBJECT(ZRLookNameField, ZREditField)

public:
    ZRLookNameField();

    std::string_view cssTypeName() const override { return "ZRLookNameField"; }
    bool onEvent(const WidgetEvent& event) override;
    void onFocusChanged(bool focused, FocusReason reason) override;
    void onChange() override;

    ZRLookPicker* picker = nullptr;
};

} // namespace zr
