/*
 * Corrects row counts for spans that hide counted rows and for ghosts that show uncounted ones,
 * and maps between pre-order rows and the visual rows on screen. The insert functions build lists
 * sorted by position, and mergeHiddenSpans() then joins overlaps in place. The corrected counts
 * and the visual lookup need that sorted, merged form: they stop at the first span past the row,
 * and an overlap would be subtracted twice. Nothing is kept between calls; the caller owns the
 * arrays.
 */
#include "zr/tree/tree_span_cache.h"

#include <algorithm>
#include <cmath>

namespace zr::treeanim {

namespace {

// Shifts the tail to open slot `at`; false when full.
template <typename Span, typename Key>
int insertSorted(Span* spans, int count, int max, const Span& span, Key key) {
    if (count >= max) return count;
    int at = count;
    // The strict comparison puts a span behind the ones with an equal key, which keeps arrival
    // order.
    while (at > 0 && key(spans[at - 1]) > key(span))
        --at;
    for (int k = count; k > at; --k)
        spans[k] = spans[k - 1];
    spans[at] = span;
    return count + 1;
}

// Rows hidden above `r`: whole spans before it, the part of one it cuts.
double hiddenBefore(double r, SpanList<HiddenSpan> hidden) {
    double sum = 0;
    for (const HiddenSpan& h : hidden) {
        if (h.start >= r) break;
        // With spans {2, 2} and {4, 3}, row 5 has 2 + min(1, 3) = 3 rows hidden before it.
        sum += std::min(r - h.start, h.length);
    }
    return sum;
}

// Pre-order row `r` lies wholly inside one of the spans.
bool rowHidden(double r, SpanList<HiddenSpan> hidden) {
    for (const HiddenSpan& h : hidden) {
        if (h.start > r) break;
        // The tolerance lets a row count as covered when summed fractions leave the span's end a
        // hair short of the row's.
        if (r + 1 <= h.start + h.length + 1e-9) return true;
    }
    return false;
}

} // namespace

int insertHiddenSpan(HiddenSpan* spans, int count, int max, const HiddenSpan& span) {
    return insertSorted(spans, count, max, span, [](const HiddenSpan& h) { return h.start; });
}

int insertGhostSpan(GhostSpan* spans, int count, int max, const GhostSpan& span) {
    return insertSorted(spans, count, max, span, [](const GhostSpan& g) { return g.position; });
}

int mergeHiddenSpans(HiddenSpan* spans, int count) {
    int out = 0;
    for (int k = 0; k < count; ++k) {
        // Only a real overlap joins: {2, 5}, {4, 1}, {7, 2} becomes {2, 5}, {7, 2}, since the
        // third starts exactly where the first ends.
        if (out > 0 && spans[k].start < spans[out - 1].start + spans[out - 1].length) {
            HiddenSpan& cur = spans[out - 1];
            cur.length = std::max(cur.length, spans[k].start + spans[k].length - cur.start);
            continue;
        }
        spans[out++] = spans[k];
    }
    return out;
}

bool ghostsHidden(const GhostSpan& g, SpanList<HiddenSpan> hidden) {
    if (rowHidden(g.ownerPosition, hidden)) return true;
    for (const HiddenSpan& h : hidden) {
        if (h.start >= g.position) break;
        // Ghosts at a span's start or end still show; only those strictly inside it are hidden
        // with it.
        if (g.position < h.start + h.length - 1e-9) return true;
    }
    return false;
}

double correctedTotal(double rows, SpanList<HiddenSpan> hidden, SpanList<GhostSpan> ghosts) {
    for (const HiddenSpan& h : hidden)
        rows -= h.length;
    for (const GhostSpan& g : ghosts)
        rows += g.rows;
    return rows;
}

double correctedRowsBefore(double r, SpanList<HiddenSpan> hidden, SpanList<GhostSpan> ghosts) {
    double rows = r - hiddenBefore(r, hidden);
    for (const GhostSpan& g : ghosts) {
        // Ghosts at `r` itself count as above it, so a row comes after the ghosts that share its
        // position.
        if (g.position > r) break;
        rows += g.rows;
    }
    return rows;
}

double correctedRowsInRange(double ra, double rb, SpanList<HiddenSpan> hidden, SpanList<GhostSpan> ghosts) {
    const double end = rb + 1;
    // The end is exclusive, so `rb` counts in full: rows 2 through 6 with {4, 1.5} hidden give (7
    // - 1.5) - 2 = 3.5. Ghosts go by owner here, and as the list is sorted by position the loop
    // cannot stop early.
    double rows = (end - hiddenBefore(end, hidden)) - (ra - hiddenBefore(ra, hidden));
    for (const GhostSpan& g : ghosts)
        if (g.ownerPosition >= ra && g.ownerPosition <= rb) rows += g.rows;
    return rows;
}

namespace {

// Walks both lists in start order, a ghost first on equal starts; `visual`
// and `pre` are where the rows before the next span end in each count.
double rowAtVisual(double f, SpanList<HiddenSpan> hidden, SpanList<GhostSpan> ghosts) {
    double visual = 0, pre = 0;
    const HiddenSpan* h = hidden.begin();
    const GhostSpan* g = ghosts.begin();
    while (h != hidden.end() || g != ghosts.end()) {
        if (g != ghosts.end() && (h == hidden.end() || g->position <= h->start)) {
            const double start = g->position - pre + visual;
            if (f <= start) return f - visual + pre;
            visual = start + g->rows;
            // Any visual row within the ghosts maps to the row at their position. With 1.5 ghost
            // rows at 2, visual 3 gives row 2 and visual 4 gives 4 - 3.5 + 2 = 2.5.
            if (f <= visual) return g->position;
            pre = g->position;
            ++g;
        } else {
            const double start = h->start - pre + visual;
            // A visual row equal to `start` goes on past the span: with {2, 3} hidden, visual 2 is
            // row 5.
            if (f < start) return f - visual + pre;
            visual = start;
            pre = h->start + h->length;
            ++h;
        }
    }
    return f - visual + pre;
}

} // namespace

SpanRow preOrderRowAtVisual(double f, double lastRow, SpanList<HiddenSpan> hidden, SpanList<GhostSpan> ghosts) {
    SpanRow out;
    // Fractions of spans summed back can fall a hair short of a whole row.
    out.row = std::clamp(std::trunc(rowAtVisual(f, hidden, ghosts) + 1e-9), 0.0, std::max(lastRow, 0.0));
    // Counted back from the whole row, as correctedRowsBefore() does, so it can differ from `f`:
    // with 1.5 ghost rows at 2, visual 3 gives row 2, which starts at 3.5.
    out.visual = out.row;
    for (const HiddenSpan& h : hidden) {
        if (h.start >= out.row) break;
        out.visual -= std::min(out.row - h.start, h.length);
    }
    for (const GhostSpan& g : ghosts) {
        if (g.position > out.row) break;
        out.visual += g.rows;
    }
    return out;
}

double cappedRemainder(double cap, double shown, double total) {
    if (cap <= 0 || cap >= total) return 0;
    // With a cap of 100 out of 400, 25 shown rows add 25 * 300 / 100 = 75; at the full cap all 300
    // others are added.
    return std::min(cap, std::max(shown, 0.0)) * (total - cap) / cap;
}

} // namespace zr::treeanim
