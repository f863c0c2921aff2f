#pragma once

#include "zr/containers/zr_base_window.h"
#include "zr/controls/zr_button.h"
#include "zr/input/mouse_cursor.h"

#include <span>
#include <string_view>

namespace zr {

class ZRBoxLayout;

// A button that shows its cursor while the pointer is over it.
class ZRCursorTestWidget : public ZRButton {
    ZR_TYPED_OBJECT(ZRCursorTestWidget, ZRButton)

public:
    explicit ZRCursorTestWidget(MouseCursor cursor = {}) : cursor(cursor) {}

    MouseCursor getCursor() const { return cursor; }
    MouseCursor onGetMouseCursor() override { return cursor; }

private:
    MouseCursor cursor;
};

// The "Mouse Cursors" tab: a button for every standard cursor, and one for
// each cursor file loaded through "Load Custom ..." or dropped on the page.
class PageCursors : public ZRWindowPanel {
    ZR_TYPED_OBJECT(PageCursors, ZRWindowPanel)

public:
    PageCursors();

    // The keyword of a standard cursor, empty outside the range.
    static std::string_view cursorName(int kind);

    bool onEvent(const WidgetEvent& event) override;
    void openDialog(ZRID id);
    void loadCursors(std::span<const qk::ImmutableString> paths);

    ZRBoxLayout* getOuterLayout() const { return outerLayout; }

private:
    bool onDragEvent(const WidgetEvent& event);

    ZRBoxLayout* outerLayout = nullptr;
};

} // namespace zr
