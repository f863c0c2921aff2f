/*
 * Publishes a box layout's settings as named properties and reads the same names from a node when
 * the widget is inflated. staticTypeProperties builds one shared table on first use, while
 * onInflate runs for each box and goes through the same setters. The two lists are separate, so a
 * new setting needs an entry in both, under the same name.
 */
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/layout/zr_box_layout.h"

#include <cmath>

namespace zr {

namespace {

constexpr const char* kOwner = "ZRBoxLayout";

// The function-local statics are created on the first call and live until the program ends, so the
// property objects outlast this function.
void addBoxProperties(WidgetTypeProperties& props) {
    static auto spacing = makeProperty("spacing", &ZRBoxLayout::setSpacing, &ZRBoxLayout::getSpacing, kOwner);
    // Unset reads as empty; editors then show the spacing in effect. The
    // value is in design units already (the layout scales it), so it has no
    // scaled-dimension mark: readers would scale it a second time.
    spacing.emptyValue = ZRBoxLayout::kUnset;
    spacing.effectiveGetter = [](ZRBoxLayout* box) { return box->getCalculatedSpacing(); };
    // Works together with effectiveGetter above, which supplies the value to show while spacing is
    // unset.
    spacing.hints |= HintShowEffective;
    describeLayoutProperty(props, spacing, "Spacing",
                           "Spacing between child widgets. Uses skin spacing when set to default.");
    static auto crossSize =
        makeProperty("cross-axis-size", &ZRBoxLayout::setCrossAxisSize, &ZRBoxLayout::getCrossAxisSize, kOwner);
    describeLayoutProperty(props, crossSize, "Cross-Axis Size", "Cross-axis sizing of child widgets.");
    static auto crossAlign =
        makeProperty("cross-axis-align", &ZRBoxLayout::setCrossAxisAlign, &ZRBoxLayout::getCrossAxisAlign, kOwner);
    describeLayoutProperty(props, crossAlign, "Cross-Axis Align", "Cross-axis alignment of child widgets.");
    // Scroll and ScrollEnd are the two modes in which onPaintChildren fills the area uncovered by
    // overscrolling.
    static auto overflow =
        makeProperty("overflow", &ZRBoxLayout::setLayoutOverflow, &ZRBoxLayout::getLayoutOverflow, kOwner);
    describeLayoutProperty(props, overflow, "Overflow", "Behavior when children don't fit, even at minimum size.");
    // Has an effect just while the content overflows: onPaintChildren returns before the fade when
    // the overflow range is 0.
    static auto fadeout = makeProperty("overflow-fadeout", &ZRBoxLayout::setPaintOverflowFadeout,
                                       &ZRBoxLayout::getPaintOverflowFadeout, kOwner);
    describeLayoutProperty(props, fadeout, "Paint Fadeout", "Paint a fadeout when content overflows.");
    // Turning this off also hides the highlight of a hovered or dragged gap, since paintHotGap
    // checks the same setting as paintSpaces.
    static auto spaces =
        makeProperty("paint-spaces", &ZRBoxLayout::setPaintSpaces, &ZRBoxLayout::getPaintSpaces, kOwner);
    describeLayoutProperty(props, spaces, "Paint Spaces", "Paint spaces between children using the skin element.");
    static auto distribution = makeProperty("distribution", &ZRBoxLayout::setMainAxisDistribution,
                                            &ZRBoxLayout::getMainAxisDistribution, kOwner);
    describeLayoutProperty(props, distribution, "Distribution", "Main-axis size distribution mode for child widgets.");
    static auto mainAlign =
        makeProperty("main-axis-align", &ZRBoxLayout::setMainAxisAlign, &ZRBoxLayout::getMainAxisAlign, kOwner);
    describeLayoutProperty(props, mainAlign, "Main-Axis Align", "Main-axis alignment when extra space is available.");
    static auto reverse = makeProperty("reverse-order", &ZRBoxLayout::setReverseLayoutOrder,
                                       &ZRBoxLayout::getReverseLayoutOrder, kOwner);
    describeLayoutProperty(props, reverse, "Reverse Order", "Reverse the layout order.");
    static auto maxMain =
        makeProperty("ignore-max-main", &ZRBoxLayout::setIgnoreMaxMain, &ZRBoxLayout::getIgnoreMaxMain, kOwner);
    describeLayoutProperty(props, maxMain, "Ignore Max Main",
                           "Report an unrestricted main-axis max preferred size instead of the combined max of the "
                           "children.");
    static auto maxCross =
        makeProperty("ignore-max-cross", &ZRBoxLayout::setIgnoreMaxCross, &ZRBoxLayout::getIgnoreMaxCross, kOwner);
    describeLayoutProperty(props, maxCross, "Ignore Max Cross",
                           "Report an unrestricted cross-axis max preferred size instead of the combined max of the "
                           "children.");
    // The property name differs from the member names: "drag-resize" sets the gap drag mode. With
    // Off, onGapPointerEvent ignores pointer events and paintHotGap paints nothing.
    static auto gapDrag =
        makeProperty("drag-resize", &ZRBoxLayout::setGapDragMode, &ZRBoxLayout::getGapDragMode, kOwner);
    describeLayoutProperty(props, gapDrag, "Gap Dragging", "Allow resizing children by dragging between them.");
}

} // namespace

// The lambda runs once, even if several threads make the first call together. The table starts
// from ZRWidget's properties, and every caller gets a reference to the same object.
WidgetTypeProperties& ZRBoxLayout::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        addBoxProperties(built);
        return built;
    }();
    return properties;
}

