#include "zr/widget/base_activating_widget.h"

#include "zr/input/input_state.h"

namespace zr {

ZRBaseActivatingWidget* ZRBaseActivatingWidget::getActiveWindow() {
    const InputState* input = InputState::current();
    return input ? static_cast<ZRBaseActivatingWidget*>(input->activeWindow.get()) : nullptr;
}

void ZRBaseActivatingWidget::activate(ActivationFlags flags, FocusReason reason) {
    (void)flags;
    InputState* input = InputState::current();
    if (input == nullptr || isActiveWindow() || !canActivate() || isDying()) return;
    WidgetSafePtr self(this);
    if (ZRBaseActivatingWidget* old = getActiveWindow()) old->deactivate(0);
    if (!self) return;
    // Active before the focus moves, so that focusing inside does not ask
    // for the activation again.
    input->activeWindow = this;
    setState(WidgetState::Active, true);
    ZRWidget* remembered = lastFocus.get();
    if (remembered != nullptr && (remembered == this || isAncestorOf(remembered)) &&
        setFocusedWidget(remembered, reason))
        return;
    if (!self) return;
    ZRWidget* focused = getFocusedWidget();
    if (focused == this || isAncestorOf(focused)) return;
    if (!setFocusRecursive(reason) && self) setFocusedWidget(this, reason);
}

void ZRBaseActivatingWidget::deactivate(DeactivationFlags flags) {
    (void)flags;
    if (InputState* input = InputState::current(); input && input->activeWindow.get() == this)
        input->activeWindow = nullptr;
    setState(WidgetState::Active, false);
}

} // namespace zr
