#pragma once

#include "qk/string/immutable_string.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/model/menu_item.h"
#include "zra/widgets/strip_menu_style.h"

namespace kvui {

// A strip button that shows a word and opens a strip menu of its choices,
// above itself, with the current one checked and selected. Subclasses say
// what the choices are; a pick reaches menuPick.
class StripMenuWord : public zr::ZRMenuButton {
    ZR_TYPED_OBJECT(StripMenuWord, zr::ZRMenuButton)

public:
    StripMenuWord();
    ~StripMenuWord() override;

    zr::WidgetTypeProperties& getTypeProperties() const override { return zr::ZRWidget::staticTypeProperties(); }
    bool onEvent(const zr::WidgetEvent& event) override;

    virtual int menuCount() const = 0;
    virtual qk::ImmutableString menuText(int i) const = 0;
    virtual int menuCurrent() const = 0; // -1: none
    virtual void menuPick(int i) = 0;

    // The open strip menu of this word, null when none.
    zr::ZRMenuWindow* openWordMenu() const { return findMenuWindow(); }
    zr::MenuItemSource& wordItems() { return items; }

    const StripMenuStyle* style = &kStripMenu;
    int32_t firstItemId = 0;
    // Where its menus may go: the zoom panel's popup region.
    zr::WidgetSafePtrT<zr::ZRWidget> menuArea;

private:
    void showWordMenu();

    zr::MenuItemSource items;
};

} // namespace kvui
