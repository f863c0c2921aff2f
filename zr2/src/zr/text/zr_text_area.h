#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// Read-only text. Only the switches item cells set so far; layout and
// drawing come with the text engine.
class ZRTextArea : public ZRWidget {
    ZR_TYPED_OBJECT(ZRTextArea, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRTextArea"; }
    void setText(const qk::ImmutableString& value) override { text = value; }
    qk::ImmutableString getText() const override { return text; }
    void setTextAlign(TextAlign value) override { align = value; }
    TextAlign getTextAlign() const { return align; }
    void setSqueezable(bool on) { squeezable = on; }
    bool isSqueezable() const { return squeezable; }
    void setOverflowEllipsis(bool on) { ellipsis = on; }
    bool getOverflowEllipsis() const { return ellipsis; }
    void setTextSelectable(bool on) { selectable = on; }
    bool isTextSelectable() const { return selectable; }

private:
    qk::ImmutableString text;
    TextAlign align = TextAlign::Undefined;
    bool squeezable = false;
    bool ellipsis = false;
    bool selectable = true;
};

} // namespace zr
