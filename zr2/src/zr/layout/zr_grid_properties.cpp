/*
 * Builds the property table through which a grid's settings can be reached by name. The table
 * starts from the base widget's, then gains the grid's own properties and finally the placement
 * values it lends to its children. Each added entry pairs a key that inflation also reads with a
 * setter and getter of ZRGrid, so a value set this way gets the same clamping and layout
 * invalidation as a direct call.
 */
#include "zr/layout/zr_grid.h"
#include "zr/layout/layout_properties.h"

namespace zr {
namespace {

void addGridProperties(WidgetTypeProperties& props) {
    // The descriptors are function statics, made once and kept until program exit, so the table
    // can go on using them.
    static auto flow = makeProperty("grid-auto-flow", &ZRGrid::setAutoFlow, &ZRGrid::getAutoFlow, "ZRGrid");
    describeLayoutProperty(props, flow, "Auto Flow", "Direction and density of auto-placement algorithm.");
    static auto justifyItems =
        makeProperty("justify-items", &ZRGrid::setJustifyItems, &ZRGrid::getJustifyItems, "ZRGrid");
    describeLayoutProperty(props, justifyItems, "Justify Items", "Default inline-axis alignment for grid items.");
    static auto alignItems = makeProperty("align-items", &ZRGrid::setAlignItems, &ZRGrid::getAlignItems, "ZRGrid");
    describeLayoutProperty(props, alignItems, "Align Items", "Default block-axis alignment for grid items.");
    static auto justifyContent =
        makeProperty("justify-content", &ZRGrid::setJustifyContent, &ZRGrid::getJustifyContent, "ZRGrid");
    describeLayoutProperty(props, justifyContent, "Justify Content", "Distribution of columns within the container.");
    static auto alignContent =
        makeProperty("align-content", &ZRGrid::setAlignContent, &ZRGrid::getAlignContent, "ZRGrid");
    describeLayoutProperty(props, alignContent, "Align Content", "Distribution of rows within the container.");
    // Gaps are exposed in design units; the UI scale is applied by scaledGap when the grid is
    // measured or laid out.
    static auto columnGap = makeProperty("column-gap", &ZRGrid::setColumnGap, &ZRGrid::getColumnGap, "ZRGrid");
    describeLayoutProperty(props, columnGap, "Column Gap", "Gap between columns.");
    static auto rowGap = makeProperty("row-gap", &ZRGrid::setRowGap, &ZRGrid::getRowGap, "ZRGrid");
    describeLayoutProperty(props, rowGap, "Row Gap", "Gap between rows.");
}

void addLentProperties(WidgetTypeProperties& props) {
    // Lent properties use static functions that take the child as an argument. Unlike the grid's
    // own, they name no type and pass true as the last argument.
    static auto colStart = makeProperty("grid-column-start", &ZRGrid::setColStart, &ZRGrid::getColStart);
    describeLayoutProperty(props, colStart, "Column Start", "Grid column start line (0=auto, positive=line, negative=span).", true);
    static auto colEnd = makeProperty("grid-column-end", &ZRGrid::setColEnd, &ZRGrid::getColEnd);
    describeLayoutProperty(props, colEnd, "Column End", "Grid column end line (0=auto, positive=line, negative=span).", true);
    static auto rowStart = makeProperty("grid-row-start", &ZRGrid::setRowStart, &ZRGrid::getRowStart);
    describeLayoutProperty(props, rowStart, "Row Start", "Grid row start line (0=auto, positive=line, negative=span).", true);
    static auto rowEnd = makeProperty("grid-row-end", &ZRGrid::setRowEnd, &ZRGrid::getRowEnd);
    describeLayoutProperty(props, rowEnd, "Row End", "Grid row end line (0=auto, positive=line, negative=span).", true);
    static auto justifySelf = makeProperty("justify-self", &ZRGrid::setJustifySelf, &ZRGrid::getJustifySelf);
    describeLayoutProperty(props, justifySelf, "Justify Self", "Inline-axis alignment override for this item.", true);
    static auto alignSelf = makeProperty("align-self", &ZRGrid::setAlignSelf, &ZRGrid::getAlignSelf);
    describeLayoutProperty(props, alignSelf, "Align Self", "Block-axis alignment override for this item.", true);
    // The setter clamps to 12 signed bits, so 5000 reads back as 2047.
    static auto order = makeProperty("order", &ZRGrid::setOrder, &ZRGrid::getOrder);
    describeLayoutProperty(props, order, "Order", "Layout order override for this item.", true);
}

} // namespace

WidgetTypeProperties& ZRGrid::staticTypeProperties() {
    // The lambda runs on the first call only. Asking for the base's table inside it ensures that
    // one exists first, whatever the order of static initialisation.
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        addGridProperties(built);
        addLentProperties(built);
        return built;
    }();
    return properties;
}

} // namespace zr
