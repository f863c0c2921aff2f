#include "zr/input/input_state.h"

#include "zr/runtime/context.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/tooltip_manager.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <unordered_map>

namespace zr {

namespace {

std::unordered_map<Context*, std::unique_ptr<InputState>>& states() {
    static std::unordered_map<Context*, std::unique_ptr<InputState>> table;
    return table;
}

} // namespace

InputState::InputState(Context& context) : context(context), options(context.options), longClick(context) {
    // A deleted widget lets go of the touches it captured.
    deletedSlot.setCallback(this, &InputState::onWidgetDeleted);
    // The input method learns of a new text field before its first key.
    textFocusSlot.setCallback(this, &InputState::onFocusChanged);
    textFocusSlot.connect(focusChanged);
    if (WidgetContextState* widgets = WidgetContextState::of(&context)) {
        deletedSlot.connect(widgets->widgetDeleted);
        // Removing the focused child moves the focus on to the next widget,
        // unless someone else already decides that.
        if (!widgets->moveFocusSequential) {
            widgets->moveFocusSequential = [this](ZRWidget* from, FocusReason reason) {
                focusMover.moveFocusSequential(from, true, reason);
            };
            ownsFocusHook = true;
        }
    }
    viewportMgr = std::make_unique<ViewportMgr>(context);
    viewportMgr->initialize();
    tooltipMgr = std::make_unique<TooltipManager>(context);
    tooltipMgr->initialize(widgetEvent);
}

InputState::~InputState() {
    // Tooltips and root widgets go while the rest of the state still answers.
    tooltipMgr.reset();
    viewportMgr.reset();
    if (WidgetContextState* widgets = WidgetContextState::of(&context); widgets && ownsFocusHook)
        widgets->moveFocusSequential = decltype(widgets->moveFocusSequential){};
}

void InputState::onWidgetDeleted(ZRWidget* widget) {
    touches.freeTouchesForWidget(widget);
    if (touches.lastDownWidget == widget) touches.lastDownWidget = nullptr;
}

void InputState::onFocusChanged(ZRWidget*, bool, FocusReason) {
    ZRSystem::getIO().followTextFocus(&context);
}

InputState* InputState::of(Context* context) {
    if (context == nullptr) return nullptr;
    auto& slot = states()[context];
    if (!slot) {
        // One made for a context on its way out would outlive it.
        if (context->destroying) {
            states().erase(context);
            return nullptr;
        }
        slot = std::make_unique<InputState>(*context);
    }
    return slot.get();
}

InputState* InputState::current() {
    return of(ZRSystem::getCurrentContext());
}

InputState* InputState::existing() {
    auto it = states().find(ZRSystem::getCurrentContext());
    return it != states().end() ? it->second.get() : nullptr;
}

void InputState::forget(Context* context) {
    auto it = states().find(context);
    if (it == states().end()) return;
    // Moved out first: teardown may ask for the state again.
    std::unique_ptr<InputState> state = std::move(it->second);
    states().erase(context);
    state.reset();
    states().erase(context);
}

} // namespace zr
