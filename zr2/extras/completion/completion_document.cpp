/*
 * Scans outward from an offset, byte by byte, while the overridable isWordChar accepts the
 * neighbour.
 */
#include "completion/completion_document.h"

#include <algorithm>

namespace zr {

void ICompletionDocument::getWordRange(int64_t offset, int64_t& start, int64_t& end) const {
    const int64_t length = textLength();
    const int64_t p = std::clamp<int64_t>(offset, 0, length);
    start = p;
    while (start > 0 && isWordChar(charAt(start - 1)))
        --start;
    // With offset 3 in "a b-c" the range is [2, 5); between two separators it is empty.
    end = p;
    while (end < length && isWordChar(charAt(end)))
        ++end;
}

bool ICompletionDocument::isWordChar(char ch) const {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
           ch == '-';
}

} // namespace zr
