#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// A drag handle that moves a target widget (its parent unless set) while
// dragged with the primary button, keeping the grab point inside the
// target's parent. When it acts on the platform window, the viewport root
// moves the native window instead and a double click maximises or
// restores it. Bypass leaves every event to others.
class ZRMover : public ZRWidget {
    ZR_TYPED_OBJECT(ZRMover, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRMover"; }
    bool isMovingEnabled() const { return movingEnabled; }
    void setMovingEnabled(bool on) { movingEnabled = on; }
    bool actsOnPlatformWindow() const { return platformWindow; }
    void setActsOnPlatformWindow(bool on) { platformWindow = on; }
    void setTarget(ZRWidget* widget) { target = widget; }
    ZRWidget* getTarget() const { return target.get() != nullptr ? target.get() : getParent(); }
    void setBypass(bool on) { bypass = on; }
    bool getBypass() const { return bypass; }

    bool onEvent(const WidgetEvent& event) override;

private:
    WidgetSafePtrT<ZRWidget> target;
    bool movingEnabled = true;
    bool platformWindow = false;
    bool bypass = false;
};

} // namespace zr
