#pragma once

#include "qk/string/immutable_string.h"
#include "zr/containers/dock/zr_dock_window.h"
#include "zr/containers/zr_window.h"

#include <cstdint>
#include <string>

namespace zr {

// The viewport flags a test window can be made with, by bit: 0x1 to 0x80.
struct ViewportFlagName {
    uint32_t bits;
    const char* name;
};
inline constexpr ViewportFlagName kViewportFlagNames[] = {
    {0x1, "No Decoration"}, {0x2, "No Activate"},  {0x4, "No Inputs"},    {0x8, "No Taskbar Icon"},
    {0x10, "Top-Most"},     {0x20, "Popup Window"}, {0x40, "Transparency"}, {0x80, "Modal"},
};
// The names of the flags set in flags, each followed by a line feed.
std::string viewportFlagsText(uint32_t flags);

// A window for a platform window of its own: its title, opacity and
// background can be changed from inside it, and it lists the flags it was
// made with.
class ZRViewportTestWindow : public ZRDockWindow {
    ZR_TYPED_OBJECT(ZRViewportTestWindow, ZRDockWindow)

public:
    ZRViewportTestWindow(const qk::ImmutableString& title, uint32_t flags);

    uint32_t getViewportFlags() const { return flags; }
    bool onEvent(const WidgetEvent& event) override;

private:
    uint32_t flags;
};

// A cyan circle that fills its widget, less a small margin.
class ZRCircleTestWidget : public ZRWidget {
    ZR_TYPED_OBJECT(ZRCircleTestWidget, ZRWidget)

public:
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
};

// An undecorated window that shows only the circle, for a transparent,
// always-on-top platform window.
class ZRCircleTestWindow : public ZRWindow {
    ZR_TYPED_OBJECT(ZRCircleTestWindow, ZRWindow)

public:
    ZRCircleTestWindow();
    ~ZRCircleTestWindow() override;

private:
    ZRCircleTestWidget circle;
};

} // namespace zr
