#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// An instrument key: pointer or touch presses it, and it comes up on the
// release, when the pointer leaves it or when the capture is lost. Code may
// also hold it. The "active" state is lit for either; the owner hears of
// each user press and release with its modifiers.
class ZRHardwareKey : public ZRWidget {
    ZR_TYPED_OBJECT(ZRHardwareKey, ZRWidget)

public:
    using Callback = void (*)(void* userData, ZRHardwareKey* key, bool pressed, ModifierKeys modifiers);

    ZRHardwareKey();
    ~ZRHardwareKey() override;

    std::string_view cssTypeName() const override { return "ZRHardwareKey"; }
    bool onEvent(const WidgetEvent& event) override;
    void onCaptureChanged(bool captured) override;

    void setPressed(bool pressed, ModifierKeys modifiers);
    bool isPressed() const { return pressed; }
    // Down by the program; no callback.
    void setHeld(bool held);
    bool isHeld() const { return held; }
    void updateState();

    Callback callback = nullptr;
    void* userData = nullptr;

private:
    bool pressed = false;
    bool held = false;
};

} // namespace zr
