#pragma once

#include "qk/container/link_list.h"
#include "qk/container/signal.h"
#include "zr/input/focus_mover.h"
#include "zr/input/key_state.h"
#include "zr/input/long_click_timer.h"
#include "zr/input/mouse_state.h"
#include "zr/input/touch_state.h"
#include "zr/runtime/context_options.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zr {

class Context;
class TooltipManager;
class ViewportMgr;
class WidgetEvent;
class WidgetScrollerI;
class ZRWidget;

// Everything one context keeps about input: the platform-side pointer, touch,
// touchpad and key states, the widget-side capture and keyboard bookkeeping,
// the signals that observe input, the viewports, the focus mover and the
// tooltips. The focused, hovered and captured widgets themselves stay in the
// context's widget state.
struct InputState {
    // Interaction flag bits kept here.
    static constexpr uint32_t kTouchpadGesture = 0x400, kAllKeysUp = 0x800;

    explicit InputState(Context& context);
    ~InputState();
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;

    Context& context;
    // The context's options.
    ContextOptions& options;
    MouseState mouse;
    TouchpadGestureState touchpad;
    TouchState touches;
    PointerState pointer;
    KeyboardState keyboard;
    LongClickTimer longClick;
    FocusMover focusMover;
    uint32_t flags = 0;
    uint16_t hoverViewport = 0xFFFF;
    bool hadInput = false;
    // Marked (composed) text the input method shows, and the widget it
    // is shown in: the text sink when the composition began.
    std::string markedText;
    WidgetSafePtrT<ZRWidget> markedSink;
    // The framework ended a composition; until the native layer tells that
    // the input method dropped it too (an empty marked text), what the
    // method still sends of it is no new composition.
    bool compositionEnding = false;
    // The active window (a ZRBaseActivatingWidget); cleared when deleted.
    WidgetSafePtrT<ZRWidget> activeWindow;
    // ActivationEntry links of the activating widgets, the most recently
    // activated last.
    qk::LinkList activationHistory;
    // Null: no widget has a scroller.
    WidgetScrollerI* scrollers = nullptr;

    // Sees every event delivered to a widget of the context; a slot may set
    // the flag to claim it.
    qk::Signal<ZRWidget*, const WidgetEvent&, bool&> widgetEvent;
    // A slot may set the flag to refuse a widget the hover.
    qk::Signal<ZRWidget*, bool&> hoverVeto;
    qk::Signal<ZRWidget*, bool, FocusReason> focusChanged;

    ViewportMgr& viewports() { return *viewportMgr; }
    TooltipManager& tooltips() { return *tooltipMgr; }

    // The state of the current context, made on first use; null without one.
    static InputState* current();
    static InputState* of(Context* context);
    // The current context's state when it has one; never makes one.
    static InputState* existing();
    // Drops the state of a context that is going away; run while that
    // context is current, since it deletes the viewports' root widgets.
    static void forget(Context* context);

private:
    void onWidgetDeleted(ZRWidget* widget);

    void onFocusChanged(ZRWidget* widget, bool focused, FocusReason reason);

    qk::Slot<ZRWidget*> deletedSlot;
    qk::Slot<ZRWidget*, bool, FocusReason> textFocusSlot;
    std::unique_ptr<ViewportMgr> viewportMgr;
    std::unique_ptr<TooltipManager> tooltipMgr;
    bool ownsFocusHook = false;
};

} // namespace zr
