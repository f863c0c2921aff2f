#pragma once

#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"
#include "zraudio/widgets/widget_color_cache.h"

namespace zr {

// The recorder's scrub bar: a track, the played part and a knob at the
// position (0..1). Pressing or dragging moves the position and reports it
// with a changed event, marked in progress until the button is released.
class ZRRecorderTimeline : public ZRWidget {
    ZR_TYPED_OBJECT(ZRRecorderTimeline, ZRWidget)

public:
    ZRRecorderTimeline();
    std::string_view cssTypeName() const override { return "ZRRecorderTimeline"; }

    // Ignored while the user holds the timeline.
    void setPosition(double fraction);
    double getPosition() const { return position; }
    bool isHeld() const;
    void moveTo(int x, bool inProgress);

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

private:
    float conv(float dip) const;

    double position = 0.0;
    qk::Color track, played, knob;
    WidgetColorCache colorCache;
};

} // namespace zr
