/*
 * Paints filled backgrounds behind marked text ranges during an editor's paint pass. A change
 * empties the marker list and lets onRebuildMarkers fill it; the list must then be sorted by
 * globalStart, because onBeginPaint finds the first marker by binary search. From there cursor
 * moves forward as blocks are painted, so blocks must arrive in text order. After a pass cursor is
 * -1 again, and block painting then does nothing.
 */
#include "text_editor/abstract_marker_highlighter.h"

#include "qk/math/region.h"
#include "zr/text/style_edit.h"
#include "zr/text/style_edit_listener.h"

#include <algorithm>

namespace zr::decorators {

namespace {

int fragmentEnd(const TextFragment& f) { return int(f.ofs + f.len); }

} // namespace

bool AbstractMarkerHighlighter::Marker::isFragmentSelected(const TextBlock* block, const TextFragment* f) const {
    if (start.block == end.block) {
        // A fragment that ends exactly where the marker starts is outside: ofs 4 and len 4 do not
        // meet a start of 8.
        return block == start.block && start.ofs < fragmentEnd(*f) && end.ofs >= int(f->ofs);
    }
    if (block == start.block) return fragmentEnd(*f) > start.ofs;
    if (block == end.block) return int(f->ofs) < end.ofs;
    // Strictly between the two: every fragment.
    for (const TextBlock* b = start.block != nullptr ? start.block->nextBlock() : nullptr; b != nullptr && b != end.block;
         b = b->nextBlock()) {
        if (b == block) return true;
    }
    return false;
}

void AbstractMarkerHighlighter::clearMarkers() {
    markers.clear();
    cursor = -1;
}

void AbstractMarkerHighlighter::onChange(StyleEdit* edit) {
    clearMarkers();
    onRebuildMarkers(edit);
}

void AbstractMarkerHighlighter::onBeginPaint(DrawList*, StyleEdit* edit, TextBlock* first, const qk::RectT<int>&,
                                            qk::Vec2T<int>, TextProps*) {
    cursor = -1;
    if (first == nullptr) return;
    const int firstStart = edit->textOfsGetGlobalOfs(TextOfs{first, 0});
    // With markers at 5, 40 and 90 and a first block at 40, cursor becomes 1; markers that start
    // in earlier blocks are skipped.
    auto it = std::lower_bound(markers.begin(), markers.end(), firstStart,
                               [](const Marker& m, int offset) { return m.globalStart < offset; });
    if (it != markers.end()) cursor = int(it - markers.begin());
}

void AbstractMarkerHighlighter::onEndPaint(DrawList*, StyleEdit*) { cursor = -1; }

void AbstractMarkerHighlighter::onPaintBlockBackground(DrawList* list, StyleEdit* edit, const TextPaintProps* props,
                                                       bool) {
    TextBlock* block = props->block;
    // A block in which no marker starts leaves cursor alone, waiting for the block it points to.
    if (cursor < 0 || cursor >= int(markers.size()) || markers[size_t(cursor)].start.block != block) return;
    const TextOfs caret = edit->caret.pos;
    const bool caretBlock = caret.block == block;
    // Collected during the walk and filled after it, so the line highlight lies underneath.
    qk::Region normal, active, contents;
    bool lineFilled = false;
    const std::vector<TextFragment>& frags = block->fragments;
    int first = edit->textBlockFindFragmentIndex(*block, markers[size_t(cursor)].start.ofs, false);
    size_t f = size_t(std::max(first, 0));
    // Markers and fragments both run in text order and markers never
    // overlap, so one walk over each finds every overlap.
    for (size_t m = size_t(cursor); m < markers.size() && markers[m].start.block == block; ++m) {
        const Marker& marker = markers[m];
        // f moves only past fragments that end at or before the marker's start, since one fragment
        // can hold several markers: with a fragment 0..20, markers 2..5 and 9..12 both start from
        // it.
        while (f < frags.size() && fragmentEnd(frags[f]) <= marker.start.ofs)
            ++f;
        // Both ends count, so a caret at 7 activates the marker 3..7.
        const bool holdsCaret = caretBlock && marker.start.ofs <= caret.ofs && caret.ofs <= marker.end.ofs;
        for (size_t i = f; i < frags.size() && int(frags[i].ofs) < marker.end.ofs; ++i) {
            if (caretBlock && !lineFilled) {
                lineFilled = true;
                const qk::RectT<int> line{0, props->translate.y, props->layoutWidth, block->height};
                props->listener->drawRectFill(list, line, lineHighlightColor);
            }
            qk::Region& target = holdsCaret ? active : normal;
            edit->textFragmentBuildSelectionRegion(block->fragments[i], props, marker.start, marker.end, target,
                                                   contents);
        }
    }
    while (cursor < int(markers.size()) && markers[size_t(cursor)].start.block == block) ++cursor;
    if (cursor >= int(markers.size())) cursor = -1;
    for (int32_t r = 0; r < normal.count(); ++r) props->listener->drawRectFill(list, normal.rect(r), markerColor);
    for (int32_t r = 0; r < active.count(); ++r) props->listener->drawRectFill(list, active.rect(r), activeMarkerColor);
}

} // namespace zr::decorators