void ZRBoxLayout::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // Read as raw text because a length may need converting to pixels first. Missing or empty
        // text leaves the spacing as it was.
        if (auto text = node->getValueStringRaw("spacing", {}, logger); !text.empty()) {
            // Back to design units: the layout applies the UI scale.
            const int px = dimConv().getPxFromString(text.view(), kUnset);
            // 12 px at a UI scale of 1.5 become 8 design units, and 10 px become 6.67, rounded to
            // 7. kUnset is a marker and no length, so it is passed on undivided; a scale that is
            // not above 0 skips the division too.
            setSpacing(px == kUnset || !(uiScale > 0) ? px : int(std::lround(px / double(uiScale))));
        }
        // Here and below the current value is handed in as the fallback, so an attribute that is
        // absent does not reset a setting made earlier.
        setCrossAxisSize(inflateEnum(node, "cross-axis-size", getCrossAxisSize(), logger));
        setCrossAxisAlign(inflateEnum(node, "cross-axis-align", getCrossAxisAlign(), logger));
        setLayoutOverflow(inflateEnum(node, "overflow", getLayoutOverflow(), logger));
        setMainAxisDistribution(inflateEnum(node, "distribution", getMainAxisDistribution(), logger));
        setMainAxisAlign(inflateEnum(node, "main-axis-align", getMainAxisAlign(), logger));
        setPaintOverflowFadeout(node->getValueBool("overflow-fadeout", getPaintOverflowFadeout(), logger));
        setPaintSpaces(node->getValueBool("paint-spaces", getPaintSpaces(), logger));
        setReverseLayoutOrder(node->getValueBool("reverse-order", getReverseLayoutOrder(), logger));
        setIgnoreMaxMain(node->getValueBool("ignore-max-main", getIgnoreMaxMain(), logger));
        setIgnoreMaxCross(node->getValueBool("ignore-max-cross", getIgnoreMaxCross(), logger));
        setGapDragMode(inflateEnum(node, "drag-resize", getGapDragMode(), logger));
    }
    // Runs with or without a node, and last, so the base class finds the box's own settings
    // already in place.
    ZRWidgetArrayBased::onInflate(info);
}

} // namespace zr
