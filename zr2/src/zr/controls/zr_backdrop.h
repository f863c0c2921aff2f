#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// A shade over a whole root behind a dialog; it takes the presses that
// would reach what lies under it. Its look comes from style sheets.
class ZRBackdrop : public ZRWidget {
    ZR_TYPED_OBJECT(ZRBackdrop, ZRWidget)

public:
    ZRBackdrop() { setGravity(Gravity::All); }
    std::string_view cssTypeName() const override { return "ZRBackdrop"; }
    bool onEvent(const WidgetEvent& e) override {
        return e.type == EventType::MouseDown || e.type == EventType::MouseUp || e.type == EventType::Click ||
               e.type == EventType::Wheel;
    }
};

} // namespace zr
