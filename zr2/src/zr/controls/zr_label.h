#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// A text label. Only the text, its alignment and whether it may shrink
// below its text width so far; drawing comes with the controls.
class ZRLabel : public ZRWidget {
    ZR_TYPED_OBJECT(ZRLabel, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRLabel"; }
    void setText(const qk::ImmutableString& value) override { text = value; }
    qk::ImmutableString getText() const override { return text; }
    void setTextAlign(TextAlign value) override { align = value; }
    TextAlign getTextAlign() const { return align; }
    void setSqueezable(bool on) { squeezable = on; }
    bool isSqueezable() const { return squeezable; }
    // Aligns the text within the parent's rectangle rather than its own.
    void setAlignTextToParentRect(bool on) { alignToParentRect = on; }
    bool getAlignTextToParentRect() const { return alignToParentRect; }

private:
    qk::ImmutableString text;
    TextAlign align = TextAlign::Undefined;
    bool squeezable = false;
    bool alignToParentRect = false;
};

} // namespace zr
