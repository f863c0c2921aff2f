#pragma once

#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/message_handler.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

// The push button and the base of every button-like widget: an inner box
// layout fills it and holds a text label first, so icons and other widgets
// can sit beside or instead of the text. Settings make it a toggle, a group
// member (one on at a time) or a button that clicks again while held.
class ZRButton : public ZRWidget, public MessageHandler {
    ZR_TYPED_OBJECT(ZRButton, ZRWidget)

public:
    // The inner layout; tells its button when children come and go.
    class ButtonLayout : public ZRBoxLayout {
    public:
        explicit ButtonLayout(ZRButton& owner) : ZRBoxLayout(LayoutAxis::X), owner(owner) {}
        void onChildAdded(ZRWidget* child, InvokeInfo info) override;
        void onChildRemove(ZRWidget* child, InvokeInfo info) override;

    private:
        ZRButton& owner;
    };

    // Bits of the flag word.
    enum Flag : uint16_t {
        kAutoRepeat = 1 << 0,
        kToggleMode = 1 << 1,
        kToggleOnMouseDown = 1 << 2,
        kKeepTextFieldVisible = 1 << 3,
        kToggleTextLines = 1 << 4,
        kConsumeMouseMove = 1 << 5,
        kShowOverflowTooltip = 1 << 6,
        kClickOnOnly = 1 << 7,
        kNoGroupSlide = 1 << 8,
    };

    ZRButton();
    ~ZRButton() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRButton"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Bool; }

    bool onEvent(const WidgetEvent& event) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    void onCaptureChanged(bool captured) override;
    void onInflate(const InflateInfo& info) override;
    ZRWidget* getContentRoot() override { return &layout; }
    void setAxis(LayoutAxis axis) override { layout.setAxis(axis); }
    LayoutAxis getAxis() const override { return layout.getAxis(); }
    void setValue(int v) override;
    int getValue() const override;
    void setText(const qk::ImmutableString& text) override;
    qk::ImmutableString getText() const override { return label.getText(); }
    void setTextAlign(TextAlign align) override { label.setTextAlign(align); }
    TextAlign getTextAlign() const override { return label.getTextAlign(); }
    bool getTooltip(TooltipContent* content) const override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onMessageReceived(Message* message) override;

    void setTextDirection(TextDirection direction);
    TextDirection getTextDirection() const { return label.getTextDirection(); }
    void setSqueezable(bool on) { label.setSqueezable(on); }
    bool getSqueezable() const { return label.getSqueezable(); }

    void setAutoRepeat(bool on) { setBit(kAutoRepeat, on); }
    bool getAutoRepeat() const { return hasBit(kAutoRepeat); }
    void setToggleMode(bool on);
    bool getToggleMode() const { return hasBit(kToggleMode); }
    void setToggleOnMouseDown(bool on) { setBit(kToggleOnMouseDown, on); }
    bool getToggleOnMouseDown() const { return hasBit(kToggleOnMouseDown); }
    void setToggleTextLines(bool on);
    bool getToggleTextLines() const { return hasBit(kToggleTextLines); }
    void setConsumeMouseMove(bool on) { setBit(kConsumeMouseMove, on); }
    bool getConsumeMouseMove() const { return hasBit(kConsumeMouseMove); }
    void setClickOnOnly(bool on) { setBit(kClickOnOnly, on); }
    bool getClickOnOnly() const { return hasBit(kClickOnOnly); }
    void setShowOverflowTooltip(bool on) { setBit(kShowOverflowTooltip, on); }
    bool getShowOverflowTooltip() const { return hasBit(kShowOverflowTooltip); }

    // A toggle keeps its value between clicks: toggle mode or a group id.
    bool isToggle() const { return hasBit(kToggleMode) || getGroupID() != 0; }
    bool getDoesTextFit() const;
    bool groupHasOtherToggleButtons() const;
    void updateTextFieldVisibility() { applyTextFieldVisibility(nullptr); }

    ZRLabel& getLabel() { return label; }
    const ZRLabel& getLabel() const { return label; }
    ButtonLayout& getLayout() { return layout; }

    // Owners set the bits without accessors (keepTextFieldVisible,
    // noGroupSlide) here.
    uint16_t buttonFlags = 0;

private:
    bool hasBit(Flag bit) const { return (buttonFlags & bit) != 0; }
    void setBit(Flag bit, bool on) { buttonFlags = on ? uint16_t(buttonFlags | bit) : uint16_t(buttonFlags & ~bit); }
    // The rule ignores `leaving`, a child on its way out.
    void applyTextFieldVisibility(const ZRWidget* leaving);
    void applyTextLines();
    bool isTrigger(const WidgetEvent& event) const;
    bool isKeyTrigger(const WidgetEvent& event) const;
    bool slideToGroupSibling(const WidgetEvent& event, bool& handled);

    ButtonLayout layout;
    ZRLabel label;
};

} // namespace zr
