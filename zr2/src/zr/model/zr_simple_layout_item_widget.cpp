/*
 * Keeps one row's three parts alive for the widget's whole life and shows them by making them
 * children or not. The label is a child from construction on, while update attaches or detaches
 * the icon and the arrow. A hidden part has no parent here to delete it, so the destructor frees
 * all three itself.
 */
#include "zr/model/zr_simple_layout_item_widget.h"

#include "zr/controls/zr_icon.h"
#include "zr/controls/zr_label.h"
#include "zr/layout/layout_enums.h"

namespace zr {

namespace {
const ZRID kMenuArrowClass = makeZRID("menu-arrow");
}

ZRSimpleLayoutItemWidget::ZRSimpleLayoutItemWidget(ZRID imageId, const qk::ImmutableString& text, bool hasSubSource)
    : ZRBoxLayout(LayoutAxis::X), image(new ZRIcon()), label(new ZRLabel()), arrow(new ZRIcon()) {
    setMainAxisDistribution(LayoutDistribution::Available);
    setPaintOverflowFadeout(false);
    setGapDragMode(LayoutGapDrag::Off);
    setIgnoreDirectInput(true);
    label->setTextAlign(TextAlign::Left);
    label->setSqueezable(true);
    addChildRelative(label, WidgetZRel::After, nullptr);
    update(imageId, text, hasSubSource);
}

ZRSimpleLayoutItemWidget::~ZRSimpleLayoutItemWidget() {
    // The parts are ours whether or not they are shown; take them out before
    // the layout deletes its children.
    for (ZRWidget* part : {static_cast<ZRWidget*>(arrow), static_cast<ZRWidget*>(image),
                           static_cast<ZRWidget*>(label)}) {
        detach(part);
        delete part;
    }
}

// Does nothing for a part that is not shown, so update and the destructor need not check first.
// The part is not deleted and can be added again later.
void ZRSimpleLayoutItemWidget::detach(ZRWidget* child) {
    if (child->getParent() == this) removeChild(child);
}

void ZRSimpleLayoutItemWidget::update(ZRID imageId, const qk::ImmutableString& text, bool hasSubSource) {
    image->setIconClass(imageId);
    if (imageId != 0) {
        image->setIgnoreDirectInput(true);
        // The parent check keeps a repeated update from adding a part that is already shown.
        if (image->getParent() != this) addChildRelative(image, WidgetZRel::After, nullptr);
    } else {
        detach(image);
    }
    label->setText(text);
    if (hasSubSource) {
        arrow->addCSSClass(kMenuArrowClass);
        if (arrow->getParent() != this) addChildRelative(arrow, WidgetZRel::Before, nullptr);
    } else {
        detach(arrow);
    }
}

} // namespace zr
