#pragma once

#include "zr/widget/zr_tooltip.h"

namespace zr {

class ZREditField;

// A tooltip whose text is the edit field's inline markup ("<hr>" rules,
// "<bold>", "<italic>", "<u>", "<color ...>" runs) drawn as such, for widgets
// that hand it to the tooltip manager as their custom tooltip. The plain
// tooltip lives below the text engine and shows its text as written.
class ZRMarkupTooltip : public ZRTooltip {
    ZR_TYPED_OBJECT(ZRMarkupTooltip, ZRTooltip)

public:
    ZRMarkupTooltip(ZRWidget* target, const qk::ImmutableString& markup);

    void setText(const qk::ImmutableString& text) override;
    qk::ImmutableString getText() const override;
    ZREditField* getContentField() const { return content; }

    // The field draws the text; the tooltip draws only its own box.
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onResized(qk::Vec2T<int> oldSize) override;

private:
    ZREditField* content = nullptr; // a child
};

} // namespace zr
