#pragma once

#include "zr/controls/menu/zr_menu_window.h"
#include "zr/model/menu_item.h"
#include "zr/text/text_context_menu.h"

namespace zr {

// The context menu of a text widget: it owns its rows and reports the
// chosen row's id as the value of the Click it sends its owner.
class TextContextMenuWindow : public ZRMenuWindow {
    ZR_TYPED_OBJECT(TextContextMenuWindow, ZRMenuWindow)

public:
    TextContextMenuWindow(ZRWidget* owner, std::span<const TextContextMenuEntry> entries);
    ~TextContextMenuWindow() override;

    bool onEvent(const WidgetEvent& event) override;

    // Opens one at position in the owner's coordinates (the installed hook).
    static bool open(ZRWidget* owner, qk::Vec2T<int> position, std::span<const TextContextMenuEntry> entries);

private:
    MenuItemSource items;
};

// Makes the text widgets open their context menus as TextContextMenuWindows.
void installTextContextMenus();

} // namespace zr
