/*
 * Reflects and loads the text area's settings for a class T that offers the matching setters and
 * getters. One template builds property objects from T's member pointers and hands them, with
 * their labels, to a widget type's description; the other reads the same keywords from a resource
 * node and calls the same setters. The keyword strings are written out in both templates with
 * nothing tying them together at compile time, so a renamed or added setting has to be changed in
 * both.
 */
#pragma once

#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/property/property_detail.h"
#include "zr/text/text_area_keywords.h"

namespace zr {

// The wording that differs between the text area and the classes that
// expose its settings as their own.
struct TextAreaPropertyTexts {
    // Goes to "text-select"; the two ellipsis texts label "overflow-ellipsis", and areaDescription
    // goes to "use-select-area". The other settings have fixed wording.
    const char* selectDescription;
    const char* ellipsisName;
    const char* ellipsisDescription;
    const char* areaDescription;
};

// The text area's reflected settings on class T, which has the text area's
// setters and getters (its own or forwarding ones).
template <class T> void addTextAreaProperties(WidgetTypeProperties& built, const char* owner,
                                              const TextAreaPropertyTexts& texts) {
    // Each property is a function-local static, so there is one per T, built on the first call and
    // alive until the program ends. The owner passed in that first call is the one it is made
    // with; a later call for the same T passes the same object on again.
    static auto squeezable = makeProperty("squeezable", &T::setSqueezable, &T::getSqueezable, owner);
    describeLayoutProperty(built, squeezable, "Squeezable",
                           "The text field can be squeezed below its preferred size.\n"
                           "If squeezable it may shrink to width 0.");
    static auto multiline = makeProperty("multiline", &T::setMultiline, &T::getMultiline, owner);
    describeLayoutProperty(built, multiline, "Multi-Line", "Allow multiple lines. Also toggles wrapping.");
    static auto wrap = makeProperty("wrap", &T::setWordWrap, &T::getWordWrap, owner);
    describeLayoutProperty(built, wrap, "Word Wrap", "Wrap text when multiline is enabled.");
    static auto select = makeProperty("text-select", &T::setTextSelectable, &T::getTextSelectable, owner);
    describeLayoutProperty(built, select, "Text Selectable", texts.selectDescription);
    static auto ellipsis = makeProperty("overflow-ellipsis", &T::setOverflowEllipsis, &T::getOverflowEllipsis, owner);
    describeLayoutProperty(built, ellipsis, texts.ellipsisName, texts.ellipsisDescription);
    static auto mode = makeProperty("ellipsis-mode", &T::setEllipsisMode, &T::getEllipsisMode, owner);
    describeLayoutProperty(built, mode, "Ellipsis Mode",
                           "Which side to clip with \"...\" when overflow ellipsis is on.\n"
                           "end: \"abcdef...\"  start: \"...uvwxyz\"");
    static auto area = makeProperty("use-select-area", &T::setUseTextSelectArea, &T::getUseTextSelectArea, owner);
    describeLayoutProperty(built, area, "Use Text Select Area", texts.areaDescription);
    static auto lineHeight = makeProperty("line-height", &T::setLineHeight, &T::getLineHeight, owner);
    describeLayoutProperty(built, lineHeight, "Line Height", "Line height multiplier.");
    static auto tabs = makeProperty("tab-spaces", &T::setTabSpaces, &T::getTabSpaces, owner);
    describeLayoutProperty(built, tabs, "Tab Spaces", "Number of spaces for tab characters.\n0 = font default tab width.");
    static auto context =
        makeProperty("context-highlight", &T::setContextHighlighting, &T::getContextHighlighting, owner);
    describeLayoutProperty(built, context, "Context Highlight",
                           "Highlight search terms set in the hierarchy. e.g. list views");
    static auto format = makeProperty("text-format", &T::setTextFormatType, &T::getTextFormatType, owner);
    describeLayoutProperty(built, format, "Text Format", "Select a formatting parser for inline styling codes.");
}

// The text area's resource keywords, each defaulting to the current value.
template <class T> void inflateTextAreaKeywords(T& target, ZRNode* node, Logger& logger) {
    // The setter runs even when the keyword is absent, and then receives the value its own getter
    // just returned.
    target.setSqueezable(node->getValueBool("squeezable", target.getSqueezable(), logger));
    target.setMultiline(node->getValueBool("multiline", target.getMultiline(), logger));
    // Read after "multiline" because that setting also toggles wrapping: the fallback here is the
    // wrap state setMultiline left behind, and an explicit "wrap" has the last word.
    target.setWordWrap(node->getValueBool("wrap", target.getWordWrap(), logger));
    target.setTextSelectable(node->getValueBool("text-select", target.getTextSelectable(), logger));
    target.setOverflowEllipsis(node->getValueBool("overflow-ellipsis", target.getOverflowEllipsis(), logger));
    // Only the exact words "start" and "end" reach the setter. With other text no call is made and
    // the current mode stays.
    const qk::ImmutableString mode = node->getValueString("ellipsis-mode", {}, logger);
    if (mode == "start") target.setEllipsisMode(TextEllipsisMode::Start);
    else if (mode == "end") target.setEllipsisMode(TextEllipsisMode::End);
    target.setUseTextSelectArea(node->getValueBool("use-select-area", target.getUseTextSelectArea(), logger));
    target.setLineHeight(node->getValueFloat("line-height", target.getLineHeight(), logger));
    // The setting is one byte wide, hence the narrowing; 0 to 255 come through unchanged.
    target.setTabSpaces(uint8_t(node->getValueInt("tab-spaces", target.getTabSpaces(), logger)));
    target.setContextHighlighting(node->getValueBool("context-highlight", target.getContextHighlighting(), logger));
    target.setTextFormatType(inflateEnum(node, "text-format", target.getTextFormatType(), logger));
}

} // namespace zr
