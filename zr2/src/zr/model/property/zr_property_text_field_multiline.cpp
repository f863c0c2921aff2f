#include "zr/model/property/zr_property_text_field_multiline.h"

#include "zr/text/zr_markup_tooltip.h"

#include <string>

namespace zr {

bool ZRPropertyTextFieldMultiline::getTooltip(TooltipContent* content) const {
    if (description.empty()) return ZRTextArea::getTooltip(content);
    if (content == nullptr) return true;
    if (keyword.empty()) {
        content->text = description;
        return true;
    }
    std::string text(description.view());
    text += "\n<hr>\nkeyword: ";
    text += keyword.view();
    content->text = qk::ImmutableString(text);
    // The rule between description and keyword is markup: a tooltip that
    // draws it, owned by the tooltip manager from here on.
    content->custom = new ZRMarkupTooltip(const_cast<ZRPropertyTextFieldMultiline*>(this), content->text);
    return true;
}

} // namespace zr
