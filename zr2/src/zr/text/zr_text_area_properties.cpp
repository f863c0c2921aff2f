/*
 * Registers the text area's properties on top of those of the plain widget, and applies a node's
 * text area keywords before the base class inflates.
 */
#include "zr/text/text_area_property_table.h"
#include "zr/widget/inflate_info.h"

namespace zr {

WidgetTypeProperties& ZRTextArea::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        // Starts from a copy, so the entries added below stay out of ZRWidget's own table.
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Text;
        addTextAreaProperties<ZRTextArea>(built, "ZRTextArea",
                                          {"Allow text selection.", "Overflow Ellipsis",
                                           "Show ellipsis when a line doesn't fit horizontally.",
                                           "Use a text select area from the widget hierarchy."});
        return built;
    }();
    return properties;
}

void ZRTextArea::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) inflateTextAreaKeywords(*this, node, inflateLogger(info));
    ZRWidget::onInflate(info);
}

} // namespace zr
