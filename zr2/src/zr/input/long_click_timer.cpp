/*
 * Posts one delayed message per press and, when it arrives, passes the long click to the widget
 * held since start().
 */
#include "zr/input/long_click_timer.h"

#include "zr/input/input_state.h"
#include "zr/widget/zr_widget.h"

namespace zr {

namespace {
const ZRID kLongClickId = makeZRID("LongClickTimer");
}

LongClickTimer::LongClickTimer(Context& context) : MessageHandler(context), context(context) {}

LongClickTimer::~LongClickTimer() {
    widget = nullptr;
}

void LongClickTimer::start(ZRWidget* w, bool isTouch) {
    deleteAllMessages();
    touch = false;
    widget = w;
    touch = isTouch;
    // Null when the context is being destroyed and has no state, hence the fallback delay.
    const InputState* input = InputState::of(&context);
    postNewMessageDelayed(kLongClickId, nullptr, input ? input->options.longClickDelay : 0.8);
}

void LongClickTimer::stop() {
    deleteAllMessages();
    touch = false;
    widget = nullptr;
}

void LongClickTimer::onMessageReceived(Message*) {
    if (ZRWidget* w = widget.get()) w->maybeInvokeLongClickOrContextMenu(touch);
    // Comes after the widget's handler, so a press that the handler starts is dropped too.
    stop();
}

} // namespace zr
