#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// A key like a physical one: down while the pointer or a finger holds it,
// up when released, slid off or when the capture goes; the program may
// hold it down too. Shows the state "active" while down or held and tells
// its owner every press and release with the modifiers.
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
