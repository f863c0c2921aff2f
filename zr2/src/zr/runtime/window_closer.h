#pragma once

#include "zr/runtime/message_handler.h"
#include "zr/widget/widget_listener.h"

#include <vector>

namespace zr {

class Context;
class ZRBaseWindow;
class ZRWidget;
struct Viewport;

// Closes a viewport that no window widget owns: its windows close one per
// frame, topmost first, and the viewport goes once the last has closed. A
// window may veto at any time before that (cancelClose), which abandons the
// whole close. One close runs at a time per context; a new one replaces it.
class WindowCloser : public MessageHandler {
public:
    explicit WindowCloser(Context& context);

    void invokeClose(Viewport* viewport);
    // Abandons the close in progress when the window takes part in it, or
    // any close in progress for null.
    void cancelClose(ZRBaseWindow* window);
    void onViewportDeleted(Viewport* viewport);
    Viewport* getClosingViewport() const { return viewport; }

    void onMessageReceived(Message* message) override;

private:
    void closeNext();
    void abandon();

    Context& context;
    Viewport* viewport = nullptr;
    // The windows still to close, the next one last.
    std::vector<WidgetSafePtrT<ZRWidget>> pending;
    // Windows already asked to close; a veto from one of them still counts.
    std::vector<WidgetSafePtrT<ZRWidget>> closed;
};

} // namespace zr
