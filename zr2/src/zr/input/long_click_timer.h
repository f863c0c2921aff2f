#pragma once

#include "zr/runtime/message_handler.h"
#include "zr/widget/widget_listener.h"

namespace zr {

class Context;
class ZRWidget;

// Turns a held press into a long click or context menu once the context's
// long-click delay has passed. One per context.
class LongClickTimer : public MessageHandler {
public:
    explicit LongClickTimer(Context& context);
    ~LongClickTimer() override;

    void start(ZRWidget* widget, bool touch);
    void stop();
    void onMessageReceived(Message* message) override;

    ZRWidget* getWidget() const { return widget.get(); }

private:
    Context& context;
    WidgetSafePtrT<ZRWidget> widget;
    bool touch = false;
};

} // namespace zr
