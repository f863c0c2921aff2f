#pragma once

#include "zr/text/zr_edit_field.h"

#include <functional>
#include <string>

namespace zra {

// The preset browser's edit field: Enter commits (in a one-line field) and
// Esc cancels through callbacks, and a field may commit when it loses the
// keyboard focus. Without a callback the key goes on to the edit field.
class PmField : public zr::ZREditField {
    ZR_TYPED_OBJECT(PmField, zr::ZREditField)

public:
    // A long text field (a comment) keeps at most this many characters:
    // typing into one unbroken line of them costs about 4 ms a frame
    // (bench_text_field), where 10 MB cost 200 ms.
    static constexpr int kLongTextMaxCharacters = 262144;

    std::function<void()> onCommit;
    std::function<void()> onCancel;
    bool commitOnBlur = false;

    ~PmField() override;
    // The text as typed, line breaks and all.
    std::string text() const;
    std::string_view cssTypeName() const override { return "PmField"; }
    bool onEvent(const zr::WidgetEvent& event) override;
    void onFocusChanged(bool focused, zr::FocusReason reason) override;
    bool onEnter() override;
};

} // namespace zra
