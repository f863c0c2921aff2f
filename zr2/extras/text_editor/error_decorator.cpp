#include "text_editor/error_decorator.h"

#include "text_editor/line_highlighter.h"
#include "zr/text/style_edit_listener.h"
#include "zr/text/text_block.h"

#include <algorithm>

namespace zr::decorators {

void ErrorDecorator::onBeginPaint(DrawList*, StyleEdit*, TextBlock* first, const qk::RectT<int>&, qk::Vec2T<int>,
                                  TextProps*) {
    cursor = -1;
    if (first == nullptr) return;
    auto it = std::lower_bound(records.begin(), records.end(), first->lineNr,
                               [](const Record& r, int line) { return r.line < line; });
    if (it != records.end()) cursor = int(it - records.begin());
}

void ErrorDecorator::onPaintBlockBackground(DrawList* list, StyleEdit*, const TextPaintProps* props, bool) {
    if (cursor < 0 || cursor >= int(records.size()) || records[size_t(cursor)].line != props->block->lineNr) return;
    props->listener->drawRectFill(list, blockLineRect(*props), qk::Color(kLineColor));
    const int line = props->block->lineNr;
    while (cursor < int(records.size()) && records[size_t(cursor)].line == line) ++cursor;
}

} // namespace zr::decorators
