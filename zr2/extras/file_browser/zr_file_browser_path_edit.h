#pragma once

#include "zr/text/zr_edit_field.h"

namespace zr {

// The text field beside a file browser: it shows the group's path (without
// the trailing "/") and tells the group the folder the user types.
class ZRFileBrowserPathEdit : public ZREditField {
    ZR_TYPED_OBJECT(ZRFileBrowserPathEdit, ZREditField)

public:
    ZRValue::Type getSyncType() const override { return ZRValue::String; }
    using ZREditField::setText;
    void setText(const qk::ImmutableString& text) override;
    void onChange() override;
};

} // namespace zr
