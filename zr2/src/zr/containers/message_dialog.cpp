/*
 * Maps a message request to its in-app buttons or to a platform alert form, and converts between
 * button ids and alert answers. Whether a form exists also decides where a request shows, so
 * messageShowsInApp asks messageBoxFormFor instead of keeping its own rule.
 */
#include "zr/containers/message_dialog.h"

#include <array>

namespace zr {

namespace {

using namespace message_button;

// The alert answers 1 to 6 and the ids they stand for, in answer order.
constexpr std::array<ZRID, 6> kAnswerIds = {kOk, kCancel, kYes, kNo, kSave, kNoSave};

MessageDialogButton button(ZRID id, const char* text) { return {id, qk::ImmutableString(text)}; }

} // namespace

std::vector<MessageDialogButton> messageDialogButtons(const MessageDialogChoice& request) {
    switch (request.kind) {
    case MessageDialogKind::Ok:
        return {button(kOk, "OK")};
    case MessageDialogKind::OkCancel:
        return {button(kOk, "OK"), button(kCancel, "Cancel")};
    case MessageDialogKind::YesNo:
        return {button(kYes, "Yes"), button(kNo, "No")};
    case MessageDialogKind::SaveNoSaveCancel:
        return {button(kSave, "Save"), button(kNoSave, "Don't Save"), button(kCancel, "Cancel")};
    case MessageDialogKind::Custom:
        return request.buttons;
    }
    return {};
}

std::optional<MessageBoxForm> messageBoxFormFor(const MessageDialogChoice& request) {
    if (!request.preferNative || request.hasInput) return std::nullopt;
    MessageBoxForm form;
    // The kinds are mapped by name because the two enums number them differently: SaveNoSaveCancel
    // is 3 in the request but 4 for the alert, where 3 is YesNoCancel. Custom lands in default and
    // gets no form.
    switch (request.kind) {
    case MessageDialogKind::Ok: form.kind = MessageBoxKind::Ok; break;
    case MessageDialogKind::OkCancel: form.kind = MessageBoxKind::OkCancel; break;
    case MessageDialogKind::YesNo: form.kind = MessageBoxKind::YesNo; break;
    case MessageDialogKind::SaveNoSaveCancel: form.kind = MessageBoxKind::SaveNoSaveCancel; break;
    default: return std::nullopt;
    }
    form.icon = request.nativeIcon;
    form.defaultButton = messageBoxButtonFor(request.defaultButton);
    return form;
}

bool messageShowsInApp(const MessageDialogChoice& request, bool platformHasAlerts) {
    return !platformHasAlerts || !messageBoxFormFor(request).has_value();
}

ZRID messageButtonIdFor(MessageBoxButton answer) {
    // Answers count from 1, the array from 0: answer 1 gives kOk, 6 gives kNoSave, while 0 or 7
    // gives id 0.
    const int i = int(answer);
    return i >= 1 && i <= int(kAnswerIds.size()) ? kAnswerIds[size_t(i - 1)] : 0;
}

// An id outside the table, such as a custom button's, gives None.
MessageBoxButton messageBoxButtonFor(ZRID id) {
    for (size_t i = 0; i < kAnswerIds.size(); ++i)
        if (id != 0 && kAnswerIds[i] == id) return MessageBoxButton(i + 1);
    return MessageBoxButton::None;
}

} // namespace zr
