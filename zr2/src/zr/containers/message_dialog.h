#pragma once

#include "qk/container/function.h"
#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"
#include "zr/runtime/message_box_button.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zr {

class ZRMessageDialog;
class ZRWidget;

// Which buttons a message offers; Custom takes the request's own list.
enum class MessageDialogKind : int32_t { Ok = 0, OkCancel = 1, YesNo = 2, SaveNoSaveCancel = 3, Custom = 4 };

// The platform alert's button sets and icons.
enum class MessageBoxKind : int32_t { Ok = 0, OkCancel = 1, YesNo = 2, YesNoCancel = 3, SaveNoSaveCancel = 4 };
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

// A message to the user with a few buttons: shown as the in-app dialog, or
// as the platform's alert when asked for and the platform has one (Linux
// has none, so there it is always the in-app dialog). The callback hears
// the id of the pressed button; the in-app dialog's own death answers 0.
struct MessageDialog : MessageDialogChoice {
    using Callback = qk::Function<void(ZRID, ZRMessageDialog*)>;

    explicit MessageDialog(MessageDialogKind kind = MessageDialogKind::Ok, ZRID icon = 0);

    qk::ImmutableString title;
    qk::ImmutableString message;
    ZRID icon = 0; // a CSS class on the dialog's icon; 0 hides it
    Callback callback;
    qk::ImmutableString inputText;
    qk::ImmutableString inputPlaceholder;
    bool backdrop = false;
    bool styledText = false;
    bool keyNavigation = true;

    // Over the main viewport's root.
    void show();
    void show(ZRID dialogId);
    void show(ZRWidget* owner) { show(owner, ZRID(0)); }
    void show(ZRWidget* owner, Callback cb) { show(owner, ZRID(0), std::move(cb)); }
    void show(ZRWidget* owner, ZRID dialogId, Callback cb) {
        callback = std::move(cb);
        show(owner, dialogId);
    }
    // Nothing without an owner; dialogId names the in-app dialog.
    void show(ZRWidget* owner, ZRID dialogId);

private:
    void showNative(ZRWidget* owner, const MessageBoxForm& form);
};

} // namespace zr
