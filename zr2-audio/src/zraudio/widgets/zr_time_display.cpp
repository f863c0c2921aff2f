/*
 * Keeps the time as a double and turns it into label text through TimeComponents. Both setTime and
 * setFormat end in showTime, the one place that writes the text.
 */
#include "zraudio/widgets/zr_time_display.h"

#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/widget/inflate_info.h"

namespace zr {

// setTime(0.0) would return early on the initial value, so the first text is made here.
ZRTimeDisplay::ZRTimeDisplay() { showTime(TimeComponents::split(0.0)); }

ZRTimeDisplay::~ZRTimeDisplay() = default;

void ZRTimeDisplay::showTime(const TimeComponents& parts) {
    char text[64];
    parts.format(text, format);
    // The qualified call is needed because this class's own setText does nothing.
    ZRLabel::setText(qk::ImmutableString(std::string_view(text)));
}

void ZRTimeDisplay::setTime(double t) {
    if (t == time) return;
    const TimeComponents now = TimeComponents::split(t);
    const double previous = time;
    time = t;
    // The sign is compared apart from the parts, so crossing zero rebuilds the text. With whole
    // seconds shown, 12.30 to 12.34 updates only the stored time.
    if ((t < 0) == (previous < 0) && now.sameShown(TimeComponents::split(previous), format)) return;
    showTime(now);
}

void ZRTimeDisplay::setFormat(Format value) {
    if (value == format) return;
    format = value;
    showTime(TimeComponents::split(time));
}

void ZRTimeDisplay::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // A missing attribute keeps the current format.
        setFormat(inflateEnum(node, "time-format", format, logger));
    }
    ZRLabel::onInflate(info);
}

WidgetTypeProperties& ZRTimeDisplay::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRLabel::staticTypeProperties());
        static auto formatProp =
            makeProperty("time-format", &ZRTimeDisplay::setFormat, &ZRTimeDisplay::getFormat, "ZRTimeDisplay");
        describeLayoutProperty(built, formatProp, "Time format", "");
        return built;
    }();
    return properties;
}

} // namespace zr
