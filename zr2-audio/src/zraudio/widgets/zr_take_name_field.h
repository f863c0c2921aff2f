#pragma once

#include "qk/string/immutable_string.h"
#include "zr/text/zr_edit_field_custom.h"

namespace zr {

// The editable name of the current take. Typing changes only the text; the
// name is handed on (a changed event) when Enter is pressed or the focus
// leaves, and only when it differs from the name last shown. Escape puts the
// shown name back.
class ZRTakeNameField : public ZREditFieldCustom {
    ZR_TYPED_OBJECT(ZRTakeNameField, ZREditFieldCustom)

public:
    ZRTakeNameField();

    void setCommittedName(qk::ImmutableString const& name) { committed = name; }
    qk::ImmutableString const& committedName() const { return committed; }

    bool onEvent(const WidgetEvent& event) override;
    void onFocusChanged(bool focused, FocusReason reason) override;
    void onChange() override;

private:
    void commit();
    void dropFocus();

    qk::ImmutableString committed;
    bool typing = false;
};

} // namespace zr
