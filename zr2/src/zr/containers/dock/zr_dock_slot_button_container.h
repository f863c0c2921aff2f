#pragma once

#include "zr/containers/dock/zr_dock_container.h"
#include "zr/list/zr_list_box.h"
#include "zr/runtime/message_handler.h"

namespace zr {

class ZRDockWindow;

// The cross of five slot buttons put over a window or an empty layout while
// another window is dragged across it. It sizes itself to its buttons.
class ZRDockSlotButtonContainer : public ZRListBox, public MessageHandler {
    ZR_TYPED_OBJECT(ZRDockSlotButtonContainer, ZRListBox)

public:
    using SlotButton = ZRDockContainer::ZRDockSlotButton;

    ZRDockSlotButtonContainer(ZRDockWindow* window, ZRWidget* target);
    ~ZRDockSlotButtonContainer() override;

    void setButtonVisibility(DockSlotFlags shown);
    void setButtonVisibility(DockSlot slot, bool visible);
    void applySlotSpacing();
    // A frame comes after delay seconds, so a pending switch of target
    // happens while the pointer rests.
    void checkPostNewDragMessage(double delay);
    void onMessageReceived(Message* message) override;
    void offsetContainer(qk::Vec2T<int> delta);
    void onDie() override;
    void onUIScaleChanged(float scale) override;

    ZRWidget* getTarget() const { return target.get(); }
    SlotButton& button(DockSlot slot);

private:
    WidgetSafePtr draggedWindow;
    WidgetSafePtr target;
    // Left, top, right, bottom, centre.
    SlotButton buttons[5];
};

} // namespace zr
