#pragma once

#include "zr/runtime/message_handler.h"
#include "zr/widget/widget_listener.h"

namespace zr {

class Context;
class ZRBaseWindow;
class ZRWidget;
struct Viewport;

// Closes the windows of a viewport one at a time, top-most first, waiting
// for a window that answers later and stopping at one that refuses; then
// the viewport goes. Closing the main viewport closes the secondary ones
// first, the most recently listed first, and then quits.
class WindowCloser : public MessageHandler, private WidgetListener {
public:
    explicit WindowCloser(Context& context);
    ~WindowCloser() override;
    WindowCloser(const WindowCloser&) = delete;
    WindowCloser& operator=(const WindowCloser&) = delete;

    void invokeClose(Viewport* viewport);
    // Stops closing. A refusal from a window in another viewport than the
    // one being emptied is ignored unless the whole application closes.
    void cancelClose(ZRBaseWindow* window);
    void onViewportDeleted(Viewport* viewport);

    Viewport* getClosingViewport() const { return closingViewport; }
    ZRBaseWindow* getPendingWindow() const { return pendingWindow; }
    bool isClosingAll() const { return closingAll; }

    Viewport* getNextViewportToClose();
    // The window to close next under w: the first found depth first from
    // the top-most child, else w itself when it closes on its own.
    static ZRBaseWindow* findLastWindow(ZRWidget* w);
    void continueClose(Viewport* viewport);

    void onMessageReceived(Message* message) override;

private:
    bool onWidgetDying(ZRWidget* widget) override;
    void onWidgetDelete(ZRWidget* widget) override;
    void listenTo(ZRBaseWindow* window);
    void resumeLater();
    // The next viewport to empty after one is done: a marked one, or while
    // the application closes, the last secondary or the main one.
    Viewport* nextToContinue();

    Context& context;
    ZRBaseWindow* pendingWindow = nullptr;
    Viewport* closingViewport = nullptr;
    bool closingAll = false;
};

} // namespace zr
