/*
 * Shows a tooltip's marked-up text through a read-only edit field kept as a child. The constructor
 * sets the field up before giving it the markup, and setText then updates the base tooltip's copy
 * and the field together. Sizing asks the field for its preferred size within the insets, and
 * resizing fits it into the padding rect.
 */
#include "zr/text/zr_markup_tooltip.h"

#include "zr/text/zr_edit_field.h"

#include <algorithm>

namespace zr {

ZRMarkupTooltip::ZRMarkupTooltip(ZRWidget* targetWidget, const qk::ImmutableString& markup)
    : ZRTooltip(targetWidget), content(new ZREditField()) {
    content->setReadOnly(true);
    content->setMultiline(true);
    content->setWrapping(true);
    content->setTightWrap(true);
    content->setAdaptToContentSize(true);
    content->setStyling(true);
    content->setIsFocusable(false);
    content->setIgnoreInput(true);
    content->setGravity(Gravity::All);
    addChildRelative(content, WidgetZRel::Before, nullptr);
    setText(markup);
}

void ZRMarkupTooltip::setText(const qk::ImmutableString& markup) {
    // The plain tooltip keeps the text too: the manager and the tests read it.
    ZRTooltip::setText(markup);
    content->setText(markup);
}

qk::ImmutableString ZRMarkupTooltip::getText() const {
    return ZRTooltip::getText();
}

void ZRMarkupTooltip::onPaint(DrawList*, PaintProps&, const qk::RectT<int>&) {}

PreferredSize ZRMarkupTooltip::onCalculatePreferredContentSize(SizeConstraints constraints) {
    const qk::EdgeInset pad = getPadding(), outer = getOuterInset();
    const int insets = pad.left + pad.right + outer.left + outer.right;
    SizeConstraints inner;
    // With insets of 16, a limit of 200 leaves 184 and a limit of 10 leaves 1, so the cast gets no
    // negative number.
    if (constraints.width < SizeConstraints::kNone)
        inner.width = uint16_t(std::max(1, int(constraints.width) - insets));
    PreferredSize size = content->getPreferredSize(inner);
    // Equal bounds leave the layout no range to stretch or squeeze.
    size.minWidth = size.maxWidth = size.prefWidth;
    size.minHeight = size.maxHeight = size.prefHeight;
    size.dependency = 2;
    return size;
}

void ZRMarkupTooltip::onResized(qk::Vec2T<int> oldSize) {
    ZRTooltip::onResized(oldSize);
    content->setRect(getPaddingRect());
}

} // namespace zr
