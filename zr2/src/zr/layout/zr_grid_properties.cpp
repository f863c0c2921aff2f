#include "zr/layout/zr_grid.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/widget_type_properties.h"

namespace zr {
namespace {

template <class P> void describe(WidgetTypeProperties& props, P& property, const char* displayName,
                                 const char* description, bool lent = false) {
    property.displayName = qk::ImmutableString(displayName);
    property.description = qk::ImmutableString(description);
    property.isChild = lent;
    props.add(property);
}

void addGridProperties(WidgetTypeProperties& props) {
    static auto flow = makeProperty("grid-auto-flow", &ZRGrid::setAutoFlow, &ZRGrid::getAutoFlow, "ZRGrid");
    describe(props, flow, "Auto Flow", "Direction and density of auto-placement algorithm.");
    static auto justifyItems =
        makeProperty("justify-items", &ZRGrid::setJustifyItems, &ZRGrid::getJustifyItems, "ZRGrid");
    describe(props, justifyItems, "Justify Items", "Default inline-axis alignment for grid items.");
    static auto alignItems = makeProperty("align-items", &ZRGrid::setAlignItems, &ZRGrid::getAlignItems, "ZRGrid");
    describe(props, alignItems, "Align Items", "Default block-axis alignment for grid items.");
    static auto justifyContent =
        makeProperty("justify-content", &ZRGrid::setJustifyContent, &ZRGrid::getJustifyContent, "ZRGrid");
    describe(props, justifyContent, "Justify Content", "Distribution of columns within the container.");
    static auto alignContent =
        makeProperty("align-content", &ZRGrid::setAlignContent, &ZRGrid::getAlignContent, "ZRGrid");
    describe(props, alignContent, "Align Content", "Distribution of rows within the container.");
    static auto columnGap = makeProperty("column-gap", &ZRGrid::setColumnGap, &ZRGrid::getColumnGap, "ZRGrid");
    describe(props, columnGap, "Column Gap", "Gap between columns.");
    static auto rowGap = makeProperty("row-gap", &ZRGrid::setRowGap, &ZRGrid::getRowGap, "ZRGrid");
    describe(props, rowGap, "Row Gap", "Gap between rows.");
}

void addLentProperties(WidgetTypeProperties& props) {
    static auto colStart = makeProperty("grid-column-start", &ZRGrid::setColStart, &ZRGrid::getColStart);
    describe(props, colStart, "Column Start", "Grid column start line (0=auto, positive=line, negative=span).", true);
    static auto colEnd = makeProperty("grid-column-end", &ZRGrid::setColEnd, &ZRGrid::getColEnd);
    describe(props, colEnd, "Column End", "Grid column end line (0=auto, positive=line, negative=span).", true);
    static auto rowStart = makeProperty("grid-row-start", &ZRGrid::setRowStart, &ZRGrid::getRowStart);
    describe(props, rowStart, "Row Start", "Grid row start line (0=auto, positive=line, negative=span).", true);
    static auto rowEnd = makeProperty("grid-row-end", &ZRGrid::setRowEnd, &ZRGrid::getRowEnd);
    describe(props, rowEnd, "Row End", "Grid row end line (0=auto, positive=line, negative=span).", true);
    static auto justifySelf = makeProperty("justify-self", &ZRGrid::setJustifySelf, &ZRGrid::getJustifySelf);
    describe(props, justifySelf, "Justify Self", "Inline-axis alignment override for this item.", true);
    static auto alignSelf = makeProperty("align-self", &ZRGrid::setAlignSelf, &ZRGrid::getAlignSelf);
    describe(props, alignSelf, "Align Self", "Block-axis alignment override for this item.", true);
    static auto order = makeProperty("order", &ZRGrid::setOrder, &ZRGrid::getOrder);
    describe(props, order, "Order", "Layout order override for this item.", true);
}

} // namespace

WidgetTypeProperties& ZRGrid::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        addGridProperties(built);
        addLentProperties(built);
        return built;
    }();
    return properties;
}

} // namespace zr
