/*
 * Fills the background of the whole line that holds the caret, and of no line while a selection
 * exists.
 */
#include "text_editor/line_highlighter.h"

#include "zr/text/style_edit.h"
#include "zr/text/style_edit_listener.h"

namespace zr::decorators {

qk::RectT<int> blockLineRect(const TextPaintProps& props) {
    // Starts at 0 rather than translate.x, so the fill ignores horizontal shifts.
    return {0, props.translate.y, props.layoutWidth, props.block->height};
}

void LineHighlighter::onPaintBlockBackground(DrawList* list, StyleEdit* edit, const TextPaintProps* props, bool) {
    if (props->block != edit->caret.pos.block || edit->selectionIsSelected()) return;
    props->listener->drawRectFill(list, blockLineRect(*props), color);
}

} // namespace zr::decorators
