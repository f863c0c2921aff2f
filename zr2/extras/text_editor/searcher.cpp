/*
 * Finds the matches of a pattern in an editor's text, keeps a sorted window of them as markers and
 * moves the caret and selection from one to another. New patterns, text changes and steps out of
 * the window all end in buildMarkers, which resets the window, scans the blocks and picks the
 * current match from the caret. The highlighter reports text and caret changes back to its
 * Searcher. After an edit in a long text a timer puts the scan off, so code that needs the markers
 * has to flush it first.
 */
#include "text_editor/searcher.h"

#include "text_editor/substring_matcher.h"
#include "zr/async/event_loop.h"
#include "zr/text/style_edit.h"
#include "zr/text/zr_edit_field_custom.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

namespace zr {

using Marker = decorators::AbstractMarkerHighlighter::Marker;

// ---- Markers ----------------------------------------------------------------------

void SearchMarkerHighlighter::onRebuildMarkers(StyleEdit* edit) {
    // Matches follow the text: search again for the same pattern.
    searcher.onTextChanged(*edit);
}

void SearchMarkerHighlighter::onCaretChanged(StyleEdit* edit) {
    if (searcher.count <= 0 || searcher.pattern.empty() || markers.empty()) return;
    const int caret = edit->caretGetGlobalOfs();
    // A caret among matches that have no marker takes the window along.
    const bool beforeWindow = searcher.markedFrom > 0 && caret < markers.front().globalStart;
    const bool afterWindow = searcher.nextUnmarkedStart >= 0 && caret >= searcher.nextUnmarkedStart;
    if (beforeWindow || afterWindow) {
        searcher.buildMarkers(*edit, caret);
        return;
    }
    // Between two adjacent matches the caret ends one and starts the next:
    // the current one stays.
    const int current = searcher.current;
    // With matches of ab at 0 and 2 and the caret at 2, match 0 stays current if it was, although
    // markerAtOrBefore would give match 1.
    if (current >= 0 && current < int(markers.size()) && markers[size_t(current)].globalStart <= caret &&
        caret <= markers[size_t(current)].globalStart + int(searcher.pattern.size()))
        return;
    const int index = searcher.markerAtOrBefore(caret);
    if (index == current) return;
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
    // The timer's callback holds this, so it must not outlive the Searcher.
    cancelPendingSearch();
    // The engine must not keep painting through a highlighter that is gone.
    if (markers.getList() != nullptr) editField.engine().removeSyntaxHighlighter(&markers);
}

void Searcher::onTextChanged(StyleEdit& edit) {
    // The length tested is that of the last scan, not of the edited text. An empty pattern only
    // needs the old state cleared.
    if (pattern.empty() || !searchesAfterPause()) {
        buildMarkers(edit, edit.caretGetGlobalOfs());
        return;
    }
    // The markers are gone already (their lines may be too); the count
    // stays for the label until the search after the pause.
    current = -1;
    nextUnmarkedStart = -1;
    cancelPendingSearch();
    pauseTimer = async::EventLoop::current().setTimeout(
        [this] {
            // This timer has fired, so its id is dropped before buildMarkers would try to cancel
            // it.
            pauseTimer = 0;
            StyleEdit& engine = editField.engine();
            buildMarkers(engine, engine.caretGetGlobalOfs());
        },
        kPauseMs);
}

void Searcher::cancelPendingSearch() {
    if (pauseTimer != 0) async::EventLoop::current().clearTimeout(pauseTimer);
    pauseTimer = 0;
}

void Searcher::flushPendingSearch() {
    if (pauseTimer == 0) return;
    cancelPendingSearch();
    StyleEdit& engine = editField.engine();
    buildMarkers(engine, engine.caretGetGlobalOfs());
}

void Searcher::buildMarkers(StyleEdit& edit, int focus) {
    cancelPendingSearch();
    // Taken before the reset so that listeners also hear of the last match going away; going from
    // nothing to nothing stays silent.
    const bool had = !markers.getMarkers().empty() || count > 0;
    markers.clearMarkers();
    count = 0;
    current = -1;
    markedFrom = 0;
    prevUnmarkedStart = nextUnmarkedStart = -1;
    if (!pattern.empty()) {
        const SubstringMatcher matcher(pattern.view(), matchCase);
        scanBlocks(edit, matcher, focus);
        currentFromCaret(edit);
    }
    if (had || count > 0) changed.emit();
}

// Example with 130000 matches, 70000 of them before the focus: the ring ends with matches 20000 to
// 69999 and after takes 70000 to 119999, so markedFrom is 20000, prevUnmarkedStart is the start of
// match 19999 and nextUnmarkedStart that of match 120000, counting from 0.
void Searcher::scanBlocks(StyleEdit& edit, const SubstringMatcher& matcher, int focus) {
    // Matches before the focus go through a ring that keeps the latest half
    // window of them; the rest of the window is filled from the focus on.
    struct Hit {
        TextBlock* block;
        int ofs;
        int globalStart;
    };
    const size_t keepBefore = size_t(kMarkerLimit / 2);
    std::vector<Hit> ring;
    size_t ringNext = 0;
    int before = 0;
    std::vector<Marker> after;
    const int length = int(matcher.size());
    int blockStart = 0;
    for (TextBlock* block = edit.firstBlock(); block != nullptr; block = block->nextBlock()) {
        const std::string_view text = block->str.view();
        // Going on from the end of a match rules out overlaps: aa in aaaa matches at 0 and 2. The
        // pattern must not be empty, or the position would not advance.
        for (size_t at = matcher.find(text, 0); at != SubstringMatcher::npos;
             at = matcher.find(text, at + size_t(length))) {
            const Hit hit{block, int(at), blockStart + int(at)};
            ++count;
            if (hit.globalStart < focus) {
                ++before;
                if (ring.size() < keepBefore) {
                    ring.push_back(hit);
                    continue;
                }
                // The slot at ringNext holds the oldest hit; the last one pushed out is the
                // nearest match before the window.
                prevUnmarkedStart = ring[ringNext].globalStart;
                ring[ringNext] = hit;
                ringNext = (ringNext + 1) % keepBefore;
            } else if (ring.size() + after.size() < size_t(kMarkerLimit)) {
                after.push_back({TextOfs{block, hit.ofs}, TextOfs{block, hit.ofs + length}, hit.globalStart});
            } else if (nextUnmarkedStart < 0) {
                nextUnmarkedStart = hit.globalStart;
            }
        }
        blockStart += block->length();
    }
    scannedBytes = blockStart;
    markedFrom = before - int(ring.size());
    std::vector<Marker>& list = markers.markers;
    list.reserve(ring.size() + after.size());
    for (size_t i = 0; i < ring.size(); ++i) {
        // A full ring has its oldest hit at ringNext, and in one not yet full ringNext is still 0.
        // Either way the list comes out in text order, which the binary searches rely on.
        const Hit& h = ring[(ringNext + i) % ring.size()];
        list.push_back({TextOfs{h.block, h.ofs}, TextOfs{h.block, h.ofs + length}, h.globalStart});
    }
    list.insert(list.end(), after.begin(), after.end());
}

int Searcher::markerAtOrBefore(int offset) const {
    const auto& list = markers.getMarkers();
    const auto it = std::upper_bound(list.begin(), list.end(), offset,
                                     [](int o, const Marker& m) { return o < m.globalStart; });
    // With starts 0, 3 and 6, offset 4 gives marker 1. An empty list gives 0 as well, so callers
    // check for that first.
    return it == list.begin() ? 0 : int(it - list.begin()) - 1;
}

void Searcher::currentFromCaret(const StyleEdit& edit) {
    current = markers.getMarkers().empty() ? -1 : markerAtOrBefore(edit.caretGetGlobalOfs());
}

void Searcher::findText(const qk::ImmutableString& text) {
    pattern = text;
    StyleEdit& edit = editField.engine();
    buildMarkers(edit, edit.caretGetGlobalOfs());
}

// The first match that starts at or after the caret, when the window can
// tell; Outside when it may be a match without a marker.
Searcher::Pick Searcher::pickNext(int caret, int& index) const {
    const auto& list = markers.getMarkers();
    const auto it = std::lower_bound(list.begin(), list.end(), caret,
                                     [](const Marker& m, int o) { return m.globalStart < o; });
    // Past the last marker an unmarked match may still follow; if none does, the search wraps.
    if (it == list.end()) return nextUnmarkedStart >= 0 ? Pick::Outside : Pick::Wrap;
    // The first marker is the answer only if no unmarked match lies between the caret and it.
    if (it == list.begin() && markedFrom > 0 && prevUnmarkedStart >= caret) return Pick::Outside;
    index = int(it - list.begin());
    return Pick::Found;
}

// The match before the first one that ends at or after the caret.
Searcher::Pick Searcher::pickPrevious(int caret, int& index) const {
    const auto& list = markers.getMarkers();
    const int length = int(pattern.size());
    // With ab at 0, 3 and 6 and the caret at 5, the first end at or after 5 is that of match 1, so
    // the step goes to match 0 and not to the match the caret has just ended.
    const auto it = std::lower_bound(list.begin(), list.end(), caret,
                                     [length](const Marker& m, int o) { return m.globalStart + length < o; });
    if (it == list.begin()) return markedFrom > 0 ? Pick::Outside : Pick::Wrap;
    if (it == list.end() && nextUnmarkedStart >= 0 && nextUnmarkedStart + length < caret) return Pick::Outside;
    index = int(it - list.begin()) - 1;
    return Pick::Found;
}

void Searcher::findNext(bool backwards) {
    // While a search waits there are no markers, and the step would do nothing.
    flushPendingSearch();
    if (markers.getMarkers().empty()) return;
    StyleEdit& edit = editField.engine();
    const int caret = edit.caretGetGlobalOfs();
    const auto pick = [&](int& index) { return backwards ? pickPrevious(caret, index) : pickNext(caret, index); };
    int index = 0;
    Pick found = pick(index);
    if (found == Pick::Outside) {
        // Same caret, new window around it, so the second pick can see the neighbours.
        buildMarkers(edit, caret);
        found = pick(index);
    }
    if (found == Pick::Wrap) {
        // Around to the first or the last match of the whole text.
        const bool held = backwards ? nextUnmarkedStart < 0 : markedFrom == 0;
        // INT_MAX puts every match before the focus, so the window ends with the last one; 0 makes
        // it begin with the first.
        if (!held) buildMarkers(edit, backwards ? INT_MAX : 0);
        index = backwards ? int(markers.getMarkers().size()) - 1 : 0;
    }
    setCaretSelectionToMarker(index);
}

void Searcher::setCaretSelectionToMarker(int index) {
    const auto& list = markers.getMarkers();
    if (index < 0 || index >= int(list.size())) return;
    // Set before the caret moves, so that onCaretChanged finds the caret at the end of the current
    // match and keeps it.
    current = index;
    const Marker marker = list[size_t(index)];
    StyleEdit& edit = editField.engine();
    edit.selectionSelect(marker.start, marker.end);
    edit.caretPlace(marker.end.block, marker.end.ofs, false, false);
    // SearchBox::find compares the caret with this position to tell whether the same search goes
    // on.
    anchorPosition = marker.end;
    anchorGlobalOffset = marker.globalStart + int(pattern.size());
    edit.caretUpdatePos();
    edit.selectionCorrectOrder();
    edit.scrollIfNeeded(true, true, false);
    editField.checkCaretChange(true);
    changed.emit();
}

void Searcher::findClear() {
    cancelPendingSearch();
    const bool had = !markers.getMarkers().empty() || count > 0;
    anchorPosition = TextOfs();
    anchorGlobalOffset = -1;
    markers.clearMarkers();
    count = 0;
    current = -1;
    markedFrom = 0;
    prevUnmarkedStart = nextUnmarkedStart = -1;
    if (had) changed.emit();
}

} // namespace zr
