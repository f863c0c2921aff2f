#include "text_editor/searcher.h"

#include "zr/text/style_edit.h"
#include "zr/text/zr_edit_field_custom.h"

#include <algorithm>
#include <string_view>

namespace zr {

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

size_t findIn(std::string_view text, std::string_view pattern, size_t from, bool matchCase) {
    if (matchCase) return text.find(pattern, from);
    if (pattern.size() > text.size()) return std::string_view::npos;
    for (size_t at = from; at + pattern.size() <= text.size(); ++at) {
        size_t k = 0;
        while (k < pattern.size() && lowerAscii(text[at + k]) == lowerAscii(pattern[k])) ++k;
        if (k == pattern.size()) return at;
    }
    return std::string_view::npos;
}

} // namespace

// ---- Markers ----------------------------------------------------------------------

void SearchMarkerHighlighter::onRebuildMarkers(StyleEdit* edit) {
    // Matches follow the text: search again for the same pattern.
    searcher.buildMarkers(*edit);
}

void SearchMarkerHighlighter::onCaretChanged(StyleEdit* edit) {
    if (searcher.count <= 0 || searcher.pattern.empty() || markers.empty()) return;
    const int caret = edit->caretGetGlobalOfs();
    auto it = std::upper_bound(markers.begin(), markers.end(), caret,
                               [](int offset, const Marker& m) { return offset < m.globalStart; });
    const int index = it == markers.begin() ? 0 : int(it - markers.begin()) - 1;
    if (index == searcher.current) return;
    searcher.current = index;
    searcher.changed.emit();
}

void SearchMarkerHighlighter::readColors(const ZRWidget& widget) {
    lineHighlightColor = widget.getCSSVarColor("--text-editor-line-highlight-background", lineHighlightColor);
    markerColor = widget.getCSSVarColor("--text-editor-find-highlight-background", markerColor);
    activeMarkerColor = widget.getCSSVarColor("--text-editor-find-highlight-background-active", activeMarkerColor);
}

void SearchMarkerHighlighter::onStyleChanged(StyleEdit*, const ZRWidget* widget) {
    if (widget != nullptr) readColors(*widget);
}

// ---- Searching --------------------------------------------------------------------

Searcher::Searcher(ZREditFieldCustom& field) : editField(field) { markers.readColors(field); }

Searcher::~Searcher() {
    // The engine must not keep painting through a highlighter that is gone.
    if (markers.getList() != nullptr) editField.engine().removeSyntaxHighlighter(&markers);
}

void Searcher::buildMarkers(StyleEdit& edit) {
    const bool had = !markers.getMarkers().empty() || count > 0;
    markers.clearMarkers();
    count = 0;
    if (!pattern.empty()) {
        const std::string_view needle = pattern.view();
        int blockStart = 0;
        for (TextBlock* block = edit.firstBlock(); block != nullptr; block = block->nextBlock()) {
            const std::string_view text = block->str.view();
            for (size_t at = findIn(text, needle, 0, matchCase); at != std::string_view::npos;
                 at = findIn(text, needle, at + needle.size(), matchCase)) {
                const int ofs = int(at);
                markers.markers.push_back({TextOfs{block, ofs}, TextOfs{block, ofs + int(needle.size())}, blockStart + ofs});
                ++count;
            }
            blockStart += block->length();
        }
    }
    if (had || count > 0) changed.emit();
}

void Searcher::findText(const qk::ImmutableString& text) {
    pattern = text;
    buildMarkers(editField.engine());
}

void Searcher::findNext(bool backwards) {
    const auto& list = markers.getMarkers();
    if (list.empty()) return;
    const int caret = editField.engine().caretGetGlobalOfs();
    const int length = int(pattern.size());
    int index;
    if (!backwards) {
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& m) { return m.globalStart >= caret; });
        index = it != list.end() ? int(it - list.begin()) : 0;
    } else {
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const auto& m) { return m.globalStart + length >= caret; });
        const int i = int(it - list.begin());
        index = it == list.end() || i == 0 ? int(list.size()) - 1 : i - 1;
    }
    setCaretSelectionToMarker(index);
}

void Searcher::setCaretSelectionToMarker(int index) {
    const auto& list = markers.getMarkers();
    if (index < 0 || index >= int(list.size())) return;
    current = index;
    const decorators::AbstractMarkerHighlighter::Marker marker = list[size_t(index)];
    StyleEdit& edit = editField.engine();
    edit.selectionSelect(marker.start, marker.end);
    edit.caretPlace(marker.end.block, marker.end.ofs, false, false);
    anchorPosition = marker.end;
    anchorGlobalOffset = marker.globalStart + int(pattern.size());
    edit.caretUpdatePos();
    edit.selectionCorrectOrder();
    edit.scrollIfNeeded(true, true, false);
    editField.checkCaretChange(true);
    changed.emit();
}

void Searcher::findClear() {
    const bool had = !markers.getMarkers().empty() || count > 0;
    anchorPosition = TextOfs();
    anchorGlobalOffset = -1;
    markers.clearMarkers();
    count = 0;
    current = -1;
    if (had) changed.emit();
}

} // namespace zr
