#pragma once

#include "zr/widget/zr_widget.h"

namespace zra {

// A transparent layer over the whole window root that holds a strip menu and
// its sub-menus, so the chain opens as one picture. Input goes to its menus;
// it deletes itself once its last menu is gone.
class MenuLayer : public zr::ZRWidget {
    ZR_TYPED_OBJECT(MenuLayer, zr::ZRWidget)

public:
    MenuLayer();

    zr::WidgetTypeProperties& getTypeProperties() const override { return zr::ZRWidget::staticTypeProperties(); }
    void onChildRemoved(zr::ZRWidget* child, zr::InvokeInfo info) override;

    bool animating() const;
    // Until then (seconds of the system clock) its own opening runs.
    double animationEnd = 0;
};

} // namespace zra
