/*
 * Lays text out with Pango on a FreeType font map and answers caret questions from that layout.
 * The constructor builds map, context and layout once, setText() swaps the text, and the queries
 * read whatever was set last. text_ must hold the same bytes as the layout, because Pango's byte
 * indices are walked through it.
 */
#include "pango_cursor.h"

#include <pango/pangoft2.h>

namespace zr::test {

PangoCursor::PangoCursor() {
    fontMap_ = pango_ft2_font_map_new();
    context_ = pango_font_map_create_context(fontMap_);
    layout_ = pango_layout_new(context_);
    PangoFontDescription* desc = pango_font_description_from_string("DejaVu Sans 16px");
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);
}

PangoCursor::~PangoCursor() {
    g_object_unref(layout_);
    g_object_unref(context_);
    g_object_unref(fontMap_);
}

void PangoCursor::setText(std::string_view utf8) {
    text_ = std::string(utf8);
    pango_layout_set_text(layout_, text_.data(), int(text_.size()));
}

int PangoCursor::moveVisually(int at, int direction) const {
    int index = 0, trailing = 0;
    pango_layout_move_cursor_visually(layout_, TRUE, at, 0, direction, &index, &trailing);
    // Pango reports a step off the start as -1 and one past the end as G_MAXINT; neither may be
    // used as an index.
    if (index < 0 || index == G_MAXINT) return at;
    // Pango names a character and how many characters to go past it: index 2 with trailing 1 on a
    // two-byte letter gives offset 4.
    const char* p = text_.data() + index;
    for (; trailing > 0; --trailing)
        p = g_utf8_next_char(p);
    return int(p - text_.data());
}

int PangoCursor::strongX(int at) const {
    PangoRectangle strong, weak;
    pango_layout_get_cursor_pos(layout_, at, &strong, &weak);
    return strong.x;
}

int PangoCursor::hitTest(float x) const {
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout_, int(x * PANGO_SCALE), 0, &index, &trailing);
    const char* p = text_.data() + index;
    for (; trailing > 0; --trailing)
        p = g_utf8_next_char(p);
    return int(p - text_.data());
}

bool PangoCursor::rightToLeft() const {
    return pango_layout_line_get_resolved_direction(pango_layout_get_line_readonly(layout_, 0)) ==
           PANGO_DIRECTION_RTL;
}

namespace {

template <typename Pick> std::vector<int> offsetsWhere(PangoLayout* layout, const std::string& text, Pick pick) {
    int count = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &count);
    std::vector<int> out;
    const char* p = text.data();
    for (int i = 0; i < count; ++i) {
        if (pick(attrs[i])) out.push_back(int(p - text.data()));
        // There is one attribute more than there are characters, for the end of the text, so the
        // pointer must stop there: "ab" yields offsets 0, 1 and 2.
        if (size_t(p - text.data()) < text.size()) p = g_utf8_next_char(p);
    }
    return out;
}

} // namespace

std::vector<int> PangoCursor::wordStarts() const {
    return offsetsWhere(layout_, text_, [](const PangoLogAttr& a) { return a.is_word_start != 0; });
}

std::vector<int> PangoCursor::cursorPositions() const {
    return offsetsWhere(layout_, text_, [](const PangoLogAttr& a) { return a.is_cursor_position != 0; });
}

} // namespace zr::test
