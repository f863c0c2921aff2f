#pragma once

#include "qk/container/signal.h"
#include "qk/string/immutable_string.h"
#include "text_editor/abstract_marker_highlighter.h"

namespace zr {

class Searcher;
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
// UI thread only.
class Searcher {
public:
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
    int getCount() const { return count; }
    int getCurrent() const { return current; }
    const qk::ImmutableString& getPattern() const { return pattern; }
    SearchMarkerHighlighter& getMarkers() { return markers; }
    const SearchMarkerHighlighter& getMarkers() const { return markers; }
    ZREditFieldCustom& getEditField() { return editField; }

    // Emitted when the matches or the current match change.
    qk::Signal<> changed;
    // Where an incremental search starts again; -1 for nowhere.
    int anchorGlobalOffset = -1;
    TextOfs anchorPosition;

private:
    friend class SearchMarkerHighlighter;
    void buildMarkers(StyleEdit& edit);

    qk::ImmutableString pattern;
    int count = 0;
    int current = -1;
    bool matchCase = false;
    ZREditFieldCustom& editField;
    SearchMarkerHighlighter markers{*this};
};

} // namespace zr
