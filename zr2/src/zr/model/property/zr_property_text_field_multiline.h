#pragma once

#include "qk/string/immutable_string.h"
#include "zr/text/zr_text_area.h"

namespace zr {

// The read-only text cell of a property tree. Name cells remember the
// property's description and resource keyword and show both as tooltip.
class ZRPropertyTextFieldMultiline : public ZRTextArea {
    ZR_TYPED_OBJECT(ZRPropertyTextFieldMultiline, ZRTextArea)

public:
    bool getTooltip(TooltipContent* content) const override;

    void setDescription(const qk::ImmutableString& text) { description = text; }
    const qk::ImmutableString& getDescription() const { return description; }
    void setKeyword(const qk::ImmutableString& text) { keyword = text; }
    const qk::ImmutableString& getKeyword() const { return keyword; }

private:
    qk::ImmutableString description;
    qk::ImmutableString keyword;
};

} // namespace zr
