#pragma once

#include <cstdint>

#include "qk/string/immutable_string.h"

namespace zr::platform {

// Button sets, left to right: OK; OK Cancel; Yes No; Yes No Cancel; Save,
// Don't Save, Cancel.
enum class MessageBoxKind : int32_t { Ok = 0, OkCancel = 1, YesNo = 2, YesNoCancel = 3, SaveDiscardCancel = 4 };
enum class MessageBoxIcon : int32_t { Information = 1, Warning = 2, Critical = 3 };
// The answer; None when no button was chosen.
enum class MessageBoxButton : int32_t { None = 0, Ok = 1, Cancel = 2, Yes = 3, No = 4, Save = 5, Discard = 6 };

struct MessageBoxParams {
    MessageBoxKind kind = MessageBoxKind::Ok;
    MessageBoxIcon icon = MessageBoxIcon::Information;
    qk::ImmutableString title;
    qk::ImmutableString message;
    qk::ImmutableString detail;
    int32_t reserved = 0;
};

} // namespace zr::platform
