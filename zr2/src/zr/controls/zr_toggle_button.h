#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// A bare on/off widget painted by CSS; its value is the "active" state. A
// click switches it (a group member only on).
class ZRToggleButton : public ZRWidget {
    ZR_TYPED_OBJECT(ZRToggleButton, ZRWidget)

public:
    ZRToggleButton();
    ~ZRToggleButton() override = default;

    std::string_view cssTypeName() const override { return "ZRToggleButton"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Bool; }
    bool onEvent(const WidgetEvent& event) override;
    void setValue(int v) override;
    int getValue() const override { return hasState(WidgetState::Active) ? 1 : 0; }
    PreferredSize onCalculatePreferredSize(SizeConstraints constraints) override;

    void setClickOnOnly(bool on) { clickOnOnly = on ? 1 : 0; }
    bool getClickOnOnly() const { return clickOnOnly != 0; }

    // Turns the others off once widget went on. A named group reaches every
    // radio, on-only toggle and toggle-mode button below the group root;
    // without a name only radios and on-only toggles beside widget, and only
    // when its parent is a group root.
    static void updateGroupWidgets(ZRWidget* widget);

private:
    uint8_t clickOnOnly = 0;
};

// The toggle that check boxes and radio buttons draw as their mark.
class ZRCheckmark : public ZRToggleButton {
    ZR_TYPED_OBJECT(ZRCheckmark, ZRToggleButton)

public:
    ZRCheckmark() = default;
    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRCheckmark"; }
    void onInflate(const InflateInfo& info) override;
};

} // namespace zr
