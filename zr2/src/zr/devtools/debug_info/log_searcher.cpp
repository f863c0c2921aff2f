/*
 * Runs a text search over the log's rows that can stop and resume. findText starts over and
 * searches a first slice; findMore continues from nextRow and requests another layout pass while
 * rows remain. Rows and offsets are visited in ascending order, which keeps results sorted, and
 * the binary searches behind next, previous and mouse positioning depend on that. A raised
 * generation tells the views that the highlighting has to be refreshed.
 */
#include "zr/devtools/debug_info/log_searcher.h"

#include "zr/devtools/debug_info/zr_log_widget.h"
#include "zr/devtools/debug_info/zr_log_widget_search_box.h"

#include <algorithm>
#include <cctype>

namespace zr {

namespace {

// std::tolower is undefined for negative values other than EOF, so bytes above 127 must become
// unsigned first.
unsigned char lowerByte(char c) {
    return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

int LogSearcher::caseInsensitiveFind(std::string_view haystack, std::string_view lowerNeedle) {
    // Without this test the unsigned subtraction below would wrap around and the loop would read
    // past the end.
    if (lowerNeedle.size() > haystack.size()) return -1;
    const size_t last = haystack.size() - lowerNeedle.size();
    for (size_t i = 0; i <= last; ++i) {
        size_t k = 0;
        while (k < lowerNeedle.size() && lowerByte(haystack[i + k]) == static_cast<unsigned char>(lowerNeedle[k])) ++k;
        if (k == lowerNeedle.size()) return int(i);
    }
    return -1;
}

int LogSearcher::lowerBound(LogWidgetTextPos p) const {
    return int(std::lower_bound(results.begin(), results.end(), p) - results.begin());
}

void LogSearcher::changed() {
    ++generation;
    widget.invalidateLayout(1);
}

// Leaves the cursor and the search text alone, so a new search still starts from where the user
// was.
void LogSearcher::dropResults() {
    results.clear();
    activeResult = -1;
    nextRow = 0;
    jumpPending = false;
}

void LogSearcher::findText(const qk::ImmutableString& text, bool caseSensitive) {
    // Repeating the current search keeps its matches and progress and at most shows the active
    // match again.
    if (text.view() == searchText.view() && caseSensitive == matchCase) {
        if (!showActive) {
            showActive = true;
            ++generation;
        }
        return;
    }
    if (!text.empty()) {
        changed();
        searchText = text;
        matchCase = caseSensitive;
        showActive = true;
        dropResults();
        // Must follow dropResults, which clears the flag. It makes findMore scroll to a match once
        // the right one is known.
        jumpPending = true;
        findMore();
        return;
    }
    matchCase = caseSensitive;
    if (!searchText.empty()) {
        changed();
        dropResults();
        searchText = qk::ImmutableString();
    }
    scrollToActiveResult();
}

// The search text must not be empty: an empty needle matches without advancing and the inner loop
// would never end. findMore checks this before calling.
int LogSearcher::doFind(int from, int to) {
    const std::string_view needle = searchText.view();
    const qk::ImmutableString lowered = matchCase ? qk::ImmutableString() : searchText.toLower();
    int64_t budget = kSliceBytes;
    for (int row = from; row < to; ++row) {
        const qk::ImmutableString line = widget.getMemLogSource().getRowText(row);
        const std::string_view text = line.view();
        size_t at = 0;
        while (at + needle.size() <= text.size()) {
            const int found = matchCase ? [&] {
                const size_t pos = text.find(needle, at);
                return pos == std::string_view::npos ? -1 : int(pos);
            }()
                                        : [&] {
                                              const int pos = caseInsensitiveFind(text.substr(at), lowered.view());
                                              return pos < 0 ? -1 : int(at) + pos;
                                          }();
            if (found < 0) break;
            results.push_back({row, found});
            // Continuing after the whole match keeps matches from overlapping: "aa" in "aaaa" is
            // found at 0 and 2.
            at = size_t(found) + needle.size();
        }
        budget -= int64_t(text.size());
        if (budget <= 0) return row + 1;
    }
    return to;
}

bool LogSearcher::findMore() {
    if (searchText.empty()) return false;
    const int rows = widget.getMemLogSource().getRowCount();
    // Fewer rows than already searched means the source has shrunk, so the stored positions may
    // point at rows that are gone and the search restarts at row 0.
    if (rows < nextRow) {
        results.clear();
        activeResult = -1;
        ++generation;
        nextRow = 0;
    }
    if (nextRow == rows) return false;
    const size_t before = results.size();
    const int lastKnownRow = results.empty() ? -1 : results.back().row;
    nextRow = doFind(nextRow, rows);
    if (nextRow < rows) widget.invalidateLayout(1);
    const bool found = results.size() > before;
    const bool finished = nextRow == rows;
    const int count = int(results.size());
    // With no jump pending, new matches never scroll the view. The active match is chosen again as
    // the first at or after the cursor, or match 0 when there is none.
    if (!jumpPending) {
        if (!found) return false;
        int active = lowerBound(cursor);
        if (active >= count) active = 0;
        const bool same = active == activeResult;
        activeResult = active;
        // New matches lie in rows after lastKnownRow. If that row is already at or below the last
        // visible one, nothing on screen changes and the generation can stay.
        if (same && lastKnownRow >= 0 && lastKnownRow >= widget.lastVisibleRow()) return true;
        ++generation;
        return true;
    }
    const int atCursor = lowerBound(cursor);
    // A match at or after the cursor is final at once, because later slices only add matches
    // behind it. Wrapping to match 0 has to wait for the last row: with the cursor in row 500 and
    // matches so far in rows 3 and 40, the jump stays pending.
    if (atCursor < count) {
        activeResult = atCursor;
        jumpPending = false;
        scrollToActiveResult();
        ++generation;
    } else if (finished) {
        activeResult = count > 0 ? 0 : -1;
        jumpPending = false;
        scrollToActiveResult();
        ++generation;
    } else if (found) {
        ++generation;
    }
    return finished || found;
}

void LogSearcher::findNext(bool wrap) {
    const int count = int(results.size());
    if (count == 0) {
        activeResult = -1;
        return;
    }
    showActive = true;
    int index;
    if (activeResult < 0) {
        index = lowerBound(cursor);
        if (index >= count) index = 0;
    } else {
        index = activeResult + 1;
        if (index >= count) index = wrap ? 0 : count - 1;
    }
    // The cursor follows the chosen match, so a later search with other text starts from here.
    cursor = results[size_t(index)];
    if (index == activeResult) return;
    activeResult = index;
    scrollToActiveResult();
    ++generation;
}

void LogSearcher::findPrev(bool wrap) {
    const int count = int(results.size());
    if (count == 0) {
        activeResult = -1;
        return;
    }
    showActive = true;
    const int last = count - 1;
    int index;
    if (activeResult < 0) {
        index = std::min(lowerBound(cursor), last);
        // Without an active match, take the last one at or before the cursor. For matches in rows
        // 10, 20 and 30, a cursor in row 25 gives index 2, then 1; row 35 is clamped to 2 and
        // stays; row 5 precedes them all and goes to the last one, whatever wrap says.
        if (cursor < results[size_t(index)]) index = index > 0 ? index - 1 : last;
    } else {
        index = activeResult > 0 ? activeResult - 1 : (wrap ? last : 0);
    }
    cursor = results[size_t(index)];
    if (index == activeResult) return;
    activeResult = index;
    scrollToActiveResult();
    ++generation;
}

int LogSearcher::findResultIdx(LogWidgetTextPos p, bool wrap) const {
    if (results.empty()) return -1;
    const int index = lowerBound(p);
    if (index < int(results.size())) return index;
    return wrap ? 0 : -1;
}

void LogSearcher::findClear() {
    if (searchText.empty()) return;
    changed();
    dropResults();
    searchText = qk::ImmutableString();
}

// Keeps the search text and resets nextRow to 0, so the next findMore searches everything again;
// findClear also drops the text, which stops findMore.
void LogSearcher::findClearResults() {
    changed();
    dropResults();
}

void LogSearcher::showActiveResultIdx(bool show) {
    if (show == showActive) return;
    showActive = show;
    ++generation;
}

void LogSearcher::scrollToActiveResult() {
    const bool hasActive = activeResult >= 0 && activeResult < int(results.size());
    widget.scrollToTextPos(hasActive ? results[size_t(activeResult)] : cursor);
}

// Makes the match at or after p active, or the last one if p lies behind them all, but hides its
// highlight until a find, next or previous shows it again.
void LogSearcher::mouseSetCursor(LogWidgetTextPos p) {
    cursor = p;
    if (results.empty()) return;
    const int index = std::min(lowerBound(p), int(results.size()) - 1);
    if (index == activeResult && !showActive) return;
    showActive = false;
    activeResult = index;
    ++generation;
    if (widget.isSearchBoxVisible()) widget.getSearchBox()->invalidateLayout(1);
}

} // namespace zr
