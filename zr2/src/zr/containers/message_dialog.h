#pragma once

#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zr {

// Which buttons a message offers; Custom takes the request's own list.
enum class MessageDialogKind : int32_t { Ok = 0, OkCancel = 1, YesNo = 2, SaveNoSaveCancel = 3, Custom = 4 };

// The platform alert's button sets, buttons and icons.
enum class MessageBoxKind : int32_t { Ok = 0, OkCancel = 1, YesNo = 2, YesNoCancel = 3, SaveNoSaveCancel = 4 };
enum class MessageBoxButton : uint8_t { None = 0, Ok = 1, Cancel = 2, Yes = 3, No = 4, Save = 5, NoSave = 6 };
enum class MessageBoxIcon : int32_t { Info = 0, Warning = 2, Error = 3 };

namespace message_button {
constexpr ZRID kOk = makeZRID("MessageDialog.ok");
constexpr ZRID kCancel = makeZRID("MessageDialog.cancel");
constexpr ZRID kYes = makeZRID("MessageDialog.yes");
constexpr ZRID kNo = makeZRID("MessageDialog.no");
constexpr ZRID kSave = makeZRID("MessageDialog.save");
constexpr ZRID kNoSave = makeZRID("MessageDialog.nosave");
} // namespace message_button

struct MessageDialogButton {
    ZRID id = 0;
    qk::ImmutableString text;
    bool operator==(const MessageDialogButton&) const = default;
};

// The parts of a message request that decide its buttons and its form.
struct MessageDialogChoice {
    MessageDialogKind kind = MessageDialogKind::Ok;
    std::vector<MessageDialogButton> buttons; // for Custom
    ZRID defaultButton = 0;                   // 0: the first button
    bool hasInput = false;
    bool preferNative = false;
    MessageBoxIcon nativeIcon = MessageBoxIcon::Info;
};

// The buttons of a request in order, with their default texts.
std::vector<MessageDialogButton> messageDialogButtons(const MessageDialogChoice& request);

// The platform alert a request can be shown as: none for custom buttons or
// an input field, or when the request does not ask for it.
struct MessageBoxForm {
    MessageBoxKind kind = MessageBoxKind::Ok;
    MessageBoxIcon icon = MessageBoxIcon::Info;
    MessageBoxButton defaultButton = MessageBoxButton::None;
};
std::optional<MessageBoxForm> messageBoxFormFor(const MessageDialogChoice& request);

// Whether the in-app dialog shows the request. Without native alerts (as
// on Linux) it always does, so no request goes unanswered.
bool messageShowsInApp(const MessageDialogChoice& request, bool platformHasAlerts);

// The button id of an alert's answer; 0 for no answer.
ZRID messageButtonIdFor(MessageBoxButton answer);
MessageBoxButton messageBoxButtonFor(ZRID id);

} // namespace zr
