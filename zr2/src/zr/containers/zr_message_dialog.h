#pragma once

#include "qk/container/signal.h"
#include "zr/containers/message_dialog.h"
#include "zr/containers/zr_window.h"

#include <cstdint>

namespace zr {

class ZRBoxLayout;
class ZRButton;
class ZRIcon;

// The in-app form of a message: title, message, optional icon and input
// line over a row of buttons, centred over its owner's root. Enter presses
// the default button; the owner dying closes it; its callback runs at most
// once, with the pressed button or with 0 when the dialog goes first.
class ZRMessageDialog : public ZRWindow {
    ZR_TYPED_OBJECT(ZRMessageDialog, ZRWindow)

public:
    static constexpr ZRID kTitleFieldId = makeZRID("editfield_title_text");
    static constexpr ZRID kMessageFieldId = makeZRID("editfield_message_text");
    static constexpr ZRID kInputFieldId = makeZRID("editfield_text_input");
    static constexpr ZRID kButtonLayoutId = makeZRID("button_layout");
    static constexpr ZRID kIconId = makeZRID("icon");

    ZRMessageDialog(ZRWidget* owner, ZRID id);
    ~ZRMessageDialog() override;

    std::string_view cssTypeName() const override { return "ZRMessageDialog"; }
    ZRWidget* getEventDestination() const override { return owner.get(); }

    // Fills and places the dialog; false when its owner is gone. A null
    // request counts as a default one.
    bool show(const qk::ImmutableString& title, const qk::ImmutableString& message, MessageDialog* request);
    void addButton(ZRID id, const qk::ImmutableString& text);
    bool setDefaultButton(ZRID id);
    ZRID getDefaultButton() const { return defaultButtonId; }
    void copyContentToClipboard();
    void invokeCallback(ZRID id);
    // The input line's text, empty without one.
    qk::ImmutableString getText() const override;
    ZRWidget* getOwnerWidget() const { return owner.get(); }
    ZRWidget* getBackdrop() const { return backdropWidget.get(); }
    ZRWidget* getButtonLayout() const;

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onDie() override;
    bool startAnimationsAdded() override;
    bool startAnimationsDying() override;

    virtual void onWidgetDying(ZRWidget* w, bool& veto);
    virtual void onWidgetDelete(ZRWidget* w);

private:
    void buildLayout();
    static ZRWidget* makeInputLine();
    void place(ZRWidget* root);
    bool handleButtonClick(const WidgetEvent& event);
    bool titleHoldsCapture() const;
    ZRButton* findButton(ZRID id) const;

    qk::Slot<ZRWidget*, bool&> dyingSlot;
    qk::Slot<ZRWidget*> deletedSlot;
    uint8_t settleFrames = 2;
    WidgetSafePtrT<ZRWidget> backdropWidget;
    WidgetSafePtrT<ZRWidget> owner;
    MessageDialog::Callback callback;
    WidgetSafePtrT<ZRWidget> inputField;
    ZRID defaultButtonId = 0;
    bool keyNavigation = true;
};

} // namespace zr
