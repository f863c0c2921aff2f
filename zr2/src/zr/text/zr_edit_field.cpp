/*
 * Exposes the edit field to resources and property editors. The same option names appear twice: as
 * reflected properties bound to setters and getters, and as keywords read from a resource node, so
 * a new option needs an entry in both places. A nested layout node is handled apart, by inflating
 * the field's content box and loading the child widgets into it. Registration makes the class
 * creatable by name.
 */
#include "zr/text/zr_edit_field.h"

#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/inflate_info.h"

namespace zr {

namespace {

// Leads from an edit field to its content box, so the box can be addressed as a part of the field.
// A null widget or one of another type gives null.
class ContentBoxPart : public InflateTargetBase {
public:
    ContentBoxPart()
        : InflateTargetBase("layout", "layout", "Layout", "The box holding the text and the widgets beside it.") {}
    ZRWidget* getTarget(ZRWidget* widget) const override {
        auto* field = widget != nullptr ? typedCast<ZREditFieldCustom>(widget) : nullptr;
        return field != nullptr ? &field->contentBox() : nullptr;
    }
};

} // namespace

// The single instance is built on the first call and lives until the program ends, so the property
// set can refer to it at any time.
InflateTargetBase& editFieldContentBoxTarget() {
    static ContentBoxPart target;
    return target;
}

void inflateEditFieldContentBox(ZREditFieldCustom& field, const InflateInfo& info) {
    ZRNode* layout = info.node != nullptr ? info.node->getNode("layout") : nullptr;
    if (layout == nullptr) return;
    // The copy keeps the reader, callback and other settings of the caller while the node and
    // target change, and leaves the caller's own info as it was for the base class to use later.
    InflateInfo inner = info;
    inner.node = layout;
    inner.target = &field;
    // The box reads its own settings from the layout node before the widgets nested in that node
    // are loaded into it. Without a reader only the settings are applied.
    field.contentBox().onInflate(inner);
    if (info.reader != nullptr) info.reader->loadNodeTree(&field.contentBox(), layout, info.callback);
}

// The set is built once, on the first call, and shared by all edit fields. The property objects
// inside the lambda are static too, so they outlive the call that describes them.
WidgetTypeProperties& ZREditField::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        // The accessors are taken through the custom base class, but the properties are listed
        // under the registered class name.
        constexpr const char* kOwner = "ZREditField";
        using F = ZREditFieldCustom;
        // Starting from a copy keeps the general widget properties available and leaves the base
        // class's own set unchanged.
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Text;
        static auto multiline = makeProperty("multiline", &F::setMultiline, &F::getMultiline, kOwner);
        describeLayoutProperty(built, multiline, "Multi-Line", "Allow multiple lines. Also toggles wrapping.");
        static auto hide = makeProperty("hide-scrollbar", &F::setHideScrollbar, &F::getHideScrollbar, kOwner);
        describeLayoutProperty(built, hide, "Hide Scrollbar", "Always hide the scrollbar.");
        static auto zoom = makeProperty("wheel-zoom", &F::setEnableWheelZoom, &F::getEnableWheelZoom, kOwner);
        describeLayoutProperty(built, zoom, "Mouse Wheel Zoom", "Zoom font size with the mouse wheel.");
        static auto noMenu = makeProperty("no-menu", &F::setNoContextMenu, &F::getNoContextMenu, kOwner);
        describeLayoutProperty(built, noMenu, "No Context Menu", "Disable the right-click context menu.");
        static auto clear = makeProperty("clear-button", &F::setClearButton, &F::getClearButton, kOwner);
        describeLayoutProperty(built, clear, "Clear Button", "Show a button that clears the text while there is any.");
        static auto styling = makeProperty("styling", &F::setStyling, &F::getStyling, kOwner);
        describeLayoutProperty(built, styling, "Styling", "Enable text styling support.");
        static auto readOnly = makeProperty("readonly", &F::setReadOnly, &F::getReadOnly, kOwner);
        describeLayoutProperty(built, readOnly, "Read Only",
                               "Read only mode. Editing is disabled and caret is hidden, but text can still be "
                               "selected and copied.");
        static auto wrap = makeProperty("wrap", &F::setWrapping, &F::getWrapping, kOwner);
        describeLayoutProperty(built, wrap, "Text Wrap", "Wrap text when multiline is enabled.");
        static auto whitespace =
            makeProperty("whitespace", &F::setWhitespaceVisibility, &F::getWhitespaceVisibility, kOwner);
        describeLayoutProperty(built, whitespace, "Whitespace", "Whitespace character display mode.");
        static auto adapt =
            makeProperty("adapt-to-content", &F::setAdaptToContentSize, &F::getAdaptToContentSize, kOwner);
        describeLayoutProperty(built, adapt, "Adapt to Content Size", "Preferred size adapts to the content size.");
        static auto tight = makeProperty("tight-wrap", &F::setTightWrap, &F::getTightWrap, kOwner);
        describeLayoutProperty(built, tight, "Tight Wrap",
                               "Preferred width tracks actual wrapped content width instead of stretching to the "
                               "available width.");
        static auto focusAll = makeProperty("focus-select-all", &F::setFocusSelectAll, &F::getFocusSelectAll, kOwner);
        describeLayoutProperty(built, focusAll, "Focus Select All", "Select all text when focused.");
        static auto fade =
            makeProperty("overflow-fadeout", &F::setPaintOverflowFadeout, &F::getPaintOverflowFadeout, kOwner);
        describeLayoutProperty(built, fade, "Paint Fadeout", "Paint a fadeout when text overflows.");
        static auto virtualWidth = makeProperty("virtual-width", &F::setVirtualWidth, &F::getVirtualWidth, kOwner);
        // The width is a length that follows the interface scale, unlike the plain numbers and
        // switches around it. The hint is set before the property is described, so it is already
        // there when the property joins the set.
        virtualWidth.hints |= HintScaledDimension;
        describeLayoutProperty(built, virtualWidth, "Virtual Width",
                               "Virtual width used for text layout when adapt-to-content and wrapping are enabled.");
        static auto placeholder =
            makeProperty("placeholder", &F::setPlaceholderText, &F::getPlaceholderText, kOwner);
        describeLayoutProperty(built, placeholder, "Placeholder Text", "Placeholder text shown when empty.");
        static auto type = makeProperty("type", &F::setEditType, &F::getEditType, kOwner);
        describeLayoutProperty(built, type, "Edit Type", "Content type hint for virtual keyboards.");
        static auto spacing = makeProperty("line-spacing", &F::setLineSpacing, &F::getLineSpacing, kOwner);
        describeLayoutProperty(built, spacing, "Line Spacing", "Additional line spacing as a fraction of line height.");
        static auto area =
            makeProperty("use-select-area", &F::setUseTextSelectArea, &F::getUseTextSelectArea, kOwner);
        describeLayoutProperty(built, area, "Use Text Select Area", "Use a text select area from the widget hierarchy.");
        // Adding the target puts the content box beside the field's own properties, so its layout
        // can be edited as a part of the field.
        built.add(editFieldContentBoxTarget());
        return built;
    }();
    return properties;
}

