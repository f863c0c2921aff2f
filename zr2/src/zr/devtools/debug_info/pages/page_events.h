#pragma once

#include "qk/container/signal.h"
#include "zr/containers/zr_base_window.h"
#include "zr/devtools/debug_info/pages/page_log_feed.h"

#include <cstdint>
#include <string_view>

namespace zr {

// The "Events" tab: while shown, a numbered line for every event the
// application's widgets dispatch, leaving out mouse presses, releases and
// moves and everything inside the developer tools.
class PageEventViewer : public ZRWindowPanel {
    ZR_TYPED_OBJECT(PageEventViewer, ZRWindowPanel)

public:
    PageEventViewer();
    ~PageEventViewer() override;

    static std::string_view getEventTypeStr(EventType type);

    // Whether events of the widget are logged.
    bool allowLog(const ZRWidget* widget) const;
    bool isListening() const { return eventSlot.isConnected(); }
    ZRLogWidget* getLogWidget() const { return feed.getView(); }
    LogSinkMemory& getSink() { return feed.getSink(); }

    bool onEvent(const WidgetEvent& event) override;
    void onVisibilityChanged() override;

private:
    void onWidgetInvokeEvent(ZRWidget* widget, const WidgetEvent& event, bool& handled);

    qk::Slot<ZRWidget*, const WidgetEvent&, bool&> eventSlot;
    PageLogFeed feed;
    bool paused = false;
    uint32_t counter = 0;
};

} // namespace zr
