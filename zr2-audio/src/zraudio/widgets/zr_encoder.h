#pragma once

#include "zraudio/widgets/zr_knob.h"

#include <cstdint>

namespace zr {

// An endless rotary encoder: counts detents without limit, turned by drags
// and the wheel (remainders carried over), shows the detent within one turn,
// and is pushed by a press with the push modifiers held.
class ZREncoder : public ZRKnob {
    ZR_TYPED_OBJECT(ZREncoder, ZRKnob)

public:
    using TurnCallback = void (*)(void* user, ZREncoder* encoder, int detents);
    using PushCallback = void (*)(void* user, ZREncoder* encoder, bool pressed);

    ZREncoder();
    ~ZREncoder() override = default;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZREncoder"; }

    void setDetentsPerTurn(int n);
    int detentsPerTurn() const { return perTurn; }
    void setDipsPerDetent(double d);
    double dipsPerDetent() const { return dipsPerStep; }
    void setPushModifiers(ModifierKeys mods) { pushModifiers = mods; }
    ModifierKeys getPushModifiers() const { return pushModifiers; }
    void setTurnCallback(TurnCallback f, void* user) {
        onTurn = f;
        turnUser = user;
    }
    void setPushCallback(PushCallback f, void* user) {
        onPush = f;
        pushUser = user;
    }

    void turn(int detents);
    void setPressed(bool p);
    bool pressed() const { return isPressed; }
    int64_t totalDetents() const { return total; }
    double dragRemainder() const { return dragRest; }
    double wheelRemainder() const { return wheelRest; }
    // Pixels of drag per detent, Super for the finer step.
    double pixelsPerDetent(bool fine) const;

    bool onEvent(const WidgetEvent& event) override;
    void onCaptureChanged(bool captured) override;

private:
    void showTotal();
    void dragTurn(const WidgetEvent& event);

    TurnCallback onTurn = nullptr;
    void* turnUser = nullptr;
    PushCallback onPush = nullptr;
    void* pushUser = nullptr;
    double dipsPerStep = 6.0;
    double dragRest = 0;
    double wheelRest = 0;
    int64_t total = 0;
    int perTurn = 24;
    ModifierKeys pushModifiers = modifier::kAlt;
    bool isPressed = false;
};

} // namespace zr
