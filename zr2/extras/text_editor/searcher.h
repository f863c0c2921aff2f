#pragma once

#include "qk/container/signal.h"
#include "qk/string/immutable_string.h"
#include "text_editor/abstract_marker_highlighter.h"

#include <cstdint>

namespace zr {

class Searcher;
class SubstringMatcher;
class ZREditFieldCustom;

// The matches of a Searcher, painted behind the text of its editor; they
// follow every edit and the caret picks the current one.
class SearchMarkerHighlighter : public decorators::AbstractMarkerHighlighter {
public:
    explicit SearchMarkerHighlighter(Searcher& searcher) : searcher(searcher) {}
    void onRebuildMarkers(StyleEdit* edit) override;
    void onCaretChanged(StyleEdit* edit) override;
    void onStyleChanged(StyleEdit* edit, const ZRWidget* widget) override;
    // The colours from the editor's CSS variables, the current ones as fallback.
    void readColors(const ZRWidget& widget);

private:
    friend class Searcher;
    Searcher& searcher;
};

// Plain text search in one editor's text: matches within a line, without
// overlaps, ignoring ASCII letter case unless match case is on; the next
// and previous match wrap around the text.
//
// Every match is counted, but at most kMarkerLimit of them get a marker:
// a window of consecutive matches around the caret. Stepping past either
// end of the window moves it. In a text longer than kImmediateBytes an edit
// drops the markers at once and searches again only after a pause of
// kPauseMs, so typing never waits for a search of the whole text.
//
// UI thread only.
class Searcher {
public:
    static constexpr int kMarkerLimit = 100000;
    static constexpr int kImmediateBytes = 1 << 20;
    static constexpr uint32_t kPauseMs = 150;

    explicit Searcher(ZREditFieldCustom& editField);
    ~Searcher();
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    void findText(const qk::ImmutableString& pattern);
    void findNext(bool backwards);
    void setCaretSelectionToMarker(int index);
    void findClear();

    void setMatchCase(bool on) { matchCase = on; }
    bool getMatchCase() const { return matchCase; }
    // All matches in the text, marked or not.
    int getCount() const { return count; }
    // The current match as an index into the markers; -1 for none.
    int getCurrent() const { return current; }
    // The current match counted among all matches; -1 for none.
    int getCurrentMatch() const { return current < 0 ? -1 : markedFrom + current; }
    // Matches before the first marker.
    int getFirstMarkedMatch() const { return markedFrom; }
    int getUnmarkedCount() const { return count - int(markers.getMarkers().size()); }
    const qk::ImmutableString& getPattern() const { return pattern; }
    SearchMarkerHighlighter& getMarkers() { return markers; }
    const SearchMarkerHighlighter& getMarkers() const { return markers; }
    ZREditFieldCustom& getEditField() { return editField; }

    // Whether the text last searched is long enough that searches wait for
    // a pause in typing.
    bool searchesAfterPause() const { return scannedBytes > kImmediateBytes; }
    bool hasPendingSearch() const { return pauseTimer != 0; }
    // Runs a search that waits for its pause now.
    void flushPendingSearch();

    // Emitted when the matches or the current match change.
    qk::Signal<> changed;
    // Where an incremental search starts again; -1 for nowhere.
    int anchorGlobalOffset = -1;
    TextOfs anchorPosition;

private:
    friend class SearchMarkerHighlighter;
    enum class Pick { Found, Outside, Wrap };

    void onTextChanged(StyleEdit& edit);
    void cancelPendingSearch();
    // Counts every match and marks the window around `focus`, a global offset.
    void buildMarkers(StyleEdit& edit, int focus);
    void scanBlocks(StyleEdit& edit, const SubstringMatcher& matcher, int focus);
    Pick pickNext(int caret, int& index) const;
    Pick pickPrevious(int caret, int& index) const;
    // The last marker that starts at or before `offset`, 0 before the first.
    int markerAtOrBefore(int offset) const;
    void currentFromCaret(const StyleEdit& edit);

    qk::ImmutableString pattern;
    int count = 0;
    int current = -1;
    int markedFrom = 0;
    // Global starts of the nearest matches without a marker on either side
    // of the window; -1 where there are none.
    int prevUnmarkedStart = -1;
    int nextUnmarkedStart = -1;
    int scannedBytes = 0;
    uint32_t pauseTimer = 0;
    bool matchCase = false;
    ZREditFieldCustom& editField;
    SearchMarkerHighlighter markers{*this};
};

} // namespace zr
