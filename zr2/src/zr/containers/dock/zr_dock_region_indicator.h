#pragma once

#include "zr/containers/dock/dock_slot.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// The translucent preview of the place a dragged window would take when
// released over the hovered slot button. Styled as a slot button.
class ZRDockRegionIndicator : public ZRWidget {
    ZR_TYPED_OBJECT(ZRDockRegionIndicator, ZRWidget)

public:
    // Joins parent above `above` when that is one of its children, else first.
    ZRDockRegionIndicator(ZRWidget* parent, DockSlot slot, ZRWidget* target, bool containerRegion, ZRWidget* above);

    std::string_view cssTypeName() const override { return "ZRDockSlotButton"; }
    void updateRect();
    bool startAnimationsAdded() override;
    bool startAnimationsDying() override;

    // The region of target (in root pixels) a slot covers: a quarter along
    // the edge for a container's edge buttons, a half for a window's cross.
    static qk::RectT<int> regionRect(const qk::RectT<int>& target, DockSlot slot, bool containerRegion);

    DockSlot getSlot() const { return slot; }
    ZRWidget* getTarget() const { return target.get(); }

private:
    WidgetSafePtr target;
    DockSlot slot;
    bool containerRegion;
};

} // namespace zr
