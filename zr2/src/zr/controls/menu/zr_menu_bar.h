#pragma once

#include "zr/layout/zr_box_layout.h"

namespace zr {

class ZRMenuButton;

// A row of menu buttons: Left and Right move the focus between them, Alt
// gives the focus up.
class ZRMenuBar : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRMenuBar, ZRBoxLayout)

public:
    ZRMenuBar();

    std::string_view cssTypeName() const override { return "ZRMenuBar"; }

    ZRMenuButton* getFirstMenuButton() const;
    // Null when button is not a child of the bar or, without wrap, at the end.
    ZRMenuButton* getNextMenuButton(const ZRMenuButton* button, bool wrap) const;
    ZRMenuButton* getPrevMenuButton(const ZRMenuButton* button, bool wrap) const;

    bool onEvent(const WidgetEvent& event) override;
    void onInflate(const InflateInfo& info) override;
};

} // namespace zr
