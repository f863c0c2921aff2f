#include "qk/string/grapheme.h"

#include "qk/string/utf8.h"

#include <utf8proc.h>

namespace qk::grapheme {

namespace {

// One decoded step: the code point (or -1 for a byte that starts no valid
// sequence) and where the next one begins.
struct Step {
    int32_t codePoint;
    int end;
};

Step decodeAt(std::string_view text, int pos) {
    const char* p = text.data() + pos;
    const char* end = text.data() + text.size();
    const char* start = p;
    unsigned int cp = utf8::decode(p, end);
    if (cp == utf8::kInvalid && p == start)
        return {-1, pos + 1};
    return {static_cast<int32_t>(cp), pos + static_cast<int>(p - start)};
}

bool isPlain(int32_t codePoint) {
    return codePoint >= 0 && utf8proc_get_property(codePoint)->boundclass == UTF8PROC_BOUNDCLASS_OTHER;
}

// A boundary at or before pos from which the rules can start afresh: where a
// plain character (letters, digits, spaces, ideographs) follows another, no
// rule joins the two and none looks further back. Backing up only that far
// keeps a step over a long text local.
int safeStart(std::string_view text, int pos) {
    const int size = static_cast<int>(text.size());
    if (size == 0)
        return 0;
    int at = pos < size ? pos : size - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80 && pos - at < 3)
        --at;
    while (at > 0) {
        Step here = decodeAt(text, at);
        if (here.codePoint < 0)
            return at;
        int before = at;
        utf8::moveDec(text.data(), &before);
        Step previous = decodeAt(text, before);
        if (previous.end != at || previous.codePoint < 0)
            return at; // an invalid byte ends a cluster
        if (isPlain(here.codePoint) && isPlain(previous.codePoint))
            return at;
        at = before;
    }
    return 0;
}

// Walks clusters from a safe start before pos; the rules need the state of
// every code point since (regional indicator pairs, emoji sequences).
template <typename OnBoundary> void walk(std::string_view text, int pos, OnBoundary&& onBoundary) {
    int at = safeStart(text, pos);
    BoundaryScanner scanner;
    const int size = static_cast<int>(text.size());
    while (at < size) {
        Step step = decodeAt(text, at);
        if (scanner.startsCluster(step.codePoint) && !onBoundary(at))
            return;
        at = step.end;
    }
    onBoundary(size);
}

int clampPos(std::string_view text, int pos) {
    if (pos < 0)
        return 0;
    const int size = static_cast<int>(text.size());
    return pos > size ? size : pos;
}

} // namespace

bool BoundaryScanner::startsCluster(int32_t codePoint) {
    const int32_t before = previous_;
    previous_ = codePoint;
    if (before < 0 || codePoint < 0) {
        state_ = 0;
        return true;
    }
    // Between two ASCII characters only CR LF holds together, and what
    // follows depends on nothing before them.
    if (before < 0x80 && codePoint < 0x80) {
        state_ = 0;
        return before != '\r' || codePoint != '\n';
    }
    return utf8proc_grapheme_break_stateful(before, codePoint, &state_);
}

int next(std::string_view text, int pos) {
    pos = clampPos(text, pos);
    int found = static_cast<int>(text.size());
    walk(text, pos, [&](int boundary) {
        if (boundary > pos) {
            found = boundary;
            return false;
        }
        return true;
    });
    return found;
}

int previous(std::string_view text, int pos) {
    pos = clampPos(text, pos);
    if (pos == 0)
        return 0;
    int found = 0;
    walk(text, pos - 1, [&](int boundary) {
        if (boundary >= pos)
            return false;
        found = boundary;
        return true;
    });
    return found;
}

bool isBoundary(std::string_view text, int pos) {
    if (pos <= 0 || pos >= static_cast<int>(text.size()))
        return pos == 0 || pos == static_cast<int>(text.size());
    return floor(text, pos) == pos;
}

int floor(std::string_view text, int pos) {
    pos = clampPos(text, pos);
    int found = 0;
    walk(text, pos, [&](int boundary) {
        if (boundary > pos)
            return false;
        found = boundary;
        return true;
    });
    return found;
}

int ceil(std::string_view text, int pos) {
    int below = floor(text, pos);
    return below == clampPos(text, pos) ? below : next(text, below);
}

int count(std::string_view text) {
    int clusters = -1; // the text's end is a boundary too
    walk(text, 0, [&](int) {
        ++clusters;
        return true;
    });
    return clusters;
}

int fitBytes(std::string_view text, int maxBytes) {
    if (maxBytes >= static_cast<int>(text.size()))
        return static_cast<int>(text.size());
    return floor(text, maxBytes < 0 ? 0 : maxBytes);
}

bool isDefaultIgnorable(int32_t codePoint) {
    return codePoint >= 0 && codePoint <= 0x10FFFF && utf8proc_get_property(codePoint)->ignorable;
}

const char* unicodeVersion() {
    return utf8proc_unicode_version();
}

} // namespace qk::grapheme