// Each option passes its present value as the default, so a keyword missing from the node keeps
// what the field already has. The setters still run in that case, and must accept their own
// current value.
void ZREditField::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        setEnableWheelZoom(node->getValueBool("wheel-zoom", getEnableWheelZoom(), logger));
        setMultiline(node->getValueBool("multiline", getMultiline(), logger));
        setHideScrollbar(node->getValueBool("hide-scrollbar", getHideScrollbar(), logger));
        setStyling(node->getValueBool("styling", getStyling(), logger));
        setReadOnly(node->getValueBool("readonly", getReadOnly(), logger));
        // Wrapping has to be read after multiline, which also toggles it. An explicit \"wrap\"
        // then has the last word, and a missing one keeps the value that setMultiline left,
        // because the default is fetched only here.
        setWrapping(node->getValueBool("wrap", getWrapping(), logger));
        setNoContextMenu(node->getValueBool("no-menu", getNoContextMenu(), logger));
        setClearButton(node->getValueBool("clear-button", getClearButton(), logger));
        setWhitespaceVisibility(inflateEnum(node, "whitespace", getWhitespaceVisibility(), logger));
        setAdaptToContentSize(node->getValueBool("adapt-to-content", getAdaptToContentSize(), logger));
        setTightWrap(node->getValueBool("tight-wrap", getTightWrap(), logger));
        setFocusSelectAll(node->getValueBool("focus-select-all", getFocusSelectAll(), logger));
        setPaintOverflowFadeout(node->getValueBool("overflow-fadeout", getPaintOverflowFadeout(), logger));
        setLineSpacing(node->getValueFloat("line-spacing", getLineSpacing(), logger));
        setUseTextSelectArea(node->getValueBool("use-select-area", getUseTextSelectArea(), logger));
        setEditType(inflateEnum(node, "type", getEditType(), logger));
        // The width is read as a string so that it can go through the field's own dimension
        // converter, which turns it into pixels. An empty string leaves the present width alone.
        const qk::ImmutableString width = node->getValueString("virtual-width", {}, logger);
        if (!width.empty()) setVirtualWidth(dimConv().getPxFromString(width.view(), getVirtualWidth()));
        const qk::ImmutableString placeholderText = node->getValueString("placeholder", {}, logger);
        // An empty placeholder in the node does not clear one that was set earlier.
        if (!placeholderText.empty()) setPlaceholderText(placeholderText);
        // The content box is filled before the general widget settings are read by the base call
        // below.
        inflateEditFieldContentBox(*this, info);
    }
    // The base call stands outside the node test, so it runs even when there is no node.
    ZRWidget::onInflate(info);
}

void registerEditFieldWidgets() {
    WidgetRegistry& registry = WidgetRegistry::instance();
    // A repeated call returns here, so the class is registered once. The String value kind matches
    // what getSyncType reports, as the field's value is its text.
    if (registry.isRegistered("ZREditField")) return;
    registry.registerWidget<ZREditField>(ZRValue::String);
}

} // namespace zr
