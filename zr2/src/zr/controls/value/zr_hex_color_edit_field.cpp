/*
 * Keeps a colour and its hex text in step. Setters write the text from the colour through
 * updateTextFromColor, without events; typed text becomes the colour only in commitText, on Enter
 * or when the focus leaves, and a Changed event follows if the colour differs. Until then the
 * typed text and the stored colour may disagree.
 */
#include "zr/controls/value/zr_hex_color_edit_field.h"

#include "zr/controls/value/node_numbers.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/widget_alive_watch.h"

namespace zr {

ZRHexColorEditField::ZRHexColorEditField() {
    edit->setFocusSelectAll(true);
    setEditType(EditType::Text);
    updateTextFromColor();
}

WidgetTypeProperties& ZRHexColorEditField::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRHexColorEditField";
        using F = ZRHexColorEditField;
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto colorProp = makeProperty("color", &F::setColor, &F::getColor, kOwner);
        describeLayoutProperty(built, colorProp, "Color", "");
        static auto upper = makeProperty("uppercase", &F::setUppercase, &F::getUppercase, kOwner);
        describeLayoutProperty(built, upper, "Uppercase", "Format hex digits as uppercase (A-F) or lowercase (a-f).");
        static auto alpha = makeProperty("show-alpha", &F::setShowAlpha, &F::getShowAlpha, kOwner);
        describeLayoutProperty(built, alpha, "Show Alpha", "Include alpha channel in the hex string.");
        return built;
    }();
    return properties;
}

void ZRHexColorEditField::setColor(qk::Color c) {
    // An equal colour returns early, so text that is being typed is not overwritten.
    if (c == color) return;
    color = c;
    updateTextFromColor();
}

void ZRHexColorEditField::setUppercase(bool on) {
    if (on == uppercase) return;
    uppercase = on;
    updateTextFromColor();
}

// Changes only the text; the stored alpha stays until the next commit.
void ZRHexColorEditField::setShowAlpha(bool on) {
    if (on == showAlpha) return;
    showAlpha = on;
    updateTextFromColor();
}

// Alpha comes last. An opaque green of 0, 200, 0 gives "#00C800", or "#00C800FF" with alpha.
int ZRHexColorEditField::formatHexString(qk::CharBufTarget target, qk::Color c) const {
    if (showAlpha) {
        return uppercase ? qk::sPrintf(target, "#%02X%02X%02X%02X", c.r(), c.g(), c.b(), c.a())
                         : qk::sPrintf(target, "#%02x%02x%02x%02x", c.r(), c.g(), c.b(), c.a());
    }
    return uppercase ? qk::sPrintf(target, "#%02X%02X%02X", c.r(), c.g(), c.b())
                     : qk::sPrintf(target, "#%02x%02x%02x", c.r(), c.g(), c.b());
}

void ZRHexColorEditField::updateTextFromColor() {
    // The former state is restored rather than cleared, so a caller that has already suspended
    // events keeps them suspended.
    const bool wasSuspended = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, true);
    // The longest text has 9 characters and a terminator, which fits in 16.
    char buffer[16] = {};
    formatHexString({sizeof buffer, nullptr, buffer}, color);
    setText(qk::ImmutableString(std::string_view(buffer)), CaretPosEnd);
    setFlag(wflag::kEventsSuspended, wasSuspended);
}

// Text that does not parse leaves the colour untouched. With alpha hidden the result is made
// opaque.
bool ZRHexColorEditField::updateColorFromText() {
    qk::Color parsed;
    if (!parsed.setFromString(getText().view())) return false;
    if (!showAlpha) parsed.setA(255);
    color = parsed;
    return true;
}

// Valid text is rewritten in the standard form. Invalid text is replaced by the last colour only
// with rewrite set, so Enter leaves it for correction and losing the focus does not.
void ZRHexColorEditField::commitText(bool rewrite) {
    const qk::Color before = color;
    if (updateColorFromText() || rewrite) updateTextFromColor();
    if (color == before) return;
    // The event goes last because a handler may destroy this field; onFocusChanged watches for
    // that.
    WidgetEvent changed(EventType::Changed);
    invokeEvent(changed);
}

bool ZRHexColorEditField::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::KeyDown && event.key == Key::Enter) {
        commitText(false);
        return true;
    }
    // The close command drops the typed text and shows the stored colour again.
    if (event.type == EventType::Shortcut && ZRID(uint32_t(event.value)) == kCloseCommand) {
        updateTextFromColor();
        return true;
    }
    return ZREditFieldCustom::onEvent(event);
}

void ZRHexColorEditField::onFocusChanged(bool focused, FocusReason reason) {
    WidgetAliveWatch alive(this);
    if (!focused) commitText(true);
    // The commit may have run a handler that deleted this widget, so the base class is called only
    // if it still exists.
    if (alive) ZREditFieldCustom::onFocusChanged(focused, reason);
}

// Typing does not parse the text here; it only updates layout and caret.
void ZRHexColorEditField::onChange() {
    if (edit->adaptToContent) invalidateLayout(3, true);
    checkCaretChange(false);
}

void ZRHexColorEditField::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        setUppercase(node->getValueBool("uppercase", uppercase, logger));
        setShowAlpha(node->getValueBool("show-alpha", showAlpha, logger));
        if (const auto c = node_numbers::readColor(node, "color", logger)) setColor(*c);
    }
    ZRWidget::onInflate(info);
}

} // namespace zr
