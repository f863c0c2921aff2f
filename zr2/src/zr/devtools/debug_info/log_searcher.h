#pragma once

#include "qk/string/immutable_string.h"
#include "zr/devtools/debug_info/log_widget_text_pos.h"

#include <string_view>
#include <vector>

namespace zr {

class ZRLogWidget;

// Incremental find in a log widget's lines: keeps every match sorted by row
// and offset, a cursor that next and previous start from, and the active
// match. Searching runs a bounded slice per process pass, so huge logs never
// stall a frame; the generation counts changes that highlighting must see.
//
// UI thread only.
class LogSearcher {
public:
    // Line bytes searched per slice at most (the slice ends after the line
    // that crosses it).
    static constexpr int64_t kSliceBytes = 0x200000;

    explicit LogSearcher(ZRLogWidget& widget) : widget(widget) {}

    void findText(const qk::ImmutableString& text) { findText(text, matchCase); }
    void findText(const qk::ImmutableString& text, bool matchCase);
    void findText(bool matchCase) { findText(searchText, matchCase); }
    // Searches the next slice of rows. Reports whether anything a view shows
    // moved: new matches, another active one, or the end reached.
    bool findMore();
    void findNext(bool wrap);
    void findPrev(bool wrap);
    // The first match at or after p; -1 without matches; past the end, 0
    // with wrap and -1 without.
    int findResultIdx(LogWidgetTextPos p, bool wrap) const;
    void findClear();
    void findClearResults();
    void showActiveResultIdx(bool show);
    void scrollToActiveResult();
    void mouseSetCursor(LogWidgetTextPos p);
    void setCursor(LogWidgetTextPos p) { cursor = p; }

    // First occurrence of a lower-case needle in the haystack compared
    // lower-cased byte by byte; -1 when none.
    static int caseInsensitiveFind(std::string_view haystack, std::string_view lowerNeedle);

    const qk::ImmutableString& getSearchText() const { return searchText; }
    const std::vector<LogWidgetTextPos>& getResults() const { return results; }
    LogWidgetTextPos getCursor() const { return cursor; }
    int getActiveResult() const { return activeResult; }
    int getGeneration() const { return generation; }
    bool getMatchCase() const { return matchCase; }
    bool getShowActive() const { return showActive; }
    int getNextRow() const { return nextRow; }

private:
    // Number of matches before p.
    int lowerBound(LogWidgetTextPos p) const;
    // Searches rows from `from` on until the byte budget is spent; the row
    // after the last one searched.
    int doFind(int from, int to);
    void dropResults();
    void changed();

    qk::ImmutableString searchText;
    ZRLogWidget& widget;
    std::vector<LogWidgetTextPos> results;
    LogWidgetTextPos cursor;
    int32_t activeResult = -1;
    int32_t nextRow = 0;
    int32_t generation = 0;
    bool matchCase = true;
    bool showActive = true;
    bool jumpPending = false;
};

} // namespace zr
