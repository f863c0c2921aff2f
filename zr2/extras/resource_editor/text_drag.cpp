/*
 * Starts the drag with the text twice, as the DragString to be dropped and as the label to be
 * seen, and scales the label's offset by the source widget's own density.
 */
#include "resource_editor/text_drag.h"

#include "zr/dragdrop/drag_drop.h"
#include "zr/dragdrop/zr_drag_info_text_widget.h"

namespace zr {

namespace {

// In design units.
constexpr int kDragOffset = 15;

} // namespace

void startTextDrag(ZRWidget& from, const qk::ImmutableString& text) {
    auto* image = new ZRDragInfoTextWidget();
    image->setText(text);
    DragDrop::startDragDrop(&from, new DragString(text), image,
                            from.dimConv().dipToPx(qk::Vec2T<int>{kDragOffset, kDragOffset}));
}

} // namespace zr
