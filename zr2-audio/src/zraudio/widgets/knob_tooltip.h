#pragma once

#include "qk/math/rect.h"
#include "zr/resource/property/enum_info.h"
#include "zr/widget/zr_tooltip.h"

#include <cstdint>

namespace zr {

// Where a control's drag tooltip opens; 3 (left) and 4 (right) are set by
// code only and have no keyword.
enum class TooltipSide : uint8_t { Auto = 0, Above = 1, Below = 2, Left = 3, Right = 4 };

template <> struct EnumInfoDef<TooltipSide> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "auto"}, {0, 1, "above"}, {0, 2, "below"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 1;
};

// The value readout a knob shows while it is dragged, placed against an
// anchor rectangle of its target on one side, kept inside its parent.
class ZRKnobTooltip : public ZRTooltip {
    ZR_TYPED_OBJECT(ZRKnobTooltip, ZRTooltip)

public:
    static constexpr double kDefaultGap = 10;

    explicit ZRKnobTooltip(ZRWidget* target);
    ~ZRKnobTooltip() override = default;

    WidgetTypeProperties& getTypeProperties() const override { return ZRWidget::staticTypeProperties(); }
    // The readout appears and goes at once, without the tooltip's fade.
    bool startAnimationsAdded() override { return false; }
    bool startAnimationsDying() override { return false; }
    bool show(qk::Vec2T<int> point) override;

    // Pure placement of a tw x th box against an anchor (root coordinates)
    // inside a parent of pw x ph (a side below 1 means unbounded).
    static qk::Vec2T<int> place(const qk::RectT<int>& anchor, int tw, int th, int gap, TooltipSide side, int pw,
                                int ph);

    qk::RectT<int> anchorRect;
    double gap = kDefaultGap;
    TooltipSide side = TooltipSide::Auto;
    bool sideSet = false;

protected:
    // Sized to its text, placed against the anchor on its side.
    qk::RectT<int> placedRect() override;
};

} // namespace zr
