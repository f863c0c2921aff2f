/*
 * A widget that serves as a shared area for selecting text: events and the steps before and after
 * its children's processing are passed to its area part. The active flag, set from code or the
 * area-active property, goes into each frame's processing, and switching it off lets go of the
 * text sources.
 */
#include "zr/text/zr_text_select_area.h"

#include "zr/input/mouse_cursor.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/property/property_detail.h"
#include "zr/widget/inflate_info.h"

namespace zr {

ZRTextSelectArea::ZRTextSelectArea() {
    setGravity(Gravity(15));
    setIsFocusable(true);
}

ZRTextSelectArea::~ZRTextSelectArea() {
    // The area part asks for this widget while it lets go of its sources.
    destroying = true;
    endMouseDrag();
    textSelectNone();
    clearTextSelectSources();
    pressedWidget = nullptr;
}

WidgetTypeProperties& ZRTextSelectArea::staticTypeProperties() {
    // Built once, on first use, as a copy of the base widget's properties with area-active added.
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto activeProp = makeProperty("area-active", &ZRTextSelectArea::setSelectAreaActive,
                                              &ZRTextSelectArea::isSelectAreaActive, "ZRTextSelectArea");
        describeLayoutProperty(built, activeProp, "Area Active", "");
        return built;
    }();
    return properties;
}

bool ZRTextSelectArea::onEvent(const WidgetEvent& event) { return onEventTextSelectArea(event); }

void ZRTextSelectArea::onProcess(const ProcessProps&) { areaOnProcess(selectAreaActive); }

void ZRTextSelectArea::onProcessAfterChildren() { areaOnAfterProcess(); }

void ZRTextSelectArea::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node)
        setSelectAreaActive(node->getValueBool("area-active", selectAreaActive, inflateLogger(info)));
    ZRWidget::onInflate(info);
}

MouseCursor ZRTextSelectArea::onGetMouseCursor() {
    if (mouseSelecting) return MouseCursor(int32_t(MouseCursorKind::Text));
    return ZRWidget::onGetMouseCursor();
}

PreferredSize ZRTextSelectArea::onCalculatePreferredContentSize(SizeConstraints constraints) {
    if (getFirstChild() != nullptr) return ZRWidget::onCalculatePreferredContentSize(constraints);
    // Without children there is nothing to measure, so a scaled 100 is given for both directions.
    const int side = dimConv().scaleInt(100);
    return PreferredSize{0, side, 10000, 0, side, 10000, 0};
}

void ZRTextSelectArea::setSelectAreaActive(bool active) {
    if (active == selectAreaActive) return;
    selectAreaActive = active;
    // Only switching off has work to do here; the early return keeps repeated calls from clearing
    // again.
    if (!active) clearTextSelectSources();
}

} // namespace zr
