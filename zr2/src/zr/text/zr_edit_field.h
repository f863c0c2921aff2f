#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// A single-line edit field; its text is its value.
class ZREditField : public ZRWidget {
    ZR_TYPED_OBJECT(ZREditField, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZREditField"; }
    void setText(const qk::ImmutableString& value) override { text = value; }
    qk::ImmutableString getText() const override { return text; }
    ZRValue::Type getSyncType() const override { return ZRValue::String; }
    // Selects the whole text whenever the field takes focus.
    void setFocusSelectAll(bool on) { focusSelectAll = on; }
    bool getFocusSelectAll() const { return focusSelectAll; }

private:
    qk::ImmutableString text;
    bool focusSelectAll = false;
};

} // namespace zr
