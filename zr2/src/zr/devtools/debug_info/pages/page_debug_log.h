#pragma once

#include "zr/containers/zr_base_window.h"

namespace zr {

class ZRLogWidget;

// The "Log" tab of the debug window: the context's memory log in a log
// widget, with Clear (hides what is shown so far) and a Wrap latch.
class PageDebugLog : public ZRWindowPanel {
    ZR_TYPED_OBJECT(PageDebugLog, ZRWindowPanel)

public:
    PageDebugLog();

    ZRLogWidget* getLogWidget() const { return logWidget; }
    bool onEvent(const WidgetEvent& event) override;

private:
    ZRLogWidget* logWidget = nullptr;
};

} // namespace zr
