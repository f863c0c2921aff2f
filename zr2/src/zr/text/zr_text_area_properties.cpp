#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/property/property_detail.h"
#include "zr/text/text_area_keywords.h"
#include "zr/widget/inflate_info.h"

namespace zr {

WidgetTypeProperties& ZRTextArea::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRTextArea";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto squeezableProp =
            makeProperty("squeezable", &ZRTextArea::setSqueezable, &ZRTextArea::getSqueezable, kOwner);
        describeLayoutProperty(built, squeezableProp, "Squeezable",
                               "The text field can be squeezed below its preferred size.\n"
                               "If squeezable it may shrink to width 0.");
        static auto multilineProp =
            makeProperty("multiline", &ZRTextArea::setMultiline, &ZRTextArea::getMultiline, kOwner);
        describeLayoutProperty(built, multilineProp, "Multi-Line", "Allow multiple lines. Also toggles wrapping.");
        static auto wrapProp = makeProperty("wrap", &ZRTextArea::setWordWrap, &ZRTextArea::getWordWrap, kOwner);
        describeLayoutProperty(built, wrapProp, "Word Wrap", "Wrap text when multiline is enabled.");
        static auto selectProp =
            makeProperty("text-select", &ZRTextArea::setTextSelectable, &ZRTextArea::getTextSelectable, kOwner);
        describeLayoutProperty(built, selectProp, "Text Selectable", "Allow text selection.");
        static auto ellipsisProp = makeProperty("overflow-ellipsis", &ZRTextArea::setOverflowEllipsis,
                                                &ZRTextArea::getOverflowEllipsis, kOwner);
        describeLayoutProperty(built, ellipsisProp, "Overflow Ellipsis",
                               "Show ellipsis when a line doesn't fit horizontally.");
        static auto modeProp =
            makeProperty("ellipsis-mode", &ZRTextArea::setEllipsisMode, &ZRTextArea::getEllipsisMode, kOwner);
        describeLayoutProperty(built, modeProp, "Ellipsis Mode",
                               "Which side to clip with \"...\" when overflow ellipsis is on.\n"
                               "end: \"abcdef...\"  start: \"...uvwxyz\"");
        static auto areaProp = makeProperty("use-select-area", &ZRTextArea::setUseTextSelectArea,
                                            &ZRTextArea::getUseTextSelectArea, kOwner);
        describeLayoutProperty(built, areaProp, "Use Text Select Area",
                               "Use a text select area from the widget hierarchy.");
        static auto lineHeightProp =
            makeProperty("line-height", &ZRTextArea::setLineHeight, &ZRTextArea::getLineHeight, kOwner);
        describeLayoutProperty(built, lineHeightProp, "Line Height", "Line height multiplier.");
        static auto tabProp = makeProperty("tab-spaces", &ZRTextArea::setTabSpaces, &ZRTextArea::getTabSpaces, kOwner);
        describeLayoutProperty(built, tabProp, "Tab Spaces",
                               "Number of spaces for tab characters.\n0 = font default tab width.");
        static auto contextProp = makeProperty("context-highlight", &ZRTextArea::setContextHighlighting,
                                               &ZRTextArea::getContextHighlighting, kOwner);
        describeLayoutProperty(built, contextProp, "Context Highlight",
                               "Highlight search terms set in the hierarchy. e.g. list views");
        static auto formatProp =
            makeProperty("text-format", &ZRTextArea::setTextFormatType, &ZRTextArea::getTextFormatType, kOwner);
        describeLayoutProperty(built, formatProp, "Text Format",
                               "Select a formatting parser for inline styling codes.");
        return built;
    }();
    return properties;
}

void ZRTextArea::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        setSqueezable(node->getValueBool("squeezable", squeezable, logger));
        setMultiline(node->getValueBool("multiline", multiline, logger));
        setWordWrap(node->getValueBool("wrap", wordWrap, logger));
        setTextSelectable(node->getValueBool("text-select", textSelectable, logger));
        setOverflowEllipsis(node->getValueBool("overflow-ellipsis", overflowEllipsis, logger));
        const qk::ImmutableString mode = node->getValueString("ellipsis-mode", {}, logger);
        if (mode == "start") setEllipsisMode(TextEllipsisMode::Start);
        else if (mode == "end") setEllipsisMode(TextEllipsisMode::End);
        setUseTextSelectArea(node->getValueBool("use-select-area", useTextSelectArea, logger));
        setLineHeight(node->getValueFloat("line-height", lineHeight, logger));
        setTabSpaces(uint8_t(node->getValueInt("tab-spaces", tabSpaces, logger)));
        setContextHighlighting(node->getValueBool("context-highlight", !contextHighlightOff, logger));
        setTextFormatType(inflateEnum(node, "text-format", textFormatType, logger));
    }
    ZRWidget::onInflate(info);
}

} // namespace zr
