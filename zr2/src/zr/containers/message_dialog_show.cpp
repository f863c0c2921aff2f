/*
 * Opens a message over an owner widget, as the platform's alert when the request and the platform
 * allow it, otherwise as a new in-app dialog. The overloads without an owner use the main
 * viewport's root and end in the same show, which picks the route.
 */
#include "zr/containers/message_dialog.h"

#include "zr/containers/zr_message_dialog.h"
#include "zr/runtime/context_services.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"

namespace zr {

namespace {

constexpr uint32_t kFeatureMessageBox = 1u << 11;

// The alert's buttons as the runtime's request names them: bit n for
// answer n + 1.
uint32_t buttonBits(MessageBoxKind kind) {
    // Answer 1 becomes bit 0 and answer 2 bit 1, so OK and Cancel give 3. Answers must start at 1,
    // since 0 would shift by a negative count.
    auto bit = [](MessageBoxButton b) { return 1u << (int(b) - 1); };
    switch (kind) {
    case MessageBoxKind::Ok: return bit(MessageBoxButton::Ok);
    case MessageBoxKind::OkCancel: return bit(MessageBoxButton::Ok) | bit(MessageBoxButton::Cancel);
    case MessageBoxKind::YesNo: return bit(MessageBoxButton::Yes) | bit(MessageBoxButton::No);
    case MessageBoxKind::YesNoCancel:
        return bit(MessageBoxButton::Yes) | bit(MessageBoxButton::No) | bit(MessageBoxButton::Cancel);
    case MessageBoxKind::SaveNoSaveCancel:
        return bit(MessageBoxButton::Save) | bit(MessageBoxButton::NoSave) | bit(MessageBoxButton::Cancel);
    }
    return bit(MessageBoxButton::Ok);
}

ZRWidget* mainRoot() {
    ViewportMgr* mgr = ViewportMgr::current();
    Viewport* main = mgr != nullptr ? mgr->getMainViewport() : nullptr;
    return main != nullptr ? main->root : nullptr;
}

} // namespace

MessageDialog::MessageDialog(MessageDialogKind k, ZRID iconClass) : icon(iconClass) {
    // kind belongs to the base struct, so the initializer list can't set it.
    kind = k;
}

void MessageDialog::show() {
    show(mainRoot(), ZRID(0));
}

void MessageDialog::show(ZRID dialogId) {
    show(mainRoot(), dialogId);
}

void MessageDialog::show(ZRWidget* owner, ZRID dialogId) {
    if (owner == nullptr) return;
    const bool alerts = (ZRSystem::getIO().platformFeatures & kFeatureMessageBox) != 0;
    if (!messageShowsInApp(*this, alerts)) {
        if (std::optional<MessageBoxForm> form = messageBoxFormFor(*this)) {
            showNative(owner, *form);
            return;
        }
    }
    owner->getParentRoot()->makeWidgetDefaultsCurrent();
    auto* dialog = new ZRMessageDialog(owner, dialogId);
    // A dialog that fails to show is deleted here; after success this function no longer touches
    // it.
    if (!dialog->show(title, message, this)) delete dialog;
}

void MessageDialog::showNative(ZRWidget* owner, const MessageBoxForm& form) {
    MessageBox box;
    box.params.title = title;
    box.params.text = message;
    box.params.buttons = buttonBits(form.kind);
    // The callback is copied into the lambda, so the answer doesn't depend on this request still
    // existing. With no in-app dialog, it gets null as its second argument.
    box.show(owner, [answer = callback](MessageBoxButton pressed) {
        const ZRID id = messageButtonIdFor(pressed);
        if (id != 0 && answer) answer(id, nullptr);
    });
}

} // namespace zr
