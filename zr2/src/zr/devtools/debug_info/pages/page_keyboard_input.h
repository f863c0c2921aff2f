#pragma once

#include "qk/container/signal.h"
#include "zr/containers/zr_base_window.h"
#include "zr/input/input_types.h"
#include "zr/devtools/debug_info/pages/page_log_feed.h"

#include <string_view>

namespace zr {

class ZRButton;
class ZRLogWidget;

// The "Keyboard" tab: a line for every key and character event any widget
// dispatches, and four latches that mirror the held modifiers. It listens
// for its whole life, shown or not.
class PageKeyInput : public ZRWindowPanel {
    ZR_TYPED_OBJECT(PageKeyInput, ZRWindowPanel)

public:
    PageKeyInput();
    ~PageKeyInput() override;

    // The key's name padded to 13 characters; "UNDEFINED" for unknown keys.
    static std::string_view keyToStr(Key key);

    ZRLogWidget* getLogWidget() const { return feed.getView(); }
    LogSinkMemory& getSink() { return feed.getSink(); }
    bool onEvent(const WidgetEvent& event) override;

private:
    void onWidgetInvokeEvent(ZRWidget* widget, const WidgetEvent& event, bool& handled);
    // One whole line at Info.
    void logLine(const char* format, ...) __attribute__((format(printf, 2, 3)));

    qk::Slot<ZRWidget*, const WidgetEvent&, bool&> eventSlot;
    PageLogFeed feed;
    ZRButton* altToggle = nullptr;
    ZRButton* shiftToggle = nullptr;
    ZRButton* ctrlToggle = nullptr;
    ZRButton* metaToggle = nullptr;
};

} // namespace zr
